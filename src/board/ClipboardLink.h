#pragma once

#include <string>
#include <string_view>

// Links offered on the clipboard, from another program's bytes. Both give an
// empty text when the bytes hold no link, or one longer than a link part
// keeps.

// "text/x-moz-url": the link on the first line, its title on the second;
// UTF-16 (little-endian, as browsers write it) when the bytes hold NULs,
// else UTF-8.
std::string LinkOfMozUrl(std::string_view bytes);
// The title on the second line of "text/x-moz-url" bytes, blanks around it
// removed; empty when there is none or it is not text a part name can take
// (control characters, or longer than a link).
std::string TitleOfMozUrl(std::string_view bytes);
// "text/uri-list" holding exactly one URI, which is not a file: URI.
std::string SingleLinkOfUriList(std::string_view bytes);
