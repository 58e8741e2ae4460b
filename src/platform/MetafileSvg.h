#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

// The two forms of Windows metafiles: the older one (with or without its
// placeable header) and the enhanced one.
enum class TMetafileKind : std::uint8_t { None, Windows, Enhanced };

// The metafile as SVG text: the enhanced form through libemf2svg, the older
// form through libwmf's SVG device. The libraries run in a child process
// with a time limit (ChildOutput.h): bytes that crash or hang them, or that
// they cannot read, give nothing. Both libraries trust what a file
// declares, so each form is first bounded (MetafileBounds.h).
std::optional<std::string> MetafileToSvg(std::span<const std::uint8_t> bytes, TMetafileKind kind);

// The longest SVG text taken from the libraries, and the time one conversion
// may take: longer than any sane picture needs, so a library that runs past
// it is stuck.
constexpr std::size_t kMaxSvgBytes = std::size_t{64} << 20;
constexpr int kConversionMilliseconds = 5000;
