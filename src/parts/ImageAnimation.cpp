#include "parts/ImageAnimation.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/GifReader.h"
#include "core/GifReaderThread.h"
#include "core/Img.h"
#include "core/Messages.h"
#include "model/Obj.h"
#include "model/ObjPageState.h"
#include "model/ObjRef.h"
#include "model/PartTreeHosts.h"
#include "model/RunState.h"
#include "parts/ImageObjData.h"
#include "script/PartAnimation.h"
#include "script/run/SimMain.h"
#include "storage/ImgRawStream.h"
#include "storage/ImgStream.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

namespace {

constexpr int kClickPlaysAnimation = 4;
constexpr int kDefaultFrameMs = 100;

// What the canvas holds against the picture stored last.
enum class TCanvasState { Same, Changed, Unknown };

int FrameTime(const TGifFrame& frame) {
  return frame.HasControl && frame.Delay != 0 ? frame.Delay * 10 : kDefaultFrameMs;
}

// A page of the animation while the file is still being read. Its picture
// waits in a stream of the part's own under a name no frame uses ("*" marks
// it temporary), so that a file failing halfway leaves the part as it was.
struct TStagedPage {
  // False: the page shows the picture before it (its frame stays empty).
  bool Stored = false;
  int Time = kDefaultFrameMs;
};

std::string StagedName(const TObj& part, std::size_t page) { return part.GetPath() + "!*gif" + std::to_string(page); }

void WriteWholePicture(TImg& picture, TVFile& stream) {
  stream.Clear();
  picture.Area = picture.Bounds;
  WriteRawArea(picture, &stream, false);
}

// The rows a frame drew, from the canvas into a stream that held the canvas
// as it was before the frame. The canvas holds the stream's bytes with the
// rows over them, so whole blocks of the container around the rows are
// written from it: blocks written whole are not first copied from the ones
// the stream shares, and neighbouring rows go in one write.
void WriteFrameRows(const TGifFrame& frame, const TImg& canvas, TVFile& stream) {
  const std::int32_t width = std::min(frame.ClippedWidth, canvas.Width - frame.Left);
  if (width <= 0) return;
  constexpr std::int64_t kBlock = TPFile::kBlockSize;
  const std::int64_t size = std::int64_t{canvas.Width} * canvas.Height * 4;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(canvas.Pixels);
  std::int64_t runStart = 0, runEnd = 0;
  const auto flush = [&] {
    if (runEnd <= runStart) return;
    stream.Seek(static_cast<std::int32_t>(runStart));
    stream.Write(bytes + runStart, static_cast<std::int32_t>(runEnd - runStart));
  };
  for (const std::int32_t y : frame.RowY) {
    if (y < 0 || y >= canvas.Height) continue;
    const std::int64_t at = (std::int64_t{y} * canvas.Width + frame.Left) * 4;
    const std::int64_t start = at / kBlock * kBlock;
    const std::int64_t end = std::min(size, (at + std::int64_t{width} * 4 + kBlock - 1) / kBlock * kBlock);
    if (start <= runEnd && end >= runStart && runEnd > runStart) {
      runStart = std::min(runStart, start);
      runEnd = std::max(runEnd, end);
      continue;
    }
    flush();
    runStart = start;
    runEnd = end;
  }
  flush();
}

void DropStaged(TObj& part, const std::vector<TStagedPage>& pages) {
  TPFile* file = part.GetPFile();
  for (std::size_t i = 0; file && i < pages.size(); ++i)
    if (pages[i].Stored) TVFile(file, StagedName(part, i)).Clear();
}

// The part came out larger than the screen (a side below the least a part
// has): each staged picture goes to the top-left of a transparent picture
// of the part's size, where it would have been composed.
void FitStaged(TObj& part, const std::vector<TStagedPage>& pages, std::int32_t width, std::int32_t height) {
  TPFile* file = part.GetPFile();
  for (std::size_t i = 0; file && i < pages.size(); ++i) {
    if (!pages[i].Stored) continue;
    TVFile stream(file, StagedName(part, i));
    TImg screen(width, height);
    ReadRawArea(screen, &stream, screen.Bounds);
    TImg fitted(part.Width, part.Height);
    const std::int32_t rows = std::min(height, fitted.Height), columns = std::min(width, fitted.Width);
    for (std::int32_t y = 0; y < rows && screen.HasPixels() && fitted.HasPixels(); ++y)
      std::copy_n(screen.Pixels + std::int64_t{y} * width, columns, fitted.Pixels + std::int64_t{y} * fitted.Width);
    WriteWholePicture(fitted, stream);
  }
}

}  // namespace

