#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "board/ButtonArt.h"
#include "board/BoardConfig.h"
#include "core/Img.h"
#include "core/Rect.h"

// Where a slot's 50 x 50 face is shown: face pixel (u, v) lands on window
// pixel (Scale u + X, Scale v + Y); Inverse maps a window pixel back, in
// the order DrawTransformedTo takes.
struct TSlotTransform {
  double Scale = 1;
  double X = 1;
  double Y = 1;
  std::array<double, 6> Inverse{1, 0, -1, 0, 1, -1};
  void Set(double scale, double x, double y);
};

// The tool-button bar as shown: the button art, each slot's faces, caption,
// state and place, and what the live faces (page number, record time, zoom,
// undo) showed when they were last rendered.
struct TToolBarState {
  // 45 button images, 50 x 50 (tool buttons and quick buttons).
  std::array<std::unique_ptr<TImg>, kButtonImageCount> ButtonImages;
  // The 18-cell face atlas, 450 x 100 pixels in the drawing layer's pixel
  // bytes (first 45,000 bytes of the block).
  std::vector<std::uint8_t> ButtonAtlas;
  // Normal and pressed face of every slot, 50 x 50, bounds -25..25.
  std::array<std::unique_ptr<TImg>, 2 * kMaxToolButtons> ButtonFaces;
  std::array<std::string, kMaxToolButtons> ButtonCaptions;
  std::array<int, kMaxToolButtons> ButtonDown{};
  // Where each slot is shown (window pixels) and its second place, empty
  // when the layout has one side.
  std::array<TRect, kMaxToolButtons> ButtonRects{};
  std::array<TRect, kMaxToolButtons> ButtonRectsAlt{};
  std::array<TSlotTransform, kMaxToolButtons> SlotTransforms{};
  std::array<TSlotTransform, kMaxToolButtons> SlotTransformsAlt{};
  bool ToolButtonsVisible = false;
  // Millisecond of day the pointer was last near the bar.
  int ToolButtonsActiveTime = 0;
  bool PageNumberHighlight = false;
  // 0 plain, 1 a next page exists, 2 running camera page; + 100 forces the
  // next check to render.
  int PageDownState = 0;
  bool UndoAvailable = false;
  bool RedoAvailable = false;
  std::string CurrentHint;
  std::int32_t CutterTint = 0;
  // Record time the record face shows (1/100 s, -1 idle, -2 just started).
  int RecordTime = -1;
  // Zoomed state last rendered into the magnifier face, -1 none.
  int ZoomFaceState = -1;
  // The main window's automatic page show runs: the page number is green.
  bool AutoPageShow = false;
  // The tool-button faces are rebuilt at the start of the next paint.
  std::uint8_t FacesOutdated = 0;
};
