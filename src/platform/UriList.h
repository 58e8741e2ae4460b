#pragma once

#include <string>
#include <string_view>
#include <vector>

// File lists on the clipboard and in drops travel as "text/uri-list": one
// URI a line, lines ended by CR LF, "#" starting a comment line.

// The path as a URI's path: bytes outside the unreserved set and "/"
// percent-encoded.
std::string PercentEncodePath(const std::string& path);

// The list of file: URIs for absolute paths, encoded as above.
std::string MakeUriList(const std::vector<std::string>& paths);

// The local paths of a list's file: URIs ("file:///p" or "file://localhost/p"),
// percent-decoded, in order. Other lines (comments, other schemes, other hosts,
// relative or undecodable URIs, URIs holding raw control characters, and paths
// that decode to a NUL byte) are skipped. Lines may end in LF alone.
std::vector<std::string> ReadUriList(std::string_view bytes);
