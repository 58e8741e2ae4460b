// The pictures of the file-list board's board tiles: each board's own JPEG
// image reduced to its tile, made in slices of about 100 ms while the board
// is idle, and kept in a cache of pictures keyed by the tile's entry (path,
// date and size), so that a page seen again reads no file.

#include <strings.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "app/ListBoard.h"
#include "app/MainForRun.h"
#include "core/Clock.h"
#include "core/Img.h"
#include "core/Jpeg.h"
#include "core/Messages.h"
#include "documents/JpegPicture.h"
#include "documents/ListFiles.h"
#include "model/Obj.h"
#include "parts/ExeObjData.h"
#include "parts/ImageObjData.h"

namespace {

constexpr int kTileW = 255, kTileH = 195;
constexpr int kPictureW = 250, kPictureH = 190;
// A pass gives way once this much time has gone by.
constexpr int kSliceMs = 100;
// The most of a file read for its picture.
constexpr std::size_t kMaxPictureBytes = 64u << 20;

std::unique_ptr<TObj> NewCacheRoot() {
  auto root = std::make_unique<TObj>(nullptr, "サムネイル", kKindImage, -1);
  root->SetSize(kTileW, kTileH, nullptr);
  return root;
}

std::unique_ptr<TObj> OpenCache(const std::string& dataFolder) {
  const std::string path = dataFolder + "/設定/サムネイル.jpeg";
  std::unique_ptr<TObj> root;
  std::error_code error;
  if (std::filesystem::exists(path, error)) root = TObj::OpenBoard(path);
  // A file that holds no part, or a board, gives way to an empty cache; the
  // file itself is never written.
  if (!root || root->Kind == kKindBlank || root->Kind != kKindImage) root = NewCacheRoot();
  if (root && (root->Width != kTileW || root->Height != kTileH)) root->SetSize(kTileW, kTileH, nullptr);
  return root;
}

int FindCachePage(const TObj& cache, const std::string& key) {
  for (int page = 0; page < cache.PageCount(); ++page)
    if (strcasecmp(cache.GetPageName(page).c_str(), key.c_str()) == 0) return page;
  return -1;
}

// The board's picture drawn into the image rectangle of work; false when the
// file holds no picture that decodes. The picture is decoded into picture,
// which the pass keeps from one tile to the next: the decoder writes every
// pixel, and a fresh buffer of a screen's size for each tile would cost more
// to map in and clear than the decoding itself.
bool DrawBoardPicture(const std::string& path, TImg& work, std::unique_ptr<TImg>& picture,
                      const std::function<void()>& progress) {
  std::vector<std::uint8_t> bytes;
  if (!ReadJpegPicture(path, bytes, kMaxPictureBytes)) return false;
  const TJpegTarget target = [&picture](std::int32_t width, std::int32_t height) -> std::uint32_t* {
    if (!picture || picture->Width != width || picture->Height != height)
      picture = std::make_unique<TImg>(TRect{0, 0, width, height});
    return picture->HasPixels() ? picture->Pixels : nullptr;
  };
  TJpegInfo info;
  if (!DecodeJpegInto(bytes.data(), bytes.size(), target, info, progress) || !picture || !picture->HasPixels())
    return false;
  const std::array<double, 6> transform = {static_cast<double>(picture->Width) / kPictureW, 0, 0,
                                           0, static_cast<double>(picture->Height) / kPictureH, 0};
  picture->DrawTransformedTo(work, {0, 0, kPictureW, kPictureH}, transform, 255, 0, 0);
  DrawImageRectFrame(work, {0, 0, kPictureW, kPictureH}, 0xFF000000);
  return true;
}

// The page's number read as the pass names a finished page: leading blanks,
// a sign, digits; anything else reads 0.
long PageNumber(const std::string& text) {
  char* end = nullptr;
  return std::strtol(text.c_str(), &end, 10);
}

}  // namespace

void TListBoard::UpdateThumbnailCache() {
  const int start = MillisecondsOfDay();
  TObj* root = Main.BoardRoot();
  if (!Main.ListBoardMode() || !root) return;
  const int n = root->CurPage;
  BuildListPage(n);
  const TStateList* states = root->StatesOf(n);
  if (!states || states->empty()) return;
  const std::size_t count = states->size();
  if (PageNumber(root->GetPageName(n)) == static_cast<long>(count)) return;
  if (ThumbnailBusy) return;
  ThumbnailBusy = true;

  std::unique_ptr<TImg> work, picture;
  std::size_t i = 0;
  TObjRef self = root;
  for (; i < count && self; ++i) {
    const TStateList* now = root->StatesOf(n);
    if (!now || now->size() != count) break;
    TObjPageState& state = *(*now)[i];
    TObj* tile = state.Child;
    if (state.ScaleX == 1.0 || !tile || tile->Kind != kKindExe || tile->Width != kTileW || tile->Height != kTileH) {
      continue;
    }
    if (!work) {
      work = std::make_unique<TImg>(TRect{0, 0, kTileW, kTileH});
      work->Fill(0);
      FillImageRect(*work, {5, 5, kTileW, kTileH}, 0xFF444444);
    }
    const std::string key = tile->Text;
    if (!Cache) Cache = OpenCache(Main.DataFolder());
    bool shown = false;
    if (Cache) {
      if (const int page = FindCachePage(*Cache, key); page >= 0) {
        work->Bounds = {-127, -97, 128, 98};
        Cache->Draw(nullptr, *work, page, 1, 1);
        work->Bounds = {0, 0, kTileW, kTileH};
        shown = true;
      }
    }
    if (!shown) {
      // The window answers while the picture decodes (sound and the window go
      // on); what it did meanwhile (the list reloaded, the board gone) ends
      // the pass.
      const TObjRef held = tile;
      const bool drawn = DrawBoardPicture(EntryPath(key), *work, picture, [] { PumpDuringBusyLoop(); });
      const TStateList* after = self ? root->StatesOf(n) : nullptr;
      if (!held || !after || after->size() != count || (*after)[i]->Child != tile || !Main.ListBoardMode()) break;
      // A file that cannot be read keeps its tile waiting; it costs no time
      // of the slice.
      if (!drawn) continue;
      if (Cache) {
        int slot = -1;
        for (int page = 0; page < Cache->PageCount() && slot < 0; ++page)
          if (Cache->GetPageName(page).empty()) slot = page;
        if (slot < 0) {
          slot = Cache->PageCount();
          Cache->InsertPage(slot, "", -1);
        }
        Cache->SetPageName(slot, key);
        if (auto* frames = Cache->GetTypeData<TImageObjData>()) {
          TImg copy(*work);
          frames->SetFrameImage(slot, &copy, nullptr);
        }
      }
    }
    if (auto* data = tile->GetTypeData<TExeObjData>()) data->SetImage(work.get());
    (*root->StatesOf(n))[i]->ScaleX = 1.0;
    TObjRef finished = tile;
    tile->SetAlpha(255);
    if (finished) tile->SetScaleX(1.0);
    if (finished) tile->SetScaleY(1.0);
    if (finished) tile->SetChangeFlags(tile->ChangeFlags | kChangedAll);
    if (MillisecondsSince(start) >= kSliceMs) {
      Main.SetPending();
      ++i;
      break;
    }
  }
  if (self && i >= count) root->SetPageName(n, std::to_string(count));
  ThumbnailBusy = false;
}
