// Screen recording under the fake clock: the start wait, frames written only
// on change, the pace, the limits, the keys and the sound.

#include "media/capture/ScreenRecorder.h"

#include <gtest/gtest.h>

#include <functional>

#include "media/capture/CaptureRecord.h"
#include "media/capture/RecordingBuilder.h"
#include "media/FakeRecordingSource.h"
#include "model/Obj.h"
#include "parts/ImageObjData.h"
#include "platform/LittleEndian.h"
#include "support/RecordingDesktop.h"
#include "support/ScratchStreams.h"
#include "storage/VFile.h"

namespace {

// Tests TScreenRecorder driven by TFakeRecordingSource on a fake clock that starts 10 seconds
// before midnight. Each test sets up the source (its picture function, timed key presses, grab
// cost, free space, failures), makes a recorder over a scratch stream with settings from Settings,
// and runs WaitForStart, Record or both. Results are checked through the recorder's counters, the
// records read back by ReadAll, or the message boxes gathered by TRecordingDesktop. Image records
// hold only changed rows. An End record closes the stream in the tests that check for it,
// including after a failed grab.
constexpr TDesktopRect kArea{100, 50, 140, 80};

struct TReadBack {
  std::vector<TCaptureRecord> records;
  int images = 0;
};

// Reads records from the start of the stream. After each image record it skips that record's rows,
// assuming 32-bit rows of kArea's width, so it only fits streams recorded at that depth and area.
TReadBack ReadAll(TVFile& stream) {
  TReadBack back;
  stream.Seek(0);
  TCaptureRecord record;
  while (ReadCaptureRecord(stream, record)) {
    back.records.push_back(record);
    if (record.kind == TCaptureRecordKind::Image) {
      ++back.images;
      // Both row values are inclusive: a record for rows 0..29 holds 30 rows.
      const std::int64_t rows = record.value[1] - record.value[0] + 1;
      stream.Seek(static_cast<std::int32_t>(stream.Position +
                                            rows * CaptureRowBytes(kArea.Width(), TCapturePixelBits::Bits32)));
    }
  }
  return back;
}

class Recording : public ::testing::Test {
 protected:
  TRecordingSettings Settings(TRecordingStop stop, int speed = 0) {
    TRecordingSettings settings;
    // With the name cleared no mouse part is chosen. The stop and speed choices are stored as raw
    // codes.
    settings.mousePartName.clear();
    settings.stopCode = static_cast<std::int32_t>(stop);
    settings.speedChoice = speed;
    return settings;
  }

