#pragma once

#include <cstdint>

class TImg;

// The pixel work of the page-transition effects. Every position is in area
// coordinates ((0, 0) the top-left pixel of the target's whole picture); the
// target's pixels may cover only part of that picture. A pixel that takes the
// new picture gets the source pixel of the same position as a plain copy,
// alpha included. The source has the target's size, bounds and area.

enum class TEffectClass : std::uint8_t {
  None = 0,
  Scroll = 1,
  Wipe = 2,
  ShapeWipe = 3,
  BlendDissolve = 4,
  Random = 5,
};

enum class TWipe : std::uint8_t {
  FromRight = 0,
  FromLeft = 1,
  FromBottom = 2,
  FromTop = 3,
  CentreToSides = 4,
  SidesToCentre = 5,
  MiddleToEdges = 6,
  EdgesToMiddle = 7,
};

enum class TShapeWipe : std::uint8_t {
  SquareFromOutside = 0,
  SquareFromInside = 1,
  CircleFromOutside = 2,
  CircleFromInside = 3,
  CrossFromOutside = 4,
  CrossFromInside = 5,
  Clockwise = 6,
  Anticlockwise = 7,
};

enum class TBlendDissolve : std::uint8_t {
  Blend = 0,
  SmallBlocks = 1,
  MediumBlocks = 2,
  LargeBlocks = 3,
};

// Scroll variants 0-3: the old picture is pushed out while the new one slides
// in edge to edge. Parts of the picture outside the target's bounds are read
// from the images' raw streams.
void ApplyPush(TImg& target, const TImg& source, int variant, double d);
// Scroll variants 4-11 (given as 0-7): the old picture moves away over the
// new one, which stays still.
void ApplySlideAway(TImg& target, const TImg& source, int variant, double d);
void ApplyWipe(TImg& target, const TImg& source, TWipe variant, double d);
void ApplyShapeWipe(TImg& target, const TImg& source, TShapeWipe variant, double d);
void ApplyBlendOrDissolve(TImg& target, const TImg& source, TBlendDissolve variant, double d);

// The dissolve's position hashes, read as unsigned 32-bit values.
std::uint32_t DissolveHashX(std::uint32_t a);
std::uint32_t DissolveHashY(std::uint32_t a);
