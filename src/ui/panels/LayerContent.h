#pragma once

class TObj;

// What the current page of a board holds beside its parts: a front drawing
// (the engine's drawing plane) and a background (the board's own picture,
// or parts in the background layer, whose drag mode is above 4).
struct TLayerContent {
  bool FrontEmpty = true;
  bool BackgroundEmpty = true;
};

TLayerContent CheckLayerContent(TObj* board);
