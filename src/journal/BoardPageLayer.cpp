/*
 * Gives the journal one page's drawing layer of a board. Unless the journal host already holds the
 * board's layers, the constructor decodes the page into a plane of its own, or makes a zeroed
 * blank of the given size when decoding yields nothing. Get and Changed go to the host while
 * Shown() is true; otherwise they read the plane and write it back into the board's file.
 */
#include "journal/BoardPageLayer.h"

#include "model/Obj.h"
#include "storage/DrawData.h"
#include "storage/PFile.h"

TBoardPageLayer::TBoardPageLayer(TObj* board, int page, std::int32_t blankWidth, std::int32_t blankHeight)
    : Page(page) {
  if (!board || JournalHost().HoldsLayersOf(*board)) return;
  Board = board;
  TPFile* file = board->GetPFile();
  if (!file || page < 0 || page >= board->PageCount()) return;
  Plane = DecodeDrawData(*file, page, Width, Height);
  if (!Plane.empty() || !IsDrawPlaneSize(blankWidth, blankHeight)) return;
  Width = blankWidth;
  Height = blankHeight;
  Plane.assign(static_cast<std::size_t>(Width) * (static_cast<std::size_t>(Height) + 2), 0);
}

bool TBoardPageLayer::Get(TDrawLayerView& layer) {
  if (Shown()) return Page >= 0 && JournalHost().PageLayer(Page, layer);
  if (Plane.empty()) return false;
  layer = {Plane.data(), nullptr, Width, Height};
  return true;
}

void TBoardPageLayer::Changed(const TRect& rect) {
  if (Shown()) {
    JournalHost().LayerRestored(Page, rect);
    return;
  }
  if (TPFile* file = Board->GetPFile(); file && !Plane.empty()) EncodeDrawData(*file, Page, Width, Height, Plane.data());
}
