// A take recorded with the record button and finished through the finishing
// panel: whatever the teacher chooses, the board's pages keep their drawing,
// and a take saved as a GIF or a movie shows, frame by frame, what its page
// showed while it recorded.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/AppFixture.h"
#include "app/RecordTakeHost.h"
#include "app/BoardSaving.h"
#include "app/PointerRouting.h"
#include "app/RecordButton.h"
#include "board/JournalBoardHost.h"
#include "core/GifReader.h"
#include "core/Img.h"
#include "journal/JournalHost.h"
#include "journal/RecTakeHost.h"
#include "media/MediaFile.h"
#include "platform/ModalResult.h"
#include "storage/ContainerFormat.h"
#include "storage/DrawData.h"
#include "storage/PFile.h"
#include "support/FakeClock.h"
#include "ui/panels/SaveAVIF.h"
#include "ui/panels/SaveClipF.h"
#include "ui/panels/SaveImageF.h"
#include "ui/panels/TmExePanel3F.h"

namespace fs = std::filesystem;

namespace {

// The finishing panel's values.
constexpr int kDiscard = -1;
constexpr int kSaveAndPlay = 0;
constexpr int kMovie = 1;
constexpr int kSave = 2;
constexpr int kGif = 3;
constexpr int kPlaceAuto = 5;
// The save command's kind that saves a movie, an animated GIF or a record.
constexpr int kSaveMovieOrAnimation = 7;
// "WMVﾌｧｲﾙで動画保存" is off while this bit of the options is set.
constexpr std::uint16_t kNoWmvBit = 0x2000;
constexpr int kUncompressedFrames = 1;

using TDrawings = std::vector<std::vector<std::uint8_t>>;

// Pixels of two pictures of one size whose red, green or blue differ by more
// than tolerance.
int Mismatches(const TImg& a, const TImg& b, int tolerance) {
  if (a.Width != b.Width || a.Height != b.Height) return -1;
  int n = 0;
  for (std::int64_t i = 0; i < std::int64_t{a.Width} * a.Height; ++i)
    for (int shift = 0; shift < 24; shift += 8) {
      const int d = static_cast<int>((a.Pixels[i] >> shift) & 0xFF) - static_cast<int>((b.Pixels[i] >> shift) & 0xFF);
      if (std::abs(d) > tolerance) {
        ++n;
        break;
      }
    }
  return n;
}

// A new board with the standard tool bar, running, its first pen drawing
// blue lines; the record button's takes served by the main window.
class TakeFinish : public AppTest {
 protected:
  TakeFinish() {
    SetJournalHost(&journalHost);
    SetRecTakeHost(&takes);
    board = Board(784, 561);
    main.SetEditorMode(true);
    main.SetPlayOnly(false);
    main.SetDocumentPath(folder.File("lesson.jpeg"));
    main.FormResize();
    sim.RunStarted = false;
    sim.StartRun(board);
    main.ProcessPending();
    dm.RecordFolder = folder.File("records");
    const std::size_t slot = PenSlotIndex(ToolButtonCode::Pen0);
    dm.PenKind[slot] = 1;
    dm.PenSize[slot] = 2;
    dm.PenColor[slot] = 0x0000FF;
    dm.PenOptions[slot] = 0;
    dm.SelectTool(ToolButtonCode::Pen0);
  }
  ~TakeFinish() override {
    EndRun();
    SetRecTakeHost(nullptr);
    SetJournalHost(nullptr);
  }

