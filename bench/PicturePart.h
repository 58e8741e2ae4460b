#pragma once

// A picture part for the benchmarks that draw, print or export pages: width
// x height, `pages` pages, each page's picture painted whole by
// paint(picture, page).

#include <memory>

#include "core/Img.h"
#include "model/Obj.h"
#include "parts/ImageObjData.h"
#include "parts/PartKinds.h"

template <class Paint>
std::unique_ptr<TObj> PicturePart(const char* name, int width, int height, int pages, Paint paint) {
  RegisterPartKinds();
  auto part = std::make_unique<TObj>(nullptr, name, kKindImage, -1);
  part->Width = width, part->Height = height;
  for (int page = 1; page < pages; ++page) part->InsertPage(page, "", -1);
  auto* data = part->GetTypeData<TImageObjData>();
  TImg picture(width, height);
  for (int page = 0; page < pages; ++page) {
    paint(picture, page);
    data->SetFrameImage(page, &picture, nullptr);
  }
  return part;
}
