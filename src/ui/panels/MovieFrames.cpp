/*
 * Runs a copy of the board offline to feed a movie writer with frames and sound. TMovieFrames
 * keeps one clock, Now, that only moves forward. Each video frame or audio read maps its index to
 * a time on the 10 ms grid, and AdvanceTo steps the offline run and the mixer to that time,
 * redrawing when the board changed. Sound is mixed in 512-sample blocks as the clock builds up
 * owed bytes, and it waits in Mixed until a read copies it out. BeginFile and EndFile must bracket
 * each output file, so that indices local to a file are offset into the whole export.
 */
#include "ui/panels/MovieFrames.h"

#include <algorithm>
#include <cstring>

#include "core/Img.h"
#include "journal/CommToBLink.h"
#include "media/sound/WaveM.h"
#include "model/Obj.h"
#include "script/run/OfflineRun.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

namespace {

// 10 ms of 44100 Hz stereo 16-bit sound.
constexpr std::int64_t kBytesPer10Ms = 1764;
// One stereo 16-bit block: 512 samples x 4 bytes = 2048 bytes.
constexpr std::int64_t kBlockBytes = TMovieFrames::kBlockSamples * 4;

}  // namespace

TObj* MakeOfflineCopy(TObj* subject) {
  // Each page's "DrawData.<page>" entry is then copied from the subject's container to the copy's.
  // Pages without one are skipped, and when either container is missing the copy is returned as
  // made.
  TObj* copy = TObj::CreateCopy(nullptr, subject, false, -1);
  if (!copy) return nullptr;
  TPFile* from = subject->GetPFile();
  TPFile* to = copy->GetPFile();
  if (from && to) {
    for (int page = 0; page < subject->PageCount(); ++page) {
      const std::string name = "DrawData." + std::to_string(page);
      if (!from->Exists(name)) continue;
      TVFile source(from, name);
      TVFile destination(to, name);
      source.CopyTo(destination);
    }
  }
  return copy;
}

bool TakeFrameChange(TObj& subject, int& shownPage) {
  // The flag is cleared even when only the page changed, so each change is reported once.
  const bool changed = (subject.ChangeFlags & kChangedSinceFrame) || subject.CurPage != shownPage;
  subject.ChangeFlags &= static_cast<std::uint8_t>(~kChangedSinceFrame);
  shownPage = subject.CurPage;
  return changed;
}

// The background is forced opaque. The scales map the subject's size to the movie's, with a zero
// or negative size taken as 1. The mixer is reset before the offline run begins, and the first
// picture is drawn at time 0.
TMovieFrames::TMovieFrames(TObj& subject, std::int32_t width, std::int32_t height, std::uint32_t background,
                           std::int64_t totalMs, std::int64_t totalFrames, std::int64_t totalSamples, bool sound)
    : Subject(subject),
      Image(std::make_unique<TImg>(width, height)),
      Fill(background | 0xFF000000u),
      ScaleX(static_cast<double>(width) / std::max(1, subject.Width)),
      ScaleY(static_cast<double>(height) / std::max(1, subject.Height)),
      TotalMs(std::max<std::int64_t>(totalMs, 1)),
      TotalFrames(totalFrames),
      TotalSamples(totalSamples),
      Sound(sound) {
  if (WaveM) WaveM->ResetForExport();
  Offline.Begin(&Subject);
  Render();
}

// The mixer is reset again and the offline run is ended.
TMovieFrames::~TMovieFrames() {
  if (WaveM) WaveM->ResetForExport();
  Offline.End();
}

bool TMovieFrames::Ready() const { return Image->HasPixels(); }

// Delivered counts the samples mixed for this file, so FadeBlock can find its last kFadeSamples.
void TMovieFrames::BeginFile(const TAviSegment& segment) {
  FileSamples = segment.Samples;
  Delivered = 0;
}

void TMovieFrames::EndFile(const TAviSegment& segment) {
  // The offsets accumulate, so the next file's index 0 continues where this file stopped.
  FrameOffset += segment.Frames;
  SampleOffset += segment.Samples;
}

std::int64_t TMovieFrames::FrameTime(std::int64_t totalMs, std::int64_t frame, std::int64_t totalFrames) {
  if (totalFrames <= 0) return 0;
  // With 1000 ms over 30 frames, frame 7 gives 233.3, which is floored to 233 and then to 230 ms.
  // Frame 30 would give 1000 and is held at 999.
  std::int64_t t = static_cast<std::int64_t>(static_cast<double>(totalMs) * static_cast<double>(frame) /
                                             static_cast<double>(totalFrames));
  t = t / 10 * 10;
  return t >= totalMs ? totalMs - 1 : t;
}

void TMovieFrames::FadeBlock(std::int16_t* block, std::int64_t fileSamples, std::int64_t delivered) {
  // Blocks wholly before the fade window are left untouched. Inside it the factor falls towards 0:
  // with 2205 samples left, value 0 gets 2205 * 100 / 4410 = 50 %.
  if (fileSamples - kFadeSamples >= delivered) return;
  for (int i = 0; i < kBlockSamples * 2; ++i) {
    const std::int64_t factor = std::max<std::int64_t>((fileSamples - delivered - i) * 100 / kFadeSamples, 0);
    block[i] = static_cast<std::int16_t>(block[i] * factor / 100);
  }
}

