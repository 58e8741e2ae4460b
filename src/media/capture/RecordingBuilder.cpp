/*
 * Reads a recording's record stream in order and turns it into pages of an image part, with child
 * parts for the pointer, the mouse and picture patches. Records that share a time stamp are
 * gathered together, and each gathering in which something visible changed becomes a page that
 * lasts until the next stamp. Image rows are unpacked into a running picture. StoreFrameOrPatches
 * then either stores that picture as the page's whole frame or places patch parts for what differs
 * from the last whole frame, reusing identical earlier patches. FinishRecordingPart runs
 * afterwards: it returns to page 0 and can add a sound part on a doubled first page.
 */
#include "media/capture/RecordingBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Clock.h"
#include "core/Messages.h"
#include "media/capture/CaptureRecord.h"
#include "media/sound/SoundObjData.h"
#include "media/sound/WaveM.h"
#include "model/Obj.h"
#include "model/ObjPageState.h"
#include "model/PartTreeEdits.h"
#include "parts/ImageObjData.h"
#include "storage/VFile.h"

const char* const kCursorPartName = "CursorImg";
const char* const kPatchPartPrefix = "Image_";

namespace {

// Rows the stream never sends stay opaque black in the running picture, while 0 (alpha 0) marks
// empty pixels in patches and cursor frames.
constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;
// Pictures larger than this get a full frame on every changed page.
constexpr int kLargestPatched = 4096;
// Changed rows this close to the last band join it; bands taller than the
// cut height are split into bands of the kept height.
constexpr int kBandJoin = 16;
constexpr int kBandCut = 48;
constexpr int kBandKept = 32;
constexpr int kSmallestPatch = 16;
// Counts only earlier patches of the same size and place whose pixels differ; after three of
// these, a new patch part is made.
constexpr int kReuseMisses = 3;
constexpr int kTopmost = 100000;
constexpr int kAllPages = -2;
// The mouse part is moved and shaped by the user like any part.
constexpr std::uint8_t kDragMoveShapeTurn = 4;
// The first mouse-part choices without a click sound, and the doubled ones.
constexpr int kFirstLargeMouse = 3;
constexpr double kLargeMouseScale = 2.0;
constexpr int kRunToLastPage = 3;
constexpr std::int32_t kMillisecondsPerDay = 86400000;

// Numbers the patch parts' names; it restarts at 0 on page 0 and on pictures too big to patch.
int PatchCounter = 0;

struct TBand {
  int top = 0;
  int bottom = 0;  // exclusive
  int left = 0;
  int right = 0;   // exclusive
};

bool RowDiffers(const TImg& a, const TImg& b, int y) {
  return std::memcmp(a.Pixels + std::int64_t{y} * a.Width, b.Pixels + std::int64_t{y} * b.Width,
                     sizeof(std::uint32_t) * static_cast<std::size_t>(a.Width)) != 0;
}

void CopyPicture(const TImg& from, TImg& to) {
  std::memcpy(to.Pixels, from.Pixels, sizeof(std::uint32_t) * static_cast<std::size_t>(from.Width) * from.Height);
}

// A copy of page n after it, with all the children's states or, with
// onlyKept, only those of keepA and keepB.
void AppendPageCopy(TObj* part, int n, bool onlyKept, const TObj* keepA, const TObj* keepB) {
  const int time = part->GetPageTime(n);
  part->InsertPage(n + 1, part->GetPageName(n), -1);
  part->SetPageTime(n + 1, time);
  const TStateList* from = part->Pages[static_cast<std::size_t>(n)].States.get();
  if (!from) return;
  auto copy = std::make_unique<TStateList>();
  for (const auto& state : *from) {
    // With onlyKept, states of any other child, and states without a child, are dropped; this is
    // how a new whole frame loses the patch parts placed on page n.
    if (onlyKept && (!state->Child || (state->Child != keepA && state->Child != keepB))) continue;
    copy->push_back(std::make_unique<TObjPageState>(*state));
  }
  part->Pages[static_cast<std::size_t>(n + 1)].States = std::move(copy);
  NotePartTreeEdit();
}

// Writes the placement both into the child's state on the parent's page and onto the child itself,
// so the child shows it at once; ownPage is the child's own page, e.g. the cursor's shape frame.
void PlaceOnPage(TObj* child, int page, double x, double y, double ownPage) {
  TObjPageState& state = StateOnParentPage(child, page);
  TakePlacement(state, child);
  state.X = x;
  state.Y = y;
  state.PagePos = ownPage;
  child->X = x;
  child->Y = y;
  child->PagePos = ownPage;
  child->CurPage = static_cast<std::int32_t>(ownPage);
  NotePartTreeEdit();
}

// The cursor part's frames, one per shape, each at the top left of a picture
// of the largest shape's size.
TObj* MakeCursorPart(TObj* part, const TRecordingBuild& build) {
  // At least 32 x 32, grown to the widest and tallest shape picture, so every shape fits one frame
  // size.
  int width = 32, height = 32;
  for (const TCursorShape& shape : build.shapes)
    if (shape.picture) width = std::max(width, shape.picture->Width), height = std::max(height, shape.picture->Height);
  TObjRef cursor = new TObj(part, kCursorPartName, kKindImage, -1);
  if (!cursor) return nullptr;
  cursor->Clip = 1;
  cursor->StepAnim = 1;
  cursor->SetSize(width, height, nullptr);
  // The list index is used as the scale: index 2 draws the pointer at twice its size, and 0 leaves
  // the scale alone.
  if (build.cursorListIndex != 0) {
    cursor->SetScaleX(build.cursorListIndex);
    cursor->SetScaleY(build.cursorListIndex);
  }
  auto* frames = cursor->GetTypeData<TImageObjData>();
  // Frame i holds shape i, so the cursor's own page number equals the shape index the stream
  // records; each later shape first gets a page copied from the one before.
  for (std::size_t i = 0; i < build.shapes.size() && frames; ++i) {
    TImg picture(width, height);
    picture.Fill(0);
    // A shape without a picture, the hidden pointer, leaves an empty frame.
    if (const TImg* shape = build.shapes[i].picture.get())
      for (int y = 0; y < shape->Height; ++y)
        std::memcpy(picture.Pixels + std::int64_t{y} * width, shape->Pixels + std::int64_t{y} * shape->Width,
                    sizeof(std::uint32_t) * static_cast<std::size_t>(shape->Width));
    if (i > 0) AppendPageCopy(cursor.Get(), static_cast<int>(i) - 1, false, nullptr, nullptr);
    frames->SetFrameImage(static_cast<int>(i), &picture, nullptr);
  }
  return cursor.Get();
}

TObj* MakeMousePart(TObj* part, const TRecordingBuild& build) {
  TObj* model = build.mouseTemplate;
  // Index 0, a missing template or a blank one gives no mouse part.
  if (build.mousePartIndex < 1 || !model || model->Kind == kKindBlank) return nullptr;
  TObjRef made = TObj::CreateCopy(part, model, true, -1);
  if (!made) return nullptr;
  if (build.mousePartIndex >= kFirstLargeMouse) {
    made->SetScaleX(kLargeMouseScale);
    made->SetScaleY(kLargeMouseScale);
  }
  // "ﾏｳｽ" and "ﾏｳｽ大" click silently.
  if (build.mousePartIndex % 2 == 1 && !made->Children.empty()) made->Children.front()->DeleteFromPage(-1, nullptr);
  if (!made) return nullptr;
  made->Clip = 1;
  made->MouseFlags = kDragMoveShapeTurn;
  made->StepAnim = 1;
  return made.Get();
}

// The bands of rows where full differs from frame, each with its columns.
std::vector<TBand> ChangedBands(const TImg& full, const TImg& frame) {
  const int height = full.Height, width = full.Width;
  std::vector<TBand> bands;
  bool open = false;
  for (int y = 0; y < height; ++y) {
    const bool differs = RowDiffers(full, frame, y);
    if (differs && !open) {
      if (!bands.empty() && bands.back().bottom >= y - kBandJoin) {
        bands.back().bottom = y + 1;
      } else {
        bands.push_back({y, y + 1, 0, 0});
      }
      open = true;
    } else if (differs) {
      bands.back().bottom = y + 1;
    } else {
      open = false;
    }
  }
  std::vector<TBand> cut;
  for (TBand band : bands) {
    // A 100-row band becomes pieces of 32, 32 and 36 rows, and a 49-row band becomes pieces of 32
    // and 17.
    while (band.bottom - band.top > kBandCut) {
      cut.push_back({band.top, band.top + kBandKept, 0, 0});
      band.top += kBandKept;
    }
    cut.push_back(band);
  }
  for (TBand& band : cut) {
    band.left = width;
    band.right = 0;
    for (int y = band.top; y < band.bottom; ++y) {
      const std::uint32_t* a = full.Pixels + std::int64_t{y} * width;
      const std::uint32_t* b = frame.Pixels + std::int64_t{y} * width;
      int x = 0;
      while (x < width && a[x] == b[x]) ++x;
      // Unchanged rows, such as those joined across a gap, add no columns; pieces made only of
      // such rows keep right <= left and are removed below.
      if (x == width) continue;
      int last = width - 1;
      while (a[last] == b[last]) --last;
      band.left = std::min(band.left, x);
      band.right = std::max(band.right, last + 1);
    }
  }
  std::erase_if(cut, [](const TBand& band) { return band.right <= band.left; });
  return cut;
}

// Places the changed bands as patch parts on page; false. True (and frame
// takes full) when the page needs a full frame instead.
bool StoreFrameOrPatches(TObj* part, int page, const TImg& full, TImg& frame) {
  const int width = full.Width, height = full.Height;
  // Page 0 has nothing to patch against, and pictures over 4096 on a side are never patched.
  if (page == 0 || width > kLargestPatched || height > kLargestPatched) {
    PatchCounter = 0;
    CopyPicture(full, frame);
    return true;
  }
  const std::vector<TBand> bands = ChangedBands(full, frame);
  std::int64_t area = 0;
  for (const TBand& band : bands) area += std::int64_t{band.bottom - band.top} * (band.right - band.left);
  // Bands covering half the picture or more mean a whole frame; for 640 x 480 that is 153600
  // pixels.
  if (area >= std::int64_t{width} * height / 2) {
    CopyPicture(full, frame);
    return true;
  }
  std::vector<TObj*> used;
  for (const TBand& band : bands) {
    const int top = std::max(band.top - 1, 0), left = std::max(band.left - 1, 0);
    const int bottom = std::min(band.bottom + 1, height), right = std::min(band.right + 1, width);
    // Each side is rounded up to even, then raised to 16: a span of 5 gives 6, a span of 6 stays
    // 6, and a span of 3 gives 16.
    const int w = std::max((right - left + 1) & ~1, kSmallestPatch);
    const int h = std::max((bottom - top + 1) & ~1, kSmallestPatch);
    TImg patch(w, h);
    patch.Fill(0);
    // A patch raised to 16 may reach past the right or bottom edge; the pixels there stay 0.
    for (int y = top; y < std::min(top + h, height); ++y)
      for (int x = left; x < std::min(left + w, width); ++x)
        patch.Pixels[std::int64_t{y - top} * w + (x - left)] = full.Pixels[std::int64_t{y} * width + x];
    // Patch centre relative to the picture centre, with y upwards: for 640 x 480, left 100 with w
    // 20 gives px -210, and top 50 with h 16 gives py 182.
    const int px = left + w / 2 - width / 2;
    const int py = height / 2 - top - h / 2;
    TObj* reused = nullptr;
    int misses = 0;
    // Searches the newest children first, skips patches already placed on this page, and passes
    // over those of another kind, size or place without counting them.
    for (auto child = part->Children.rbegin(); child != part->Children.rend() && misses < kReuseMisses; ++child) {
      TObj* candidate = *child;
      if (std::find(used.begin(), used.end(), candidate) != used.end()) continue;
      if (candidate->Kind != kKindImage || candidate->Width != w || candidate->Height != h || candidate->X != px ||
          candidate->Y != py)
        continue;
      auto* frames = candidate->GetTypeData<TImageObjData>();
      if (frames && frames->FrameEquals(0, patch)) {
        reused = candidate;
        break;
      }
      ++misses;
    }
    if (!reused) {
      TObjRef made = new TObj(part, kPatchPartPrefix + std::to_string(PatchCounter), kKindImage, -1);
      if (!made) continue;
      ++PatchCounter;
      made->MouseFlags = 0;
      made->SetSize(w, h, nullptr);
      if (auto* frames = made->GetTypeData<TImageObjData>()) frames->SetFrameImage(0, &patch, nullptr);
      reused = made.Get();
    }
    PlaceOnPage(reused, page, px, py, 0);
    used.push_back(reused);
  }
  return false;
}

// Stamps are milliseconds of the day; any other number is a damaged stream.
bool IsTimeOfDay(std::int32_t time) { return time >= 0 && time < kMillisecondsPerDay; }

}  // namespace