int LoadAnimatedImage(TObj* part, const std::string& fileName) {
  auto* data = part ? part->GetTypeData<TImageObjData>() : nullptr;
  if (!data) return 0;
  std::vector<std::uint8_t> bytes;
  if (!ReadGifBytes(fileName, bytes)) return 0;
  TGifDecoder gif(bytes.data(), bytes.size());
  const std::int32_t width = gif.Width(), height = gif.Height();
  // A screen without pixels holds no picture.
  if (!gif.IsOpen() || width <= 0 || height <= 0) return 0;
  // The frames after the first are decoded on a worker while this thread
  // decodes the first, then composes and stores each frame in turn.
  TGifReadAhead rest(bytes.data(), bytes.size(), 1);
  TGifFrame first;
  if (gif.Next(&first) != TGifStep::Frame) return 0;
  TImg canvas(width, height);
  if (!canvas.HasPixels()) return 0;
  const TObjRef self = part;
  TPFile* file = part->GetPFile();
  const std::int64_t pixelCount = std::int64_t{width} * height;
  const std::span<const std::uint8_t> canvasBytes(reinterpret_cast<const std::uint8_t*>(canvas.Pixels),
                                                  static_cast<std::size_t>(pixelCount) * 4);
  // The canvas before a frame that restores it afterwards.
  std::optional<TImg> saved;
  // A frame without a colour table of its own or of the file keeps the
  // colours of the frame before.
  std::array<std::uint32_t, 256> colours{};
  // Most frames redraw a small part of the screen: knowing whether the
  // canvas still shows the stored picture spares writing or comparing whole
  // pictures. After a disposal only a comparison can tell.
  TCanvasState state = TCanvasState::Unknown;
  std::vector<TStagedPage> pages;
  std::unique_ptr<TVFile> lastStored;
  // Composes frame i onto the canvas and stages the page it makes.
  const auto compose = [&](TGifFrame& frame, std::size_t i) {
    if (frame.HasPalette) colours = frame.Colours;
    else ShowErrorMessage("GIFImageのパレット所得に失敗しました。");
    frame.Colours = colours;
    if (frame.Disposal == TGifDisposal::Previous) {
      if (!saved) saved.emplace(width, height);
      if (!saved->HasPixels()) return false;
      std::copy_n(canvas.Pixels, pixelCount, saved->Pixels);
    }
    // The picture stored last plus the frame's rows, when the canvas showed
    // that picture: its untouched blocks are shared, not written again.
    const bool overLastStored = state == TCanvasState::Same && lastStored;
    if (ComposeGifFrame(frame, canvas) && state == TCanvasState::Same) state = TCanvasState::Changed;
    TStagedPage& page = pages.emplace_back();
    page.Time = FrameTime(frame);
    page.Stored = i == 0 || state == TCanvasState::Changed ||
                  (state == TCanvasState::Unknown && !(lastStored && lastStored->EqualsBuffer(canvasBytes)));
    if (page.Stored && file) {
      auto stream = std::make_unique<TVFile>(file, StagedName(*part, i));
      if (overLastStored) {
        lastStored->ShareTo(*stream);
        WriteFrameRows(frame, canvas, *stream);
      } else {
        WriteWholePicture(canvas, *stream);
      }
      lastStored = std::move(stream);
    }
    state = TCanvasState::Same;
    if (frame.Disposal == TGifDisposal::Background) {
      canvas.Fill(0);
      state = TCanvasState::Unknown;
    } else if (frame.Disposal == TGifDisposal::Previous) {
      std::copy_n(saved->Pixels, pixelCount, canvas.Pixels);
      state = TCanvasState::Unknown;
    }
    return true;
  };
  const auto fail = [&] {
    lastStored.reset();
    if (self) DropStaged(*part, pages);
    return 0;
  };
  bool cancelled = UpdateProgress("画像読込み中", 0);
  if (!self) return 0;
  if (!cancelled && !compose(first, 0)) return fail();
  // The worker walked the file for the count the progress needs while the
  // first frame was decoded here.
  const std::size_t count = rest.FrameCount();
  if (count == 0) return fail();
  // After a cancel the frames still come, to learn whether the file fails.
  for (std::size_t i = 1; std::optional<TGifFrame> next = rest.Take(); ++i) {
    if (cancelled) continue;
    cancelled = UpdateProgress("画像読込み中", static_cast<int>(i * 100 / count));
    if (!self) return 0;
    if (!cancelled && !compose(*next, i)) return fail();
  }
  if (rest.Failed()) return fail();
  lastStored.reset();
  part->SetSize(width, height, nullptr);
  if (!self) return 0;
  if (count > 1) {
    part->SetMouseMode(kClickPlaysAnimation, nullptr);
    if (RunInProgress()) PartAnimation().StartPartAnimation(part, -1, 0, nullptr);
  }
  if (!self) return 0;
  if (part->Width != width || part->Height != height) FitStaged(*part, pages, width, height);
  for (std::size_t i = 1; i < pages.size(); ++i) {
    part->InsertPage(part->PageCount(), "", -1);
    if (!self) return 0;
  }
  // Each stored picture takes its frame's place; the other frames are
  // emptied, so that their pages show the picture before.
  if (file && data->FrameCount() >= static_cast<int>(pages.size())) {
    for (std::size_t i = 0; i < pages.size(); ++i)
      if (pages[i].Stored) file->RenameStream(StagedName(*part, i), data->frames[i]->Name);
    data->ReopenStreams();
    data->FreeEditImage();
    for (std::size_t i = 0; i < pages.size(); ++i)
      if (!pages[i].Stored) data->SetFrameImage(static_cast<int>(i), nullptr, nullptr);
  }
  for (std::size_t i = 0; i < pages.size(); ++i) {
    part->SetPageTime(static_cast<int>(i), pages[i].Time);
    part->SetPageEffect(static_cast<int>(i), 0);
  }
  if (const std::int32_t loop = rest.LoopCount(); loop >= 0) part->AnimCount = static_cast<std::uint8_t>(loop);
  return cancelled ? -1 : part->PageCount();
}

namespace {

constexpr int kMaxRecordedStepsShown = 100;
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
  const std::int64_t now = SimMainF ? SimMainF->GetStepCount() : times.back();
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
