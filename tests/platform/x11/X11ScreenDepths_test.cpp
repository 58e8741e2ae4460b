// The screen grab and a recording's rows on X servers of 15, 16 and 24 bits
// of colour, each an Xvfb of its own, over bands painted with known pixel
// values.
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/Img.h"
#include "media/capture/CaptureRecord.h"
#include "media/capture/RecordingSettings.h"
#include "media/capture/ScreenRecorder.h"
#include "platform/qt/X11Screen.h"
#include "platform/qt/X11ScreenReader.h"
#include "storage/FileM.h"
#include "storage/VFile.h"
#include "support/XvfbServer.h"
#include "ui/capture/qt/X11Recording.h"

namespace {

// Each Xvfb is this size, so the four 80-pixel bands of BandColour cover its width exactly, and
// any x from 320 or y from 200 on lies off the screen.
constexpr int kWidth = 320;
constexpr int kHeight = 200;
// Colours as a grab or UnpackCaptureRow gives them, opaque ARGB, whatever the server's depth;
// black is what the tests expect past the screen's edge.
constexpr std::uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu,
                        kBlack = 0xFF000000u;

// The pixel values of full red, green, blue and white at a depth.
struct TDepthCase {
  int depth;
  // PaintBand writes these as the GC's foreground, so they must be raw pixel values of this depth,
  // not ARGB colours.
  std::uint32_t red, green, blue, white;
  // The row format TScreenRecorder is expected to pick for this depth; 24 bits is stored as
  // Bits32.
  TCapturePixelBits stored;
};

void PrintTo(const TDepthCase& c, std::ostream* out) { *out << c.depth << " bits"; }

// The colour of the screen at x: bands of 80 pixels, red, green, blue, white.
std::uint32_t BandColour(int x) {
  const std::uint32_t bands[] = {kRed, kGreen, kBlue, kWhite};
  // x / 80 picks the band: x = 75 is red, 80 green, 249 white; the clamp gives white from 320 on.
  return bands[std::clamp(x / 80, 0, 3)];
}

// Each test gets its own Xvfb at the parameter's depth, an xcb connection to it and the four bands
// painted on the root window.
class ScreenDepths : public testing::TestWithParam<TDepthCase> {
 protected:
  void SetUp() override {
    server = std::make_unique<TXvfbServer>(kWidth, kHeight, GetParam().depth);
    if (!server->Running()) GTEST_SKIP() << "Xvfb could not be started (" << server->Failure() << ")";
    connection = xcb_connect(server->Display().c_str(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(connection), 0);
    // A server at another depth would make the raw band values mean other colours.
    ASSERT_EQ(FirstX11Screen(connection)->root_depth, GetParam().depth);
    const std::uint32_t values[] = {GetParam().red, GetParam().green, GetParam().blue, GetParam().white};
    for (int band = 0; band < 4; ++band) PaintBand(band, values[band]);
  }

  void TearDown() override {
    if (connection) xcb_disconnect(connection);
  }

  // Fills band (80 pixels wide, the screen's height) of the root window with
  // a pixel value, and waits until the server has done it.
  void PaintBand(int band, std::uint32_t pixel) {
    const xcb_window_t root = FirstX11Screen(connection)->root;
    // Each band gets a GC of its own carrying the raw pixel as foreground, freed right after the
    // fill.
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, root, XCB_GC_FOREGROUND, &pixel);
    const xcb_rectangle_t rect{static_cast<int16_t>(band * 80), 0, 80, kHeight};
    xcb_poly_fill_rectangle(connection, root, gc, 1, &rect);
    xcb_free_gc(connection, gc);
    // GetInputFocus needs a reply, so waiting for it makes the server finish the fill sent before
    // it; without it a grab could read the band unpainted.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  }

  // The stored rows of a grab as colours, row by row.
  static std::vector<std::uint32_t> Colours(const TCaptureRows& rows, const TDesktopRect& area,
                                            TCapturePixelBits bits) {
    std::vector<std::uint32_t> colours(static_cast<std::size_t>(area.Width()) * area.Height());
    // Rows are addressed by rows.stride, not width times pixel size, since stored rows may carry
    // padding past the last pixel.
    for (int y = 0; y < area.Height(); ++y)
      UnpackCaptureRow(rows.data + y * rows.stride, area.Width(), bits, colours.data() + y * area.Width());
    return colours;
  }

  std::unique_ptr<TXvfbServer> server;
  xcb_connection_t* connection = nullptr;
};

TEST_P(ScreenDepths, AStillHoldsThePaintedColoursAndBlackOffTheScreen) {
  TImg still(1, 1);
  // From inside the red band to the white one, and over the bottom right corner.
  const TDesktopRect across{75, 10, 250, 13}, corner{300, 190, 340, 210};
  ASSERT_TRUE(GrabX11Screen(connection, across, still).ok);
  ASSERT_EQ(still.Width, across.Width());
  for (int y = 0; y < across.Height(); ++y)
    for (int x = 0; x < across.Width(); ++x)
      ASSERT_EQ(still.Pixels[y * still.Width + x], BandColour(across.left + x)) << x << "," << y;
  ASSERT_TRUE(GrabX11Screen(connection, corner, still).ok);
  for (int y = 0; y < corner.Height(); ++y)
    for (int x = 0; x < corner.Width(); ++x) {
      const bool onScreen = corner.left + x < kWidth && corner.top + y < kHeight;
      ASSERT_EQ(still.Pixels[y * still.Width + x], onScreen ? kWhite : kBlack) << x << "," << y;
    }
}

TEST_P(ScreenDepths, ARecordingTakesTheScreensOwnFormatAndOnlyRealChanges) {
  const std::unique_ptr<TRecordingSource> source = MakeX11RecordingSource(connection);
  ASSERT_TRUE(source);
  TFileM files(64);
  TVFile frames(files.ScratchFile(), "*TempData");
  // An odd width, so that rows of 16 bits end in padding.
  const TDesktopRect area{75, 10, 250, 13};
  TScreenRecorder recorder(*source, frames, area, TRecordingSettings{});
  ASSERT_EQ(recorder.PixelBits, GetParam().stored);
  TCaptureRows rows;
  ASSERT_TRUE(source->Grab(area, rows).ok);
  const std::vector<std::uint32_t> colours = Colours(rows, area, recorder.PixelBits);
  for (int x = 0; x < area.Width(); ++x) ASSERT_EQ(colours[x], BandColour(area.left + x)) << x;
  // The first frame is expected to write and an identical second one not to.
  EXPECT_TRUE(recorder.WriteChangedRows(0, rows));
  ASSERT_TRUE(source->Grab(area, rows).ok);
  EXPECT_FALSE(recorder.WriteChangedRows(1, rows)) << "an unchanged screen wrote a change";
  PaintBand(1, GetParam().red);
  ASSERT_TRUE(source->Grab(area, rows).ok);
  EXPECT_TRUE(recorder.WriteChangedRows(2, rows));
  // Band 1 covers x 80 to 159 and was repainted red, so index 50, at x = 75 + 50 = 125, now reads
  // red.
  EXPECT_EQ(Colours(rows, area, recorder.PixelBits)[50], kRed);
}

// The program makes its source as it starts: the server is asked nothing
// until a recording uses the source, which then finds what it needs.
TEST_P(ScreenDepths, ARecordingSourceAsksTheServerNothingUntilARecordingUsesIt) {
  // Each request takes the next sequence number on the connection, so a NoOperation numbered
  // before + 1 shows that making the source sent nothing.
  const unsigned before = xcb_no_operation(connection).sequence;
  const std::unique_ptr<TRecordingSource> source = MakeX11RecordingSource(connection);
  ASSERT_TRUE(source);
  EXPECT_EQ(xcb_no_operation(connection).sequence, before + 1) << "requests were made with the source";
  // Puts the pointer at (37, 41) on the root window for the source's first question to read back.
  xcb_warp_pointer(connection, XCB_NONE, FirstX11Screen(connection)->root, 0, 0, 0, 0, 37, 41);
  const TRecordedPointer pointer = source->Pointer();
  EXPECT_EQ(pointer.x, 37);
  EXPECT_EQ(pointer.y, 41);
  EXPECT_NE(pointer.shape, 0u);
  EXPECT_FALSE(source->KeyPressed(TRecordingKey::Escape));
  TCaptureRows rows;
  const TDesktopRect area{75, 10, 85, 11};
  ASSERT_TRUE(source->Grab(area, rows).ok);
  // With no recorder made, the case's stored bits unpack the rows; x = 75 is in the red band.
  EXPECT_EQ(Colours(rows, area, GetParam().stored)[0], kRed);
}

TEST_P(ScreenDepths, ARecordingAreaPastTheScreenEdgeIsBlackThere) {
  const std::unique_ptr<TRecordingSource> source = MakeX11RecordingSource(connection);
  ASSERT_TRUE(source);
  // Columns 301 to 319 and rows 190 to 199 are on the white band; the rest of the 39 by 20 area is
  // off the screen.
  const TDesktopRect corner{301, 190, 340, 210};
  TCaptureRows rows;
  ASSERT_TRUE(source->Grab(corner, rows).ok);
  const std::vector<std::uint32_t> colours = Colours(rows, corner, GetParam().stored);
  for (int y = 0; y < corner.Height(); ++y)
    for (int x = 0; x < corner.Width(); ++x) {
      const bool onScreen = corner.left + x < kWidth && corner.top + y < kHeight;
      ASSERT_EQ(colours[y * corner.Width() + x], onScreen ? kWhite : kBlack) << x << "," << y;
    }
}

TEST_P(ScreenDepths, SharedMemoryReadsWhatTheRepliesCarryFrameAfterFrame) {
  // Two readers on one connection, one through shared memory and one through the server's replies,
  // must give the same bytes.
  TX11ScreenReader shared(connection, TX11ScreenReader::TTransfer::SharedMemory);
  TX11ScreenReader replies(connection, TX11ScreenReader::TTransfer::Reply);
  const TDesktopRect area{75, 10, 250, 40};
  const auto bytesOf = [&](TX11ScreenReader& reader) {
    TDesktopRect onScreen;
    TX11Rows rows;
    EXPECT_TRUE(reader.Read(area, onScreen, rows).ok);
    EXPECT_EQ(onScreen, area);
    // Only each row's pixel bytes are compared, leaving out any padding up to the stride.
    const std::int64_t pixelBytes = std::int64_t{area.Width()} * rows.layout.BytesPerPixel();
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < area.Height(); ++y)
      bytes.insert(bytes.end(), rows.data + y * rows.stride, rows.data + y * rows.stride + pixelBytes);
    return bytes;
  };
  // Band 1 is painted blue, then white, so the second shared read must show the new frame, not
  // what the segment held before.
  for (const std::uint32_t pixel : {GetParam().blue, GetParam().white}) {
    PaintBand(1, pixel);
    const std::vector<std::uint8_t> fromSegment = bytesOf(shared);
    EXPECT_TRUE(shared.ReadShared()) << "the local server's shared memory was not used";
    EXPECT_EQ(fromSegment, bytesOf(replies));
    EXPECT_FALSE(replies.ReadShared());
  }
}

INSTANTIATE_TEST_SUITE_P(X11, ScreenDepths,
                         testing::Values(TDepthCase{15, 0x7C00, 0x3E0, 0x1F, 0x7FFF, TCapturePixelBits::Bits15},
                                         TDepthCase{16, 0xF800, 0x7E0, 0x1F, 0xFFFF, TCapturePixelBits::Bits16},
                                         TDepthCase{24, 0xFF0000, 0xFF00, 0xFF, 0xFFFFFF,
                                                    TCapturePixelBits::Bits32}));

}  // namespace