  TRecordingDesktop desktop;
  // 86390000 ms is ten seconds before the day's 86400000 ms, so a recording that lasts longer than
  // that wraps past midnight.
  TFakeClock clock{86390000};
  TFakeRecordingSource source{clock};
  TScratchStreams streams;
  // The default stream. Tests that record more than once take fresh streams from streams.New().
  TVFile& frames = streams.New();
};

TEST_F(Recording, TheSpeedsGiveTheirIntervals) {
  // Speed choices 0..7 in ms: 2 gives 100 ms and 7 gives one frame a second.
  const int expected[] = {50, 67, 100, 200, 250, 333, 500, 1000};
  for (int i = 0; i < 8; ++i) {
    TRecordingSettings settings;
    settings.speedChoice = i;
    EXPECT_EQ(settings.FrameInterval(), expected[i]) << i;
  }
}

TEST_F(Recording, StopAtOnceTakesExactlyOneFrame) {
  TScreenRecorder recorder(source, frames, kArea, Settings(TRecordingStop::AtOnce));
  recorder.WaitForStart();
  recorder.Record();
  EXPECT_EQ(recorder.Passes, 1);
  const TReadBack back = ReadAll(frames);
  EXPECT_EQ(back.images, 1);
  ASSERT_FALSE(back.records.empty());
  EXPECT_EQ(back.records.back().kind, TCaptureRecordKind::End);
  // The whole area changed from nothing: rows 0 to 29, and their pixels.
  const auto image = std::find_if(back.records.begin(), back.records.end(),
                                  [](const TCaptureRecord& r) { return r.kind == TCaptureRecordKind::Image; });
  EXPECT_EQ(image->value[0], 0);
  EXPECT_EQ(image->value[1], kArea.Height() - 1);
}

// The stop key is watched from the start wait to the recording's end, and
// no longer once the recording is over.
TEST_F(Recording, TheKeysAreWatchedWhileTheRecordingLasts) {
  {
    TScreenRecorder recorder(source, frames, kArea, Settings(TRecordingStop::AtOnce));
    EXPECT_FALSE(source.Watching);
    recorder.WaitForStart();
    EXPECT_TRUE(source.Watching);
    recorder.Record();
    EXPECT_TRUE(source.Watching);
  }
  EXPECT_FALSE(source.Watching);
}

// Rows are kept in the screen's own format and the built part shows the
// colours that format holds: an odd width pads each row to four bytes.
TEST_F(Recording, EachScreenDepthIsStoredInItsOwnFormatAndBuildsBackItsColours) {
  struct TDepth {
    int screenBits;
    TCapturePixelBits stored;
    std::int64_t rowBytes;
    std::uint32_t colour;  // 0xFF123456 as that format holds it
  };
  // The area is 7 wide. At 15 and 16 bits that is 14 bytes, padded to 16; at 24 bits 21 bytes,
  // padded to 24; at 32 bits 28 bytes, already a multiple of four.
  const TDepth depths[] = {{15, TCapturePixelBits::Bits15, 16, 0xFF103152u},
                           {16, TCapturePixelBits::Bits16, 16, 0xFF103452u},
                           {24, TCapturePixelBits::Bits24, 24, 0xFF123456u},
                           {32, TCapturePixelBits::Bits32, 28, 0xFF123456u}};
  constexpr TDesktopRect kOdd{10, 20, 17, 25};
  // Desktop columns 10..12, the area's first three, get the colour and the rest are white.
  source.picture = [](int, int x, int) { return x < 13 ? 0xFF123456u : 0xFFFFFFFFu; };
  for (const TDepth& depth : depths) {
    SCOPED_TRACE(depth.screenBits);
    source.screenBits = depth.screenBits;
    // Each depth records into a stream of its own, and that stream is built from directly after
    // recording.
    TVFile& stream = streams.New();
    TScreenRecorder recorder(source, stream, kOdd, Settings(TRecordingStop::AtOnce));
    recorder.Record();
    EXPECT_EQ(recorder.PixelBits, depth.stored);
    // A cursor record, the image record with its five rows, the end.
    EXPECT_EQ(stream.Size(), 3 * kCaptureRecordBytes + kOdd.Height() * depth.rowBytes);

    auto board = std::make_unique<TObj>(nullptr, "Board", kKindImage, -1);
    TObj* part = new TObj(board.get(), "Image", kKindImage, 0);
    part->SetSize(kOdd.Width(), kOdd.Height(), nullptr);
    TRecordingBuild build;
    build.area = kOdd;
    build.pixelBits = recorder.PixelBits;
    BuildScreenRecordingPart(part, stream, build);
    // FramePicture(0) gives page 0 as 32-bit pixels, so each stored format is compared through its
    // colour converted back.
    const std::unique_ptr<TImg> page = part->GetTypeData<TImageObjData>()->FramePicture(0);
    ASSERT_TRUE(page && page->Width == kOdd.Width() && page->Height == kOdd.Height());
    for (int y = 0; y < page->Height; ++y)
      for (int x = 0; x < page->Width; ++x)
        ASSERT_EQ(page->Pixels[y * page->Width + x], kOdd.left + x < 13 ? depth.colour : 0xFFFFFFFFu) << x << "," << y;
  }
}

TEST_F(Recording, AnAllZeroAreaWritesNoImageUntilSomethingChanges) {
  // Black with zero alpha until 300 ms, then one red pixel at desktop (120, 60). That is row 10 of
  // the area (60 - 50).
  source.picture = [](int elapsed, int x, int y) { return elapsed >= 300 && y == 60 && x == 120 ? 0xFFFF0000u : 0u; };
  // The press at 0 starts the recording and the press at 600 stops it. At speed 2 (100 ms) this
  // makes more than three passes.
  source.presses[TRecordingKey::Escape] = {0, 600};
  TScreenRecorder recorder(source, frames, kArea, Settings(TRecordingStop::Escape, 2));
  recorder.WaitForStart();
  recorder.Record();
  const TReadBack back = ReadAll(frames);
  EXPECT_GT(recorder.Passes, 3);
  // An all-zero first grab is no change, so the only image record is the later one-row change.
  ASSERT_EQ(back.images, 1);
  const auto image = std::find_if(back.records.begin(), back.records.end(),
                                  [](const TCaptureRecord& r) { return r.kind == TCaptureRecordKind::Image; });
  EXPECT_EQ(image->value[0], 10);
  EXPECT_EQ(image->value[1], 10);
}

// A screen's rows may be followed by bytes that hold anything (the grab
// hands its rows over where they lie): those bytes are neither a change nor
// stored, and a row's own padding is stored as zeros.
TEST_F(Recording, BytesAfterTheGrabbedRowsAreNeitherAChangeNorStored) {
  constexpr TDesktopRect kOdd{10, 20, 17, 25};
  // Each grabbed row is followed by 6 loose bytes (rowGap). Those must not count as a change
  // between passes, so one image record is expected.
  constexpr std::int64_t kRowBytes = 16;  // seven 16-bit pixels and two bytes of padding
  source.screenBits = 16;
  source.rowGap = 6;
  source.picture = [](int, int x, int) { return x < 13 ? 0xFF123456u : 0xFFFFFFFFu; };
  source.presses[TRecordingKey::Escape] = {0, 600};
  TScreenRecorder recorder(source, frames, kOdd, Settings(TRecordingStop::Escape, 2));
  recorder.WaitForStart();
  recorder.Record();
  EXPECT_GT(recorder.Passes, 3);
  EXPECT_EQ(recorder.ImageRecords, 1);
  // A cursor record, the image record with its five rows, the end.
  ASSERT_EQ(frames.Size(), 3 * kCaptureRecordBytes + kOdd.Height() * kRowBytes);
  frames.Seek(0);
  TCaptureRecord record;
  // Skips records until the first image record, whose rows follow it directly.
  while (ReadCaptureRecord(frames, record) && record.kind != TCaptureRecordKind::Image) {
  }
  ASSERT_EQ(record.kind, TCaptureRecordKind::Image);
  for (int y = 0; y < kOdd.Height(); ++y) {
    std::uint8_t row[kRowBytes];
    ASSERT_EQ(frames.Read(row, kRowBytes), kRowBytes);
    EXPECT_EQ(GetLe16(row), 0x11AAu) << y;  // 0x123456 in 5-6-5
    // Pixel 6, at bytes 12..13, is white. Bytes 14..15 are the row's padding.
    EXPECT_EQ(GetLe16(row + 12), 0xFFFFu) << y;
    EXPECT_EQ(GetLe16(row + 14), 0u) << y;
  }
}

TEST_F(Recording, OnePageASecondForFiveSecondsGivesAboutFiveFramesAndSkipsMissedOnes) {
  struct TCase {
    const char* name;
    int slowGrab;  // the grab that takes 3.5 s
    int fewest, most;
  };
  for (const TCase& c : {TCase{"steady", 0, 5, 6}, TCase{"one slow grab", 2, 3, 4}}) {
    SCOPED_TRACE(c.name);
    TVFile& stream = streams.New();
    TFakeRecordingSource paced(clock);
    // The colour depends on the elapsed time, so every grab differs from the one before and each
    // pass writes an image.
    paced.picture = [](int elapsed, int, int) { return 0xFF000000u | static_cast<std::uint32_t>(elapsed); };
    paced.grabCost = [&](int grab) { return grab == c.slowGrab ? 3500 : 0; };
    // This press is taken by WaitForStart. The stop is then set 5000 ms after the start.
    paced.presses[TRecordingKey::Escape] = {0};
    // Speed 7 gives one frame a second. In the steady case the five seconds give 5 or 6 passes. A
    // 3.5 s grab skips the slots it covers, leaving 3 or 4.
    TScreenRecorder recorder(paced, stream, kArea, Settings(TRecordingStop::EscapeOr60Seconds, 7));
    recorder.WaitForStart();
    paced.presses[TRecordingKey::Escape] = {paced.Elapsed() + 5000};
    recorder.Record();
    EXPECT_GE(recorder.Passes, c.fewest);
    EXPECT_LE(recorder.Passes, c.most);
    // Every frame lies on the one-second grid from the first.
    const TReadBack back = ReadAll(stream);
    int first = -1;
    for (const TCaptureRecord& r : back.records) {
      if (r.kind != TCaptureRecordKind::Image) continue;
      if (first < 0) first = r.time;
      // The remainder checks that the frames after a slow grab stay on the one-second grid counted
      // from the first frame, instead of restarting from the late grab.
      EXPECT_EQ(MillisecondsBetween(r.time, first) % 1000, 0);
    }
  }
}

TEST_F(Recording, TwentyFourHundredPassesEndTheRecordingWithItsMessage) {
  // At speed 0 (50 ms) with no stop key pressed, only the pass limit ends the recording. The
  // picture never changes, so there is one image record.
  TScreenRecorder recorder(source, frames, kArea, Settings(TRecordingStop::Escape, 0));
  recorder.Record();
  EXPECT_EQ(recorder.Passes, TScreenRecorder::kPassLimit);
  ASSERT_EQ(desktop.boxes().size(), 1u);
  EXPECT_EQ(desktop.boxes()[0].text.rfind("録画用一時ページ数が、\r2400ページ", 0), 0u);
  EXPECT_EQ(ReadAll(frames).images, 1);
}

TEST_F(Recording, AFullDiskEndsTheRecordingAtTheFirstFrame) {
  // 100 << 20 is 100 MiB. With that much free space the recording ends after its first pass and
  // shows one message.
  source.freeBytes = 100 << 20;
  TScreenRecorder recorder(source, frames, kArea, Settings(TRecordingStop::Escape));
  recorder.Record();
  EXPECT_EQ(recorder.Passes, 1);
  ASSERT_EQ(desktop.boxes().size(), 1u);
  EXPECT_NE(desktop.boxes()[0].text.find("ハードディスクの空き容量"), std::string::npos);
}

TEST_F(Recording, AFailedGrabSaysWhyAndEndsTheStream) {
  // When the grab fails, one message box is shown and the stream still ends with an End record.
  source.failGrab = true;
  TScreenRecorder recorder(source, frames, kArea, Settings(TRecordingStop::Escape));
  recorder.Record();
  ASSERT_EQ(desktop.boxes().size(), 1u);
  EXPECT_EQ(desktop.boxes()[0].text, "画面を取り込めません。");
  const TReadBack back = ReadAll(frames);
  ASSERT_FALSE(back.records.empty());
  EXPECT_EQ(back.records.back().kind, TCaptureRecordKind::End);
}

// The chosen stop key, or a click on the program's taskbar button, starts a
// waiting recording, and a second one stops it; a taskbar click made before
// the wait does not count.
TEST_F(Recording, TheStopKeyOrATaskbarClickStartsTheRecordingAndASecondStopsIt) {
  struct TWay {
    const char* name;
    std::function<void(TFakeRecordingSource&)> press;  // at 1000 and 3000 ms
  };
  const TWay ways[] = {
      {"stop key", [](TFakeRecordingSource& s) { s.presses[TRecordingKey::Escape] = {1000, 3000}; }},
      {"taskbar", [](TFakeRecordingSource& s) {
         RequestCaptureStop();
         s.taskbarClicks = {1000, 3000};
       }}};
  for (const TWay& way : ways) {
    SCOPED_TRACE(way.name);
    TFakeRecordingSource waySource{clock};
    TRecordingSettings settings = Settings(TRecordingStop::EscapeOr60Seconds, 0);
    settings.startCode = static_cast<std::int32_t>(TRecordingStart::MouseButton);
    way.press(waySource);
    TScreenRecorder recorder(waySource, streams.New(), kArea, settings);
    recorder.WaitForStart();
    // The first press at 1000 ms starts the recording.
    EXPECT_NEAR(waySource.Elapsed(), 1000, 20);
    recorder.Record();
    EXPECT_NEAR(waySource.Elapsed(), 3000, 80);
    // The second press at 3000 ms stops it: 2000 ms at 50 ms a pass gives about 40 passes.
    EXPECT_NEAR(recorder.Passes, 40, 2);
  }
  // Neither way of starting and stopping shows a message.
  EXPECT_TRUE(desktop.boxes().empty());
}

TEST_F(Recording, ADelayedStartGivesWayToPrintScreen) {
  TRecordingSettings settings = Settings(TRecordingStop::AtOnce);
  settings.startCode = static_cast<std::int32_t>(TRecordingStart::After3Seconds);
  // After3Seconds would wait 3000 ms, but the PrintScreen press at 1200 starts it sooner.
  source.presses[TRecordingKey::PrintScreen] = {1200};
  TScreenRecorder recorder(source, frames, kArea, settings);
  recorder.WaitForStart();
  EXPECT_NEAR(source.Elapsed(), 1200, 20);
  // With kNoPrintScreenBit set, the press 100 ms in is ignored and the full 3000 ms pass.
  settings.startCode |= kNoPrintScreenBit;
  source.presses[TRecordingKey::PrintScreen] = {source.Elapsed() + 100};
  TScreenRecorder later(source, frames, kArea, settings);
  const int before = source.Elapsed();
  later.WaitForStart();
  EXPECT_NEAR(source.Elapsed() - before, 3000, 20);
}

TEST_F(Recording, ButtonsAreWatchedBetweenFramesWhenAMousePartIsChosen) {
  TRecordingSettings settings = Settings(TRecordingStop::Escape, 7);
  settings.mousePartName = "ﾏｳｽ";
  // The button is held from 1300 to 1400 ms, between the one-second frames. Watching between
  // frames still records exactly one pressed cursor record.
  source.buttons = [](int elapsed) { return elapsed >= 1300 && elapsed < 1400 ? 1 : 0; };
  source.presses[TRecordingKey::Escape] = {2500};
  TScreenRecorder recorder(source, frames, kArea, settings);
  recorder.Record();
  const TReadBack back = ReadAll(frames);
  int pressed = 0;
  for (const TCaptureRecord& r : back.records)
    if (r.kind == TCaptureRecordKind::Cursor && r.value[3] == 1) ++pressed;
  EXPECT_EQ(pressed, 1);
}

TEST_F(Recording, EachSoundBufferIsCopiedOutEvenedAndTheWaitsSoundDropped) {
  struct TInput : TAudioInput {
    using TAudioInput::TAudioInput;
  } input(RecordingSoundFormat(1));
  EXPECT_EQ(input.Format, (TAudioFormat{11025, 1, 8}));
  TVFile& sound = streams.New();
  std::vector<std::uint8_t> early(TAudioInput::kBufferBytes, 7);
  // This buffer arrives before the wait ends, so it must not reach the sound stream.
  input.Feed(early.data(), early.size());
  TScreenRecorder recorder(source, frames, kArea, Settings(TRecordingStop::AtOnce));
  recorder.AttachSound(&input, &sound);
  recorder.WaitForStart();
  // What comes while recording: a square wave around 140, evened to 128.
  std::vector<std::uint8_t> wave(TAudioInput::kBufferBytes);
  for (std::size_t i = 0; i < wave.size(); ++i) wave[i] = i % 2 ? 150 : 130;
  // Each grab feeds one wave buffer when none is waiting. AtOnce makes a single pass, so exactly
  // one buffer is kept.
  source.picture = [&](int, int, int) {
    if (input.NextBuffer().empty()) input.Feed(wave.data(), wave.size());
    return 0xFF000000u;
  };
  recorder.Record();
  const std::vector<std::uint8_t> kept = TScratchStreams::Bytes(sound);
  ASSERT_EQ(kept.size(), wave.size());
  // The wave's mean is 140, so 130 becomes 118 and 150 becomes 138.
  EXPECT_EQ(kept[0], 130 - 140 + 128);
  EXPECT_EQ(kept[1], 150 - 140 + 128);
  EXPECT_TRUE(input.NextBuffer().empty());
}

TEST_F(Recording, TheMeanOfEachChannelIsTakenOut) {
  struct TCase {
    const char* name;
    TAudioFormat format;
    std::vector<std::uint8_t> in, out;
  };
  // 8-bit mono: mean (10 + 20 + 30 + 41 + 2) / 4 = 25 → s − 25 + 128, clamped.
  // 16-bit stereo: left 100, 300 → mean 200; right −5, −6 → (−11 + 1) / 2 = −5.
  for (const TCase& c : {TCase{"8-bit mono", {11025, 1, 8}, {10, 20, 30, 41}, {113, 123, 133, 144}},
                         TCase{"16-bit stereo", {44100, 2, 16},
                               {100, 0, 0xFB, 0xFF, 0x2C, 1, 0xFA, 0xFF},
                               {0x9C, 0xFF, 0, 0, 100, 0, 0xFF, 0xFF}}}) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> samples = c.in;
    // RemoveDcOffset works in place, channel by channel. The stereo input is little-endian pairs
    // in left, right order: 100, -5, 300, -6. Removing the means gives -100 (0x9C 0xFF), 0, 100
    // and -1 (0xFF 0xFF).
    RemoveDcOffset(samples, c.format);
    EXPECT_EQ(samples, c.out);
  }
}

}  // namespace
