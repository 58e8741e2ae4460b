#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class TImg;

// How programs of the family recognise a copy of their own on the clipboard:
// the picture carries the copying instance's id in the alpha of its first
// eight pixels (the id's four bytes, most significant first, then "BRIS"),
// and a text of our own type says "BRIS" followed by the id in decimal, for
// the programs that drop a picture's alpha on the way.

// The clipboard type of the marker text, and the one the picture goes in.
inline constexpr const char* kCopyMarkerType = "application/x-tarmola-copy-marker";
inline constexpr const char* kCopyPictureType = "image/png";

// "BRIS" followed by the instance id in decimal.
std::string CopyMarkerText(std::uint32_t instance);
// The id a marker text names: "BRIS" followed by decimal digits that fit in
// 32 bits (anything after them ignored); none for any other text.
std::optional<std::uint32_t> InstanceOfMarkerText(std::string_view text);

// The eight marker bytes go into the alpha of the first eight pixels, row
// by row; a picture of fewer pixels carries only the first ones.
void WriteCopyMarker(TImg& picture, std::uint32_t instance);
// The id the picture's alpha carries: the bytes not read stay as if "BRIS"
// were read there, so at least four pixels are needed and bytes 4-7 must
// read "BRIS".
std::optional<std::uint32_t> InstanceOfPictureMarker(const TImg& picture);