void TMovieFrames::ToBottomUpBgr(const TImg& picture, std::uint8_t* buffer) {
  // Rows are padded to 4 bytes: a width of 5 needs 15 bytes and takes 16.
  const std::int64_t rowBytes = (std::int64_t{picture.Width} * 3 + 3) & ~std::int64_t{3};
  for (std::int32_t y = 0; y < picture.Height; ++y) {
    const std::uint32_t* row = picture.Pixels + static_cast<std::int64_t>(y) * picture.Width;
    // Row y lands at Height - 1 - y, so the buffer starts with the picture's bottom row. Each
    // pixel's low byte is written first.
    std::uint8_t* out = buffer + rowBytes * (picture.Height - 1 - y);
    for (std::int32_t x = 0; x < picture.Width; ++x) {
      out[3 * x] = static_cast<std::uint8_t>(row[x] & 0xFF);
      out[3 * x + 1] = static_cast<std::uint8_t>((row[x] >> 8) & 0xFF);
      out[3 * x + 2] = static_cast<std::uint8_t>((row[x] >> 16) & 0xFF);
    }
    // The padding bytes are zeroed.
    std::fill(out + 3 * picture.Width, out + rowBytes, 0);
  }
}

void TMovieFrames::Render() {
  ShownPage = Subject.CurPage;
  // Without pixels nothing is drawn and Drawn stays the same, so PicturesDrawn reports no new
  // picture.
  if (!Image->HasPixels()) return;
  ++Drawn;
  Image->Fill(Fill);
  Subject.DrawForExport(*Image, ScaleX, ScaleY);
  if (CommToBLinkF) CommToBLinkF->DrawPlaybackPointersForExport(*Image);
}

void TMovieFrames::MixBlock() {
  const std::size_t at = Mixed.size();
  Mixed.resize(at + kBlockSamples * 2, 0);
  // Without the mixer the block stays silent, but it still counts as delivered and can be faded.
  if (WaveM) {
    const std::int16_t* block = WaveM->NextExportBlock();
    std::copy(block, block + kBlockSamples * 2, Mixed.begin() + static_cast<std::ptrdiff_t>(at));
  }
  Delivered += kBlockSamples;
  FadeBlock(Mixed.data() + at, FileSamples, Delivered);
}

void TMovieFrames::AdvanceTo(std::int64_t milliseconds) {
  if (milliseconds <= Now) return;
  if (Sound) {
    // Time is owed in whole 10 ms steps. For example, 30 ms adds 3 x 1764 = 5292 bytes, enough for
    // two 2048-byte blocks with 1196 left over.
    OwedBytes += (milliseconds - Now) / 10 * kBytesPer10Ms;
    while (OwedBytes >= kBlockBytes) {
      OwedBytes -= kBlockBytes;
      // No sound is mixed past the export's end.
      if (MixedFirst + static_cast<std::int64_t>(Mixed.size() / 2) >= TotalSamples) continue;
      MixBlock();
    }
  }
  // The board steps only after the span's sound is mixed. Now then moves, so a later call with an
  // earlier time does nothing.
  Offline.Advance(milliseconds);
  Now = milliseconds;
  if (TakeFrameChange(Subject, ShownPage)) Render();
}

void TMovieFrames::TakeMixed(std::vector<std::int16_t>& out, bool rest) {
  std::int64_t keep = static_cast<std::int64_t>(Mixed.size());
  // With rest, one more block is mixed for the leftover owed bytes. Only OwedBytes / 2 values of
  // it are kept, rounded down to whole stereo pairs.
  if (rest && Sound && OwedBytes > 0) {
    keep += OwedBytes / 2;
    MixBlock();
    OwedBytes = 0;
  }
  keep = std::min<std::int64_t>(keep, static_cast<std::int64_t>(Mixed.size())) / 2 * 2;
  out.insert(out.end(), Mixed.begin(), Mixed.begin() + static_cast<std::ptrdiff_t>(keep));
  // MixedFirst advances by everything mixed, including any part of the last block that was not
  // handed out.
  MixedFirst += static_cast<std::int64_t>(Mixed.size() / 2);
  Mixed.clear();
}

void TMovieFrames::ReadVideoFrame(std::int64_t frame, std::uint8_t* buffer) {
  // The file-local frame index is made global with FrameOffset before it is timed.
  AdvanceTo(FrameTime(TotalMs, frame + FrameOffset, TotalFrames));
  if (Image->HasPixels()) ToBottomUpBgr(*Image, buffer);
}

void TMovieFrames::ReadAudioSamples(std::int64_t first, std::int64_t count, std::uint8_t* buffer) {
  // As with frames, SampleOffset turns the file-local range into one over the whole export.
  const std::int64_t s = first + SampleOffset, e = s + count;
  AdvanceTo(SampleTime(TotalMs, e, TotalSamples));
  // The time grid and the mixer's blocks leave the last samples asked for
  // unmixed: they are mixed ahead now, and owed less by the next steps.
  while (Sound && MixedFirst + static_cast<std::int64_t>(Mixed.size() / 2) < std::min(e, TotalSamples)) {
    OwedBytes -= kBlockBytes;
    MixBlock();
  }
  // Samples past the export's end are silence.
  std::memset(buffer, 0, static_cast<std::size_t>(count * 4));
  const std::int64_t mixedEnd = MixedFirst + static_cast<std::int64_t>(Mixed.size() / 2);
  const std::int64_t from = std::max(s, MixedFirst), to = std::min(e, mixedEnd);
  // Only the overlap of [s, e) with the queued sound is copied, at four bytes per stereo sample.
  if (to > from)
    std::memcpy(buffer + (from - s) * 4, Mixed.data() + (from - MixedFirst) * 2, static_cast<std::size_t>((to - from) * 4));
  // Reads only move forward: what lies before this one's end is done with.
  const std::int64_t drop = std::clamp<std::int64_t>(e - MixedFirst, 0, mixedEnd - MixedFirst);
  Mixed.erase(Mixed.begin(), Mixed.begin() + static_cast<std::ptrdiff_t>(drop * 2));
  MixedFirst += drop;
}
