#pragma once

// The benchmarks' board page: a full page of image, text and executable
// parts, rotated and scaled so that every one takes the bilinear path, some of
// them nested in others. As each part kind lands (figures, tables), it joins
// the mix here, so that every benchmark's page stays a mix of kinds.

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/Img.h"
#include "model/Obj.h"
#include "model/ObjPageState.h"
#include "model/OpenedRoot.h"
#include "parts/ImageObjData.h"
#include "parts/TextObjData.h"
#include "storage/ImgRawStream.h"
#include "storage/VFile.h"

namespace bench_board {

inline TImg Picture(int w, int h, std::mt19937& random) {
  TImg image(w, h);
  const std::uint32_t a = random() | 0xFF000000u, b = random() | 0xFF000000u;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool edge = x < 4 || y < 4 || x >= w - 4 || y >= h - 4;
      image.Pixels[y * w + x] = edge ? 0x80000000u : ((x / 16 + y / 16) % 2 ? a : b);
    }
  return image;
}

// A board of width x height with `parts` parts on its first page, the last
// `nested` of them inside others. A TFileM must exist while it is made.
inline std::unique_ptr<TObj> MixedBoard(int width, int height, int parts, int nested) {
  auto root = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  root->Width = width, root->Height = height;
  std::mt19937 random(7);
  std::uniform_real_distribution<double> x(-width / 2.0, width / 2.0), y(-height / 2.0, height / 2.0);
  std::uniform_real_distribution<double> scale(0.6, 1.4), turn(0.1, 1.4);
  std::vector<TObj*> holders;
  for (int i = 0; i < parts; ++i) {
    const bool inside = i >= parts - nested && !holders.empty();
    TObj* parent = inside ? holders[static_cast<std::size_t>(i) % holders.size()] : root.get();
    const bool exe = i % 5 == 4;
    TObj* part = new TObj(parent, "p" + std::to_string(i), exe ? kKindExe : kKindImage, 0);
    part->Width = 240, part->Height = 180;
    TImg picture = Picture(240, 180, random);
    if (exe) {
      TVFile stream(root->GetPFile(), part->GetPath() + "!0");
      picture.Area = picture.Bounds;
      WriteRawArea(picture, &stream, false);
    } else {
      part->GetTypeData<TImageObjData>()->SetFrameImage(0, &picture, nullptr);
    }
    if (i % 5 == 2) {  // every fifth part shows a text
      part->ConvertToType(kKindText, nullptr);
      part->GetTypeData<TTextObjData>()->SetText("テキスト部品 " + std::to_string(i), 30, nullptr);
    }
    part->X = inside ? x(random) / 8 : x(random);
    part->Y = inside ? y(random) / 8 : y(random);
    part->ScaleX = part->ScaleY = inside ? 0.7 : scale(random);
    part->Angle = turn(random);
    part->Alpha = i % 3 ? 255 : 200;
    // Its state on the page holds the same placement, as the program's
    // write-back leaves it: a turn away and back shows the part where it was.
    TakePlacement(*part->GetPageState(0), part);
    if (!inside && holders.size() < 5) holders.push_back(part);
  }
  return root;
}

// The size of the boards of whole pages below.
constexpr int kPagesWidth = 1280, kPagesHeight = 720;

// Whole pages of picture parts: a board of 1280 x 720 with `pages` pages
// of `parts` parts each, every part's frame raw pixels of side x side in its
// stream, as the program saves them, each stream starting with its own mark
// (page + part) and the rest the pattern byte i * 31 + 7, each part's page
// state holding its placement. Its root is the board part it was made with.
// A TFileM must exist while it is made.
inline std::uint8_t PagesPattern(int i) { return static_cast<std::uint8_t>(i * 31 + 7); }
inline std::unique_ptr<TObj> PicturePages(int pages, int parts, int side) {
  auto root = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  root->Width = kPagesWidth;
  root->Height = kPagesHeight;
  for (int page = 1; page < pages; ++page) root->InsertPage(page, std::to_string(page), -1);
  const int bytesEach = side * side * 4;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(bytesEach));
  for (int i = 0; i < bytesEach; ++i) bytes[static_cast<std::size_t>(i)] = PagesPattern(i);
  for (int page = 0; page < pages; ++page)
    for (int n = 0; n < parts; ++n) {
      TObj* part = new TObj(root.get(), "img" + std::to_string(page) + "_" + std::to_string(n), kKindImage, page);
      part->Width = part->Height = side;
      part->X = n * 10;
      TakePlacement(*part->GetPageState(page), part);
      bytes[0] = static_cast<std::uint8_t>(page + n);
      TVFile stream(root->GetPFile(), part->GetPath() + "!0");
      stream.Write(bytes.data(), bytesEach);
      part->ReopenStreams();
    }
  return root;
}

// A fresh folder under the system's temporary one, removed at exit. The
// name is never destroyed: the removal at exit runs after the statics are.
inline std::string TempFolder() {
  static const std::string& folder = *new std::string([] {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/tarmola_benchXXXXXX";
    std::string made = mkdtemp(pattern.data()) ? pattern : std::string();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(TempFolder(), ec);
    });
    return made;
  }());
  return folder;
}

// The mixed board saved as a native board file, its root an image part as
// the program saves every board (a board opened with another root would
// take the conversion on every open); the path, or empty when it could not
// be saved. A TFileM must exist while it is made.
inline std::string SavedMixedBoard(const std::string& name, int width, int height, int parts, int nested) {
  const std::string path = TempFolder() + "/" + name;
  std::unique_ptr<TObj> board = MixedBoard(width, height, parts, nested);
  MakeOpenedRootImage(*board);
  return board->SaveBoard(path, false, -1) == 0 ? path : std::string();
}

}  // namespace bench_board
