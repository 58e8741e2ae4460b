#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class TObj;

// A part as the bytes of a parentless copy of it (a native container image).
// False when the copy could not be made or written.
bool SavePartSnapshot(TObj& part, std::vector<std::uint8_t>& bytes);

// The part named by a folder path ("A/B/": each name followed by "/") under
// root, matched exactly. parent gets the part the last name was looked up
// in, none when an earlier name is missing; the result is none when the last
// name is missing.
TObj* FindByFolderPath(TObj* root, const std::string& path, TObj*& parent);

// The part a folder path names under root for the appliers that change an
// existing part: the empty path is the root itself; none when a name is
// missing.
TObj* FindPartByFolderPath(TObj* root, const std::string& path);