void BuildScreenRecordingPart(TObj* part, TVFile& frames, const TRecordingBuild& build) {
  const int width = part->Width, height = part->Height;
  if (width <= 0 || height <= 0) return;
  if (!part->PageTimes) part->PageTimes.emplace(1, part->DefaultPageTime);
  const std::int64_t size = frames.Size();
  frames.Seek(0);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(CaptureRowBytes(width, build.pixelBits)));
  TObjRef cursor = MakeCursorPart(part, build);
  TObjRef mouse = MakeMousePart(part, build);
  TImg full(width, height), frame(width, height);
  if (!full.HasPixels() || !frame.HasPixels()) return;
  full.Fill(kOpaqueBlack);
  frame.Fill(0);
  auto* images = part->GetTypeData<TImageObjData>();

  TCaptureRecord record;
  ReadCaptureRecord(frames, record);
  if (!IsTimeOfDay(record.time)) return;
  const int t0 = record.time;
  int current = t0;
  // All stay at -1 until the first cursor record; previousButtons at -1 makes that first record
  // count whenever a mouse part exists.
  int shape = -1, x = -1, y = -1, buttons = 0, previousButtons = -1;
  int hotX = 0, hotY = 0;
  int mouseButtons = 0;  // the state the mouse part shows
  std::int64_t assigned = 0;
  int page = 0;
  bool imageChanged = true, changed = false;
  // Pointer records make pages only when a pointer is shown or a mouse part follows it.
  const bool followPointer = build.cursorListIndex != 0 || mouse;
  for (;;) {
    // Progress is the share of the stream read so far; if UpdateProgress returns true, the build
    // ends with the pages made so far.
    if (UpdateProgress("", static_cast<int>(size > 0 ? frames.Position * std::int64_t{100} / size : 100))) break;
    if (record.kind == TCaptureRecordKind::Cursor) {
      // Only the three button bits have a meaning.
      constexpr std::int32_t kButtonBits = 7;
      const int s = record.value[0], nx = record.value[1], ny = record.value[2], nb = record.value[3] & kButtonBits;
      if (followPointer && (s != shape || nx != x || ny != y || (mouse && nb != previousButtons))) {
        shape = s, x = nx, y = ny, buttons = nb, previousButtons = nb;
        changed = true;
      }
    } else if (record.kind == TCaptureRecordKind::Image) {
      const int first = record.value[0], last = record.value[1];
      // A row range outside the picture ends the build, as does a short read of any row below.
      if (first < 0 || last < first || last >= height) break;
      bool whole = true;
      for (int r = first; r <= last && whole; ++r) {
        whole = frames.Read(row.data(), static_cast<std::int32_t>(row.size())) == static_cast<std::int32_t>(row.size());
        if (whole) UnpackCaptureRow(row.data(), width, build.pixelBits, full.Pixels + std::int64_t{r} * width);
      }
      if (!whole) break;
      imageChanged = changed = true;
    } else {
      break;
    }
    TCaptureRecord next;
    ReadCaptureRecord(frames, next);
    // A damaged next stamp is read as the end of the stream at the current time.
    if (!IsTimeOfDay(next.time)) next = {TCaptureRecordKind::End, current, {}};
    // Records with the same stamp are gathered into one page, so the loop moves on without making
    // one.
    if (next.kind != TCaptureRecordKind::End && next.time == current) {
      record = next;
      continue;
    }
    current = next.time;
    // Stamps are times of day: a recording may run across midnight.
    const std::int64_t elapsed = MillisecondsBetween(current, t0);
    // With no visible change no page is made, and the time up to the next stamp is counted in the
    // next page's time.
    if (!changed) {
      if (next.kind == TCaptureRecordKind::End) break;
      record = next;
      continue;
    }
    // A new picture drops the patches of the page before.
    if (page > 0) AppendPageCopy(part, page - 1, imageChanged, cursor.Get(), mouse.Get());
    // A page lasts until the next record's stamp: a first record at t0 with the next 100 ms later
    // gives page 0 a time of 100; a change there with the next stamp 150 ms on gives page 1 a time
    // of 150.
    part->SetPageTime(page, static_cast<int>(elapsed - assigned));
    assigned = elapsed;
    part->CurPage = page;
    NotePartTreeEdit();
    part->PagePos = page;
    // Only when StoreFrameOrPatches asks for a whole frame does the running picture become this
    // page's image.
    if (imageChanged && StoreFrameOrPatches(part, page, full, frame) && images) images->SetFrameImage(page, &frame, nullptr);
    const double halfW = width / 2, halfH = height / 2;
    if (cursor) {
      // The hot spot comes from the current shape when it has a picture; a hidden pointer keeps
      // the last hot spot.
      if (shape >= 0 && static_cast<std::size_t>(shape) < build.shapes.size() && build.shapes[shape].picture) {
        hotX = build.shapes[shape].hotX;
        hotY = build.shapes[shape].hotY;
      }
      const double sx = cursor->GetLocalScaleX(), sy = cursor->GetLocalScaleY();
      // First the scaled pointer's left and top edges are found in part coordinates (origin at the
      // centre, y up), then they are moved by half the scaled size to its centre. For area left
      // 100, width 640, x 420, hot spot 0 and scale 1, cx is 0, and a 32-wide cursor is centred at
      // 16.
      const double cx = std::trunc(x - hotX * sx - build.area.left - halfW);
      const double cy = std::trunc(build.area.top + halfH - y + hotY * sy);
      PlaceOnPage(cursor.Get(), page, cx + sx * cursor->Width * 0.5, cy - sy * cursor->Height * 0.5, std::max(shape, 0));
    }
    if (mouse) {
      const double sx = mouse->GetLocalScaleX(), sy = mouse->GetLocalScaleY();
      // The mouse part's top left sits at the pointer, with no hot spot and no truncation.
      const double mx = (static_cast<double>(x) - build.area.left) - width / 2 + sx * mouse->Width * 0.5;
      const double my = (static_cast<double>(build.area.top) - y) + height / 2 - sy * mouse->Height * 0.5;
      const int pages = std::max(mouse->PageCount(), 1);
      // The current page gets zero time and shows the old button picture at the new place; a whole
      // copy of it then takes the time and the new state. On page 0 the change simply shows.
      if (buttons != mouseButtons && page > 0) {
        // A press or release falls on a page boundary of its own.
        const int time = part->GetPageTime(page);
        part->SetPageTime(page, 0);
        PlaceOnPage(mouse.Get(), page, mx, my, mouseButtons % pages);
        ++page;
        AppendPageCopy(part, page - 1, false, nullptr, nullptr);
        part->CurPage = page;
        NotePartTreeEdit();
        part->PagePos = page;
        part->SetPageTime(page, time);
      }
      mouseButtons = buttons;
      // buttons % pages picks the mouse part's page for the button bits.
      PlaceOnPage(mouse.Get(), page, mx, my, mouseButtons % pages);
    }
    ++page;
    imageChanged = changed = false;
    if (next.kind == TCaptureRecordKind::End) break;
    record = next;
  }
  if (cursor) {
    // Done after every patch part exists, so a shown pointer and the mouse part end up above them
    // on all pages.
    if (build.cursorListIndex != 0)
      cursor->SetZOrder(kAllPages, kTopmost, nullptr);
    else
      cursor->Local = 1;
  }
  if (mouse) mouse->SetZOrder(kAllPages, kTopmost, nullptr);
}

