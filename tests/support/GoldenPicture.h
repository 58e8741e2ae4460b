#pragma once

// Pictures compared with PNG files under tests/fixtures/. Run with
// TARMOLA_UPDATE_GOLDENS=1 to write them anew (and look at them before
// committing).

#include <cstdint>
#include <string>

#include "core/DecodedImage.h"
#include "core/Img.h"

// folder/name.png under the fixtures folder.
std::string GoldenPath(const std::string& folder, const std::string& name);

// While updating, writes the ARGB pixels as the golden and answers false:
// there is nothing to compare. Otherwise reads the golden into golden; a
// missing or unreadable golden, or one of another size, fails the test and
// answers false.
bool ReadGolden(const std::string& path, const std::uint32_t* pixels, int width, int height,
                TDecodedImage& golden);

// The picture is folder/name.png to the pixel; a failure says how many
// pixels differ and where the first is.
void ExpectGoldenPicture(const std::string& folder, const std::string& name, const TImg& image);
