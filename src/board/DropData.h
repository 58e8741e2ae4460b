#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Img.h"

// One type of the data another program drops on the board, and its bytes.
struct TMimePart {
  std::string Type;
  std::vector<std::uint8_t> Bytes;
};

// What a drop brings, in the pending drop list's terms.
struct TDropData {
  // Local files, in the order dropped. When there are any, Items is empty.
  std::vector<std::string> Files;
  // At most one item: "*2" with Picture, "*1" + link, "*2" + text or
  // "*3" + Title, the first of these the data hold.
  std::vector<std::string> Items;
  // The title a browser gives its link, or empty.
  std::string Title;
  // The dropped picture, with Bounds (0, 0, Width, Height); without pixels
  // unless Items holds "*2" alone.
  TImg Picture{0, 0};
  // The text of our own exchange type (ExchangeMime.h), or empty.
  std::string Exchange;
};

// Reads "text/uri-list" (file: URIs of this machine become Files, another
// single link "*1"), "text/x-moz-url" (link and title), "image/png",
// "image/jpeg" and "image/bmp" (the first that decodes), "text/plain" (UTF-8)
// and the exchange type; a type may carry parameters ("text/plain;charset=
// utf-8"). Any bytes give a defined result: data too large or damaged for
// their type count as absent, text that is not UTF-8 has its bad bytes
// replaced.
TDropData DecodeDropData(const std::vector<TMimePart>& parts);