  void ClickButton(ToolButtonCode code) {
    const int slot = dm.FindButtonSlot(code);
    ASSERT_GE(slot, 0);
    const TRect r = dm.ToolBar().ButtonRects[static_cast<std::size_t>(slot)];
    const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    main.Pointer().FormMouseDown(TPointerSender::Window, TMouseButton::Left, 0, x, y);
    clock.Advance(80);
    main.Pointer().FormMouseUp(TPointerSender::Window, TMouseButton::Left, 0, x, y);
    clock.Advance(20);
    main.ProcessPending();
  }
  // Steps of the main loop, 10 ms each.
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) {
      clock.Advance(10);
      sim.SimMainLoopTimerTimer();
    }
  }
  // A pen stroke along a row; the engine steps while the pen moves when
  // stepping is asked.
  void Stroke(int x0, int y, int x1, bool stepping = true) {
    main.Pointer().FormMouseDown(TPointerSender::Window, TMouseButton::Left, 0, x0, y);
    for (int x = x0; x <= x1; x += 8) {
      if (stepping) Ticks(1);
      main.Pointer().FormMouseMove(TPointerSender::Window, kLeftButtonHeld, x, y);
    }
    if (stepping) Ticks(10);
    main.Pointer().FormMouseUp(TPointerSender::Window, TMouseButton::Left, 0, x1, y);
    if (stepping) Ticks(10);
  }
  // Every page's drawing as the board stores it.
  TDrawings PageDrawings() {
    dm.SaveAllDrawData();
    TDrawings pages;
    for (int page = 0; page < board->PageCount(); ++page) {
      std::int32_t w = 0, h = 0;
      pages.push_back(DecodeDrawData(*board->GetPFile(), page, w, h));
    }
    return pages;
  }
  // The shown page as an export draws it, at the board's size.
  std::unique_ptr<TImg> ShownPage() {
    auto picture = std::make_unique<TImg>(board->Width, board->Height);
    picture->Fill(ContainerFormat::BoardColour(board->GetPFile()) | 0xFF000000u);
    board->DrawForExport(*picture, 1, 1);
    return picture;
  }

  // On a page of its own after a stroke on the first: the page is drawn on,
  // a take records two strokes on it, and the page is kept as it shows at
  // the take's start and after each stroke.
  void RecordTakeOnSecondPage() {
    Stroke(100, 150, 300);
    ClickButton(ToolButtonCode::PageDown);
    ASSERT_EQ(board->CurPage, 1);
    Stroke(100, 250, 300);
    ClickButton(ToolButtonCode::Record);
    Ticks(5);
    atStart = PageDrawings();
    shown.push_back(ShownPage());
    Stroke(100, 350, 300);
    Ticks(30);
    shown.push_back(ShownPage());
    Stroke(400, 420, 600);
    Ticks(30);
    shown.push_back(ShownPage());
    before = PageDrawings();
  }

  // The record button pressed again, the panel answered with the choice; a
  // GIF or a movie is asked at the board's own size, a movie as AVI of
  // uncompressed frames.
  void Finish(int choice) {
    desktop.AnswerPanel<TTmExePanel3F>([choice](TTmExePanel3F& panel) {
      panel.Choice = choice;
      return kModalOk;
    });
    if (choice == kMovie || choice == kGif) {
      desktop.AnswerPanel<TSaveClipF>([](TSaveClipF& clip) {
        clip.FormShow();
        clip.MovieSizeAutoAddjustCBoxClick(false);
        clip.OKBtnClick();
        return kModalOk;
      });
    }
    if (choice == kMovie && (dm.OptionFlags & kNoWmvBit)) {
      desktop.AnswerPanel<TSaveAVIF>([](TSaveAVIF& movie) {
        movie.FormShow();
        movie.SaveOptions = true;
        return movie.OKBtnClick() ? kModalOk : kModalCancel;
      });
      desktop.AnswerPanel<TAviCompressF>([](TAviCompressF& codec) {
        codec.Index = kUncompressedFrames;
        return kModalOk;
      });
    }
    ClickButton(ToolButtonCode::Record);
  }

  // The one file of the extension the finish wrote into the record folder.
  std::string Written(const std::string& extension) {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder.File("records"), error))
      if (entry.path().extension() == extension) found.push_back(entry.path().string());
    EXPECT_EQ(found.size(), 1u) << extension;
    return found.empty() ? std::string() : found.front();
  }

  // The first, last and some middle frame match the page at the take's start,
  // at its end and between its strokes.
  void ExpectFramesShowTheTake(const std::vector<std::unique_ptr<TImg>>& frames, int tolerance) {
    ASSERT_EQ(shown.size(), 3u);
    // The three moments look different, so matching one is telling.
    ASSERT_GT(Mismatches(*shown[0], *shown[1], tolerance), 0);
    ASSERT_GT(Mismatches(*shown[1], *shown[2], tolerance), 0);
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(Mismatches(*frames.front(), *shown[0], tolerance), 0);
    EXPECT_EQ(Mismatches(*frames.back(), *shown[2], tolerance), 0);
    EXPECT_TRUE(std::any_of(frames.begin(), frames.end(),
                            [&](const auto& frame) { return Mismatches(*frame, *shown[1], tolerance) == 0; }));
  }

  // The folder of the written file, and nothing else, is opened.
  void ExpectFolderOpened(const std::string& path) {
    const std::vector<std::string> launched = fileM.QueuedLaunches();
    ASSERT_EQ(launched.size(), 2u);
    EXPECT_TRUE(fs::equivalent(launched[0], fs::path(path).parent_path())) << launched[0];
  }

  TFakeClock clock;
  TJournalBoardHost journalHost{dm};
  TRecordTakeHost takes{main};
  TObj* board = nullptr;
  TDrawings atStart, before;
  std::vector<std::unique_ptr<TImg>> shown;
};