void FinishRecordingPart(TObj* part, TVFile* sound, const TAudioFormat& format) {
  part->AnimCount = 1;
  part->AutoZeroPage = 1;
  // A single page has nothing to run through, so its AnimMode stays as it is.
  if (part->PageCount() > 1) part->AnimMode = kRunToLastPage;
  if (sound) {
    // The first page twice: the sound starts as the part leaves page 0.
    part->InsertPageCopyImage(1, part->GetPageName(0), -1);
    part->SetPageTime(1, part->GetPageTime(0));
    // The states are duplicated so that page 1 places the children the same way page 0 does.
    if (const TStateList* first = part->Pages[0].States.get()) {
      auto copy = std::make_unique<TStateList>();
      for (const auto& state : *first) copy->push_back(std::make_unique<TObjPageState>(*state));
      part->Pages[1].States = std::move(copy);
    }
    part->CurPage = 1;
    NotePartTreeEdit();
    TObjRef made = new TObj(part, "Sound", kKindSound, 1);
    if (made) {
      made->SetSize(32, 32, nullptr);
      made->Local = 1;
      made->DispAnim = 1;
      made->AutoZeroPage = 1;
      if (auto* data = made->GetTypeData<TSoundObjData>(); data && data->Stream()) {
        TWaveFormat wave;
        // The PCM header comes from format: a 4-byte block at 22050 Hz gives 88200 bytes a second.
        wave.Channels = static_cast<std::uint16_t>(format.Channels);
        wave.SamplesPerSec = static_cast<std::uint32_t>(format.Rate);
        wave.BitsPerSample = static_cast<std::uint16_t>(format.Bits);
        wave.BlockAlign = static_cast<std::uint16_t>(format.FrameBytes());
        wave.AvgBytesPerSec = wave.BlockAlign * wave.SamplesPerSec;
        // The stream is emptied, then filled with the whole raw sound from its start.
        sound->Seek(0);
        data->Stream()->Clear();
        TWaveM::StorePcm(wave, *sound, *data->Stream());
      }
      // Placed on page 1 at its own x and y 0, so it starts as play leaves page 0.
      if (made) PlaceOnPage(made.Get(), 1, made->X, 0, 0);
    }
  }
  part->CurPage = 0;
  NotePartTreeEdit();
  part->PagePos = 0;
  part->SetPagePosition(0);
}
