#include "parts/ImageAnimation.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/GifReader.h"
#include "core/Img.h"
#include "core/Messages.h"
#include "model/Obj.h"
#include "model/ObjPageState.h"
#include "model/ObjRef.h"
#include "model/PartTreeHosts.h"
#include "parts/ImageObjData.h"
#include "script/run/SimMain.h"
#include "storage/ImgStream.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

namespace {

constexpr int kClickPlaysAnimation = 4;
constexpr int kDefaultFrameMs = 100;

// What the canvas holds against the frame stored last.
enum class TCanvasState { Same, Changed, Unknown };

int FrameTime(const TGifFrame& frame) {
  return frame.HasControl && frame.Delay != 0 ? frame.Delay * 10 : kDefaultFrameMs;
}

}  // namespace

int LoadAnimatedImage(TObj* part, const std::string& fileName) {
  auto* data = part ? part->GetTypeData<TImageObjData>() : nullptr;
  if (!data) return 0;
  std::optional<TGifFile> gif = ReadGifFile(fileName);
  // A screen without pixels holds no picture.
  if (!gif || gif->Width <= 0 || gif->Height <= 0) return 0;
  const TObjRef self = part;
  part->SetSize(gif->Width, gif->Height, nullptr);
  if (!self) return 0;
  const std::size_t count = gif->Frames.size();
  if (count > 1) {
    part->SetMouseMode(kClickPlaysAnimation, nullptr);
    if (RunInProgress && SimMainF) SimMainF->StartPartAnimation(part, -1, 0, nullptr);
  }
  TImg canvas(part->Width, part->Height);
  if (!canvas.HasPixels()) return 0;
  const std::int64_t pixelCount = std::int64_t{canvas.Width} * canvas.Height;
  // The canvas before a frame that restores it afterwards.
  std::optional<TImg> saved;
  bool cancelled = false;
  // A frame without a colour table of its own or of the file keeps the
  // colours of the frame before.
  std::array<std::uint32_t, 256> colours{};
  // Most frames redraw a small part of the screen: knowing whether the
  // canvas still shows the stored frame spares writing or comparing whole
  // pictures. After a disposal only a comparison can tell.
  TCanvasState state = TCanvasState::Unknown;
  for (std::size_t i = 0; i < count; ++i) {
    if (UpdateProgress("画像読込み中", static_cast<int>(i * 100 / count))) {
      cancelled = true;
      break;
    }
    TGifFrame& frame = gif->Frames[i];
    if (frame.HasPalette) colours = frame.Colours;
    else ShowErrorMessage("GIFImageのパレット所得に失敗しました。");
    frame.Colours = colours;
    if (frame.Disposal == TGifDisposal::Previous) {
      if (!saved) saved.emplace(canvas.Width, canvas.Height);
      if (!saved->HasPixels()) return 0;
      std::copy_n(canvas.Pixels, pixelCount, saved->Pixels);
    }
    if (ComposeGifFrame(frame, canvas) && state == TCanvasState::Same) state = TCanvasState::Changed;
    const int page = static_cast<int>(i);
    if (page > 0) part->InsertPage(part->PageCount(), "", -1);
    if (!self) return 0;
    // The canvas has the box's size, so storing it changes neither.
    if (page == 0 || state == TCanvasState::Unknown)
      data->SetFrameImage(page, &canvas, nullptr);
    else if (state == TCanvasState::Changed)
      data->SetChangedFrameImage(page, &canvas, nullptr);
    else
      data->SetFrameImage(page, nullptr, nullptr);  // empty: the page shows the frame before
    state = TCanvasState::Same;
    part->SetPageTime(page, FrameTime(frame));
    part->SetPageEffect(page, 0);
    if (frame.Disposal == TGifDisposal::Background) {
      canvas.Fill(0);
      state = TCanvasState::Unknown;
    } else if (frame.Disposal == TGifDisposal::Previous) {
      std::copy_n(saved->Pixels, pixelCount, canvas.Pixels);
      state = TCanvasState::Unknown;
    }
  }
  if (gif->LoopCount >= 0) part->AnimCount = static_cast<std::uint8_t>(gif->LoopCount);
  return cancelled ? -1 : part->PageCount();
}

