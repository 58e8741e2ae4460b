#pragma once

#include <cstdint>
#include <vector>

#include "core/Rect.h"
#include "journal/JournalHost.h"

class TObj;

// A page's drawing layer of a given board, wherever it lives: the engine's
// layer for the board the engine holds, the board's own stream
// "DrawData.<page>" for any other board. What a record part plays on a board
// that is not on screen (a board record being exported, an export's copy of
// the board) so lands on that board, never on the page the teacher sees.
class TBoardPageLayer {
 public:
  // board none: the shown board (a shared drawing names no board). A page of
  // a stream without drawing reads as a blank plane of blankWidth x
  // blankHeight, or as none when that is no plane size.
  TBoardPageLayer(TObj* board, int page, std::int32_t blankWidth, std::int32_t blankHeight);
  TBoardPageLayer(const TBoardPageLayer&) = delete;
  TBoardPageLayer& operator=(const TBoardPageLayer&) = delete;

  // False when the page has no layer.
  bool Get(TDrawLayerView& layer);
  // The engine's layer: its changes are the change hub's to hear of.
  bool Shown() const { return Board == nullptr; }
  // The pixels of rect were changed: the engine repaints and keeps them, a
  // stream is written anew.
  void Changed(const TRect& rect);

 private:
  // The board whose stream holds the page; none for the engine's layer.
  TObj* Board = nullptr;
  int Page;
  std::int32_t Width = 0, Height = 0;
  // The stream's plane with its two spare rows.
  std::vector<std::uint8_t> Plane;
};
