#pragma once

// A picture board root whose pages show one colour each, as the export and
// print dialogs meet a board of pictures.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Img.h"
#include "model/Obj.h"
#include "parts/ImageObjData.h"

inline std::unique_ptr<TObj> PictureBoard(const char* name, const std::vector<std::uint32_t>& colours, int width,
                                          int height) {
  auto board = std::make_unique<TObj>(nullptr, name, kKindImage, -1);
  board->Width = width;
  board->Height = height;
  const int pages = static_cast<int>(colours.size());
  for (int page = 1; page < pages; ++page) board->InsertPage(page, "", -1);
  auto* data = board->GetTypeData<TImageObjData>();
  for (int page = 0; page < pages; ++page) {
    TImg picture(width, height);
    picture.Fill(colours[static_cast<std::size_t>(page)]);
    data->SetFrameImage(page, &picture, nullptr);
  }
  return board;
}