// Saving, playing, exporting or discarding the takes leaves every page as the
// teacher drew it; placing them leaves the take's page at the drawing the
// take began with (its strokes come back when it plays) and every other page
// as it was.
class TakeFinishChoice : public TakeFinish, public testing::WithParamInterface<int> {};

TEST_P(TakeFinishChoice, KeepsEachPagesDrawing) {
  const int choice = GetParam();
  dm.OptionFlags |= kNoWmvBit;
  RecordTakeOnSecondPage();
  Finish(choice);
  ASSERT_LT(main.Recording().RecordTime(), 0) << "the recording ended";
  const TDrawings after = PageDrawings();
  ASSERT_EQ(after.size(), before.size());
  const bool placed = choice > kGif;
  for (std::size_t page = 0; page < after.size(); ++page) {
    const TDrawings& expected = placed && page == 1 ? atStart : before;
    EXPECT_TRUE(after[page] == expected[page]) << "page " << page;
  }
  EXPECT_TRUE(desktop.boxes().empty()) << desktop.boxes().front().text;
}

std::string ChoiceName(const testing::TestParamInfo<int>& info) {
  static const char* const kNames[] = {"Discard",          "SaveAndPlay",      "Movie",     "Save",
                                       "Gif",              "PlaceClickKeep",   "PlaceAuto", "PlaceClick",
                                       "PlaceRepeatPause", "PlaceClickRepeat", "PlaceRepeatPauseKeep"};
  return kNames[info.param - kDiscard];
}

INSTANTIATE_TEST_SUITE_P(Choices, TakeFinishChoice, testing::Range(kDiscard, 10), ChoiceName);

TEST_F(TakeFinish, TheGifShowsTheTakeFrameByFrameAndOpensItsFolder) {
  RecordTakeOnSecondPage();
  Finish(kGif);
  const std::string path = Written(".gif");
  ASSERT_FALSE(path.empty());
  const std::optional<TGifFile> gif = ReadGifFile(path);
  ASSERT_TRUE(gif);
  ASSERT_EQ(gif->Width, board->Width);
  ASSERT_EQ(gif->Height, board->Height);
  std::vector<std::unique_ptr<TImg>> frames;
  TImg canvas(TRect{0, 0, gif->Width, gif->Height});
  for (const TGifFrame& frame : gif->Frames) {
    ComposeGifFrame(frame, canvas);
    frames.push_back(std::make_unique<TImg>(canvas));
  }
  // Colours drawn after a page's first picture map to the palette's cube of
  // 64 colours, 85 levels apart.
  ExpectFramesShowTheTake(frames, 43);
  EXPECT_TRUE(desktop.boxes().empty());
  ExpectFolderOpened(path);
}

TEST_F(TakeFinish, TheMovieShowsTheTakeFrameByFrame) {
  dm.OptionFlags |= kNoWmvBit;
  RecordTakeOnSecondPage();
  Finish(kMovie);
  const std::string path = Written(".avi");
  ASSERT_FALSE(path.empty());
  TMediaFile movie;
  ASSERT_TRUE(movie.Open(path));
  ASSERT_EQ(movie.Info().Width, board->Width);
  ASSERT_EQ(movie.Info().Height, board->Height);
  std::vector<std::unique_ptr<TImg>> frames;
  // Ten frames a second, each looked at in its middle.
  for (double t = 0.05; t < movie.Info().Length(); t += 0.1) {
    auto frame = std::make_unique<TImg>(TRect{0, 0, board->Width, board->Height});
    ASSERT_TRUE(movie.FrameAt(t, *frame));
    frames.push_back(std::move(frame));
  }
  ExpectFramesShowTheTake(frames, 0);
  EXPECT_TRUE(desktop.boxes().empty());
  ExpectFolderOpened(path);
}

