#pragma once

#include <cstdint>
#include <memory>

#include "core/Img.h"
#include "core/Rect.h"

// A transparent picture lent for one drawing and kept for the next: a board
// redraws its figures many times a second, and a fresh picture each time
// would be allocated and cleared whole. The picture grows to the largest box
// asked for (up to 64 MB; a larger one is not kept) and is cleared only over
// the box it is lent for. A borrower that writes every pixel of the box (a
// part's picture read from its stream) takes it uncleared: its pixels are
// then whatever the last drawing left. A thread keeps two, one for a figure
// and one for its stroke; a drawing that asks while both are lent (a figure
// drawn inside a figure's pen or paint) gets a picture of its own.
class TScratchLayer {
 public:
  enum class TClearing { Cleared, Uncleared };

  class TLoan {
   public:
    TLoan(TScratchLayer& owner, const TRect& box, TClearing clearing = TClearing::Cleared);
    ~TLoan();
    TLoan(const TLoan&) = delete;
    TLoan& operator=(const TLoan&) = delete;
    // Empty (no pixels) when the box is empty or memory ran out.
    TImg& Image() { return *Lent; }
    // The borrower's word that every pixel of the box is transparent again:
    // the next loan of a box no larger needs no clearing.
    void LeftClear();

   private:
    TScratchLayer* Owner = nullptr;  // none for a picture of its own
    std::unique_ptr<TImg> Own;
    TImg* Lent = nullptr;
  };

  // A layer of the calling thread, one not lent when there is one.
  static TScratchLayer& ForThread();

 private:
  TImg* Take(const TRect& box, TClearing clearing);
  std::unique_ptr<TImg> Picture;
  // Pixels the picture's allocation holds (with its two spare rows).
  std::int64_t Capacity = 0;
  // The allocation's first pixels known to be transparent while not lent.
  std::int64_t ClearPixels = 0;
  bool Busy = false;
};