namespace {

constexpr int kMaxRecordedStepsShown = 100;
constexpr int kStepMs = 10;
constexpr int kRecordedQuality = 100;

struct TFrameSize {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};

TFrameSize RecordedSize(const std::vector<std::int32_t>& sizes, std::size_t k) {
  const std::int32_t entry = k < sizes.size() ? sizes[k] : 0;
  const std::int32_t height = entry / 65536;
  return {entry - height * 65536, height};
}

// Steps between two frames as a page time: at most a second, never negative.
int RecordedPageTime(std::int64_t steps) {
  return static_cast<int>(std::clamp<std::int64_t>(steps, 0, kMaxRecordedStepsShown)) * kStepMs;
}

}  // namespace

void TImageObjData::LoadRecordedFrames(const std::vector<std::int32_t>& times, const std::vector<std::int32_t>& sizes,
                                       TObj* origin) {
  TObj* part = owner;
  TPFile* file = part->GetPFile();
  if (!file || times.empty()) return;
  const TObjRef self = part;
  const std::string path = part->GetPath();
  const auto recorded = [&](std::size_t k) { return path + "!rec" + std::to_string(k); };
  const std::size_t count = times.size();
  {
    TMessagePumpBlock block;
    for (int page = part->PageCount() - 1; page >= 1 && self; --page) part->DeletePage(page, origin);
    if (!self) return;
    part->SetPagePosition(0);
    const TFrameSize first = RecordedSize(sizes, 0);
    if (first.Width > 0 && first.Height > 0 && (first.Width != part->Width || first.Height != part->Height)) {
      const double sx = static_cast<double>(part->Width) / first.Width;
      const double sy = static_cast<double>(part->Height) / first.Height;
      part->SetScaleX(part->GetLocalScaleX() * sx);
      part->SetScaleY(part->GetLocalScaleY() * sy);
      part->SetSize(first.Width, first.Height, origin);
      if (!self) return;
      // The part keeps its size on the parent's other pages too.
      if (TObj* parent = part->Parent) {
        for (int page = 0; page < parent->PageCount(); ++page) {
          if (page == parent->CurPage) continue;
          if (TObjPageState* state = part->GetPageState(page)) {
            state->ScaleX *= sx;
            state->ScaleY *= sy;
          }
        }
      }
    }
    TImg picture(first.Width > 0 ? first.Width : part->Width, first.Height > 0 ? first.Height : part->Height);
    TVFile stream(file, recorded(0));
    LoadCompressed(picture, &stream);
    if (picture.Width != part->Width || picture.Height != part->Height) picture.Rescale(part->Width, part->Height);
    SetFrameImage(0, &picture, origin);
    stream.Clear();
  }
  SetProgressTitle("画像変換中", false);
  for (std::size_t k = 1; k < count && self; ++k) {
    if (k % 10 == 9) UpdateProgress("画像変換中", static_cast<int>(k * 100 / count));
    const TFrameSize size = RecordedSize(sizes, k);
    if (size.Width != part->Width || size.Height != part->Height) {
      TVFile stream(file, recorded(k));
      TImg picture(std::max(size.Width, 1), std::max(size.Height, 1));
      LoadCompressed(picture, &stream);
      picture.Rescale(part->Width, part->Height);
      SaveCompressed(picture, &stream, kRecordedQuality);
    }
    part->InsertPage(part->PageCount(), "", -1);
    // The recorded frame, still compact, becomes the new page's frame.
    file->RenameStream(recorded(k), FrameName(static_cast<int>(k)));
  }
  if (!self) return;
  ReopenStreams();
  const std::int64_t now = SimMainF ? SimMainF->StepCount : times.back();
  for (std::size_t k = 0; k < count && k < static_cast<std::size_t>(part->PageCount()); ++k) {
    const std::int64_t next = k + 1 < count ? times[k + 1] : now;
    part->SetPageTime(static_cast<int>(k), RecordedPageTime(next - times[k]));
  }
  if (part->PageEffects) part->PageEffects->assign(static_cast<std::size_t>(part->PageCount()), 0);
  part->SetMouseMode(0, origin);
  if (part->PageCount() > 1) {
    part->AnimMode = 1;
    part->AutoZeroPage = 1;
    part->BuildPageControls(true, false, origin);
  }
  SetProgressTitle("", false);
}