// A take shorter than one movie frame makes a movie of no frame: the teacher
// is told the movie was not saved, and no folder opens as if it had been.
TEST_F(TakeFinish, AMovieOfNoFrameSaysSoAndOpensNothing) {
  std::size_t told = 0;
  for (const bool wmv : {false, true}) {
    SCOPED_TRACE(wmv ? "WMV" : "AVI");
    if (wmv)
      dm.OptionFlags &= static_cast<std::uint16_t>(~kNoWmvBit);
    else
      dm.OptionFlags |= kNoWmvBit;
    ClickButton(ToolButtonCode::Record);
    Ticks(5);
    Stroke(100, 350, 300, false);
    Finish(kMovie);
    ASSERT_LT(main.Recording().RecordTime(), 0) << "the recording ended";
    ASSERT_EQ(desktop.boxes().size(), ++told);
    EXPECT_NE(desktop.boxes().back().text.find("ﾌｧｲﾙ保存ｴﾗｰが発生しました。"), std::string::npos)
        << desktop.boxes().back().text;
    EXPECT_TRUE(fileM.QueuedLaunches().empty());
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder.File("records"), error))
      EXPECT_FALSE(entry.is_regular_file()) << entry.path();
  }
}

// A page turn while recording ends the take and begins the next on the new
// page: the GIF plays the first take on its page, then the second on its
// own, and ends there.
TEST_F(TakeFinish, TakesOnTwoPagesPlayInTurnInTheGif) {
  Stroke(100, 150, 300);
  ClickButton(ToolButtonCode::PageDown);
  Stroke(100, 250, 300);
  ClickButton(ToolButtonCode::Record);
  Ticks(5);
  shown.push_back(ShownPage());
  Stroke(100, 350, 300);
  Ticks(30);
  shown.push_back(ShownPage());
  ClickButton(ToolButtonCode::PageDown);
  ASSERT_EQ(board->CurPage, 2);
  Ticks(5);
  shown.push_back(ShownPage());
  Stroke(400, 420, 600);
  Ticks(30);
  shown.push_back(ShownPage());
  before = PageDrawings();
  Finish(kGif);
  const TDrawings after = PageDrawings();
  for (std::size_t page = 0; page < after.size(); ++page) EXPECT_TRUE(after[page] == before[page]) << "page " << page;

  const std::optional<TGifFile> gif = ReadGifFile(Written(".gif"));
  ASSERT_TRUE(gif);
  for (std::size_t k = 1; k < shown.size(); ++k) ASSERT_GT(Mismatches(*shown[k - 1], *shown[k], 43), 0);
  // Which of the four moments each frame shows (-1: none).
  std::vector<int> moments;
  TImg canvas(TRect{0, 0, gif->Width, gif->Height});
  for (const TGifFrame& frame : gif->Frames) {
    ComposeGifFrame(frame, canvas);
    int moment = -1;
    for (int k = 0; k < 4 && moment < 0; ++k)
      if (Mismatches(canvas, *shown[static_cast<std::size_t>(k)], 43) == 0) moment = k;
    moments.push_back(moment);
  }
  ASSERT_FALSE(moments.empty());
  EXPECT_EQ(moments.front(), 0);
  EXPECT_EQ(moments.back(), 3);
  // Each take's end comes before the next take's start.
  const auto at = [&](int k) { return std::find(moments.begin(), moments.end(), k) - moments.begin(); };
  EXPECT_LT(at(1), at(2));
  EXPECT_LT(at(2), at(3));
}

// A take placed to play when shown plays again when the board is exported as
// an animation: it plays on the export's copy of the board, and the board
// the teacher sees keeps its drawing.
TEST_F(TakeFinish, ABoardWhoseTakePlaysWhenShownKeepsItsDrawingThroughAGif) {
  RecordTakeOnSecondPage();
  Finish(kPlaceAuto);
  const TDrawings placed = PageDrawings();
  ASSERT_TRUE(placed[1] == atStart[1]) << "the placed take's page shows the drawing the take began with";
  const std::string path = folder.File("board.gif");
  desktop.AnswerFiles({path});
  desktop.AnswerPanel<TSaveImageF>([](TSaveImageF& dialog) {
    dialog.FormShow();
    dialog.OKBtn2Click();
    return kModalOk;
  });
  ASSERT_EQ(main.Saving().SaveAs(kSaveMovieOrAnimation, board), path);
  const TDrawings after = PageDrawings();
  ASSERT_EQ(after.size(), placed.size());
  for (std::size_t page = 0; page < after.size(); ++page) EXPECT_TRUE(after[page] == placed[page]) << "page " << page;
}

}  // namespace
