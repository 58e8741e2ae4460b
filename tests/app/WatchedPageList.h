#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/Img.h"
#include "journal/PageListMarks.h"
#include "ui/panels/PageSelect.h"

// A page list shown as one row of thumbnails and told of every page change,
// as the program's own list is while it is open.
class TWatchedPageList {
 public:
  TWatchedPageList() {
    SetPageListMarks(&List);
    List.FormShow();
    List.FormResize(1000, 200, 30);
  }
  ~TWatchedPageList() { SetPageListMarks(nullptr); }
  TWatchedPageList(const TWatchedPageList&) = delete;
  TWatchedPageList& operator=(const TWatchedPageList&) = delete;

  // As many ticks as every marked thumbnail needs to be drawn again.
  void Render() {
    for (int tick = 0; tick < 20; ++tick) {
      List.UpdateNow = true;
      List.UpdateThumbnails(false, 0, 0);
    }
  }
  // The pixels of the page's thumbnail that pass; -1 when it has none.
  template <class TPass>
  int Pixels(std::size_t page, TPass pass) const {
    const TImg* thumb = page < List.Thumbnails.size() ? List.Thumbnails[page].get() : nullptr;
    if (!thumb) return -1;
    return static_cast<int>(std::count_if(thumb->Pixels, thumb->Pixels + thumb->Width * thumb->Height, pass));
  }

  TPageSelectF List;
};
