#pragma once

class TObj;

// Whether the board's current page draws nothing of its own: its front
// drawing (the engine's plane) and its background (the stored image of an
// image board's page, or parts in the background layer).
struct TPageLayers {
  bool FrontEmpty = true;
  bool BackgroundEmpty = true;
};

TPageLayers CheckPageLayers(TObj* board);
