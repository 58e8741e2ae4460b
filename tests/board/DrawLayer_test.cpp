#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "board/EngineFixture.h"
#include "board/JournalBoardHost.h"

namespace {

class DrawLayerTest : public EngineTest {
 protected:
  // A plane of the board's size holding one opaque pixel of that value.
  void StoreDrawing(TObj* board, int page, std::uint8_t value) {
    TBytes plane(static_cast<std::size_t>(board->Width) * board->Height, 0);
    plane[0] = value;
    EncodeDrawData(*board->GetPFile(), page, board->Width, board->Height, plane.data());
  }
  std::vector<int> CachedPages() const {
    std::vector<int> pages;
    for (const auto& entry : dm.DrawDataCaches) pages.push_back(entry->PageKey);
    return pages;
  }
};

TEST_F(DrawLayerTest, TheThirteenthPageDropsTheLeastRecentlyUsedUnlockedEntry) {
  TObj* board = Attached(8, 4, 20);
  ASSERT_EQ(CachedPages(), std::vector<int>{0});  // current and locked
  for (int page = 1; page <= 11; ++page) dm.GetPageDrawData(page);
  ASSERT_EQ(dm.DrawDataCaches.size(), 12u);

  // Page 1 is the least recently used unlocked entry; it is clean.
  dm.GetPageDrawData(12);
  std::vector<int> pages = CachedPages();
  EXPECT_EQ(pages.size(), 12u);
  EXPECT_EQ(std::count(pages.begin(), pages.end(), 1), 0);
  EXPECT_FALSE(board->GetPFile()->Exists("DrawData.1"));

  // Page 2 goes next, and is written first because it changed.
  TTmDrawDataCache* two = dm.GetPageDrawData(2);
  two->ColourPlane()[5] = 0xC1;
  two->Dirty = true;
  for (int page : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12}) dm.GetPageDrawData(page);
  dm.GetPageDrawData(2);
  ASSERT_EQ(dm.DrawDataCaches.size(), 12u);
  EXPECT_FALSE(board->GetPFile()->Exists("DrawData.2"));  // still cached, nothing written
  dm.GetPageDrawData(13);  // the least recently used unlocked entry is page 3
  pages = CachedPages();
  EXPECT_EQ(pages.front(), 13);
  EXPECT_EQ(std::count(pages.begin(), pages.end(), 3), 0);
  for (int page : {4, 5, 6, 7, 8, 9, 10, 11, 12, 14}) dm.GetPageDrawData(page);
  pages = CachedPages();
  EXPECT_EQ(std::count(pages.begin(), pages.end(), 2), 0);
  std::int32_t w = 0, h = 0;
  const TBytes stored = DecodeDrawData(*board->GetPFile(), 2, w, h);
  ASSERT_EQ(w, 8);
  EXPECT_EQ(stored[5], 0xC1);

  // The locked current entry at the back is skipped, whatever its age.
  EXPECT_EQ(CachedPages().back(), 0);
  EXPECT_EQ(dm.DrawDataCaches.back()->LockCount(), 1);
}

TEST_F(DrawLayerTest, EveryEntryLockedLetsTheCacheGrow) {
  Attached(4, 4, 20);
  for (int page = 1; page <= 13; ++page) dm.GetPageDrawData(page)->Lock();
  EXPECT_EQ(dm.DrawDataCaches.size(), 14u);
}

TEST_F(DrawLayerTest, PagesTheBoardDoesNotHaveHaveNoEntry) {
  TObj* board = Attached(4, 2, 3);
  for (int page : {-1, 3, 1000}) EXPECT_EQ(dm.GetPageDrawData(page), nullptr);
  EXPECT_EQ(dm.DrawDataCaches.size(), 1u);
  EXPECT_EQ(board->GetPFile()->Exists("DrawData.-1"), false);
}

TEST_F(DrawLayerTest, ACachedPageIsNotReadAgain) {
  TObj* board = Attached(4, 2, 3);
  StoreDrawing(board, 1, 0xC2);
  TTmDrawDataCache* entry = dm.GetPageDrawData(1);
  dm.GetPageDrawData(2);
  StoreDrawing(board, 1, 0xC3);
  EXPECT_EQ(dm.GetPageDrawData(1), entry);
  EXPECT_EQ(CachedPages().front(), 1);
  EXPECT_EQ(entry->ColourPlane()[0], 0xC2);
}

TEST_F(DrawLayerTest, SelectingThePageShowsItsStoredDrawing) {
  TObj* board = NewBoard(6, 3, 2);
  StoreDrawing(board, 1, 0xD5);
  dm.AttachBoard(board);
  dm.HighResolutionDrawing = 0;
  board->CurPage = 1;
  dm.ResizeBoard(nullptr, {0, 0, 6, 3}, 6, 3);
  ASSERT_NE(dm.DrawBuffer, nullptr);
  EXPECT_EQ(dm.DrawWidth, 6);
  EXPECT_EQ(dm.DrawHeight, 3);
  EXPECT_EQ(dm.ChangedPlaneOffset, 5 * 6);
  EXPECT_EQ(dm.DrawBuffer[0], 0xD5);
  EXPECT_EQ(dm.CurrentDrawDataCache->PageKey, 1);
}

TEST_F(DrawLayerTest, HighResolutionDoublesThePlaneAndKeepsTheDrawing) {
  TObj* board = Attached(4, 2);
  Draw(1, 0, 0xFF);
  dm.HighResolutionDrawing = 1;
  dm.SelectPageDrawData();
  EXPECT_EQ(dm.DrawWidth, 8);
  EXPECT_EQ(dm.DrawHeight, 4);
  // Next to the transparent neighbours the alpha drops a level.
  EXPECT_EQ(TBytes(dm.DrawBuffer, dm.DrawBuffer + 5), (TBytes{0, 0xBF, 0xFF, 0xBF, 0}));
  // The drawing was written back before it was resampled.
  EXPECT_EQ(dm.DrawingChanged, 0);
  EXPECT_EQ(dm.DrawingWritten, 1);
  EXPECT_EQ(Stream(board, "DrawData.0"), LayerStream(4, 2, {0, 0xFF, 5, 0}));
  EXPECT_EQ(dm.Snapshot().SnapshotWidth, 8);
}

TEST_F(DrawLayerTest, APlaneTooLargeToDoubleStaysAtTheBoardSize) {
  Attached(12000, 2);
  dm.HighResolutionDrawing = 1;
  dm.SelectPageDrawData();
  EXPECT_EQ(dm.DrawWidth, 12000);
  EXPECT_EQ(dm.DrawHeight, 2);
}

TEST_F(DrawLayerTest, ABoardTooLargeForAPlaneHasNoDrawing) {
  TObj* board = NewBoard(30000, 10);
  dm.AttachBoard(board);
  dm.ResizeBoard(nullptr, {0, 0, 30, 10}, 30, 10);
  EXPECT_EQ(dm.DrawBuffer, nullptr);
  EXPECT_EQ(dm.DrawWidth, 0);
  EXPECT_FALSE(dm.ClearPageDrawingIfAny());
  dm.SaveDrawSnapshot();
  dm.RestoreDrawSnapshot();
  dm.SaveAllDrawData();
  EXPECT_EQ(dm.Snapshot().SnapshotValid, 0);
  EXPECT_FALSE(board->GetPFile()->Exists("DrawData.0"));
}

TEST_F(DrawLayerTest, TwoRestoresGiveBackTheDrawingBeforeTheFirst) {
  Attached(10, 6);
  Draw(2, 2, 0xC1);
  dm.SaveDrawSnapshot();
  const TBytes before = Drawing();
  Draw(3, 2, 0xC2);
  Draw(9, 5, 0xC3);
  const TBytes after = Drawing();
  std::fill_n(dm.DrawBuffer + dm.ChangedPlaneOffset, 60, 0);
  dm.DrawingChanged = 0;
  dm.DirtyRectValid = 0;
  hub.Reports.clear();

  dm.RestoreDrawSnapshot();
  EXPECT_EQ(Drawing(), before);
  EXPECT_EQ(dm.DrawingChanged, 1);
  const std::uint8_t* changed = dm.DrawBuffer + dm.ChangedPlaneOffset;
  for (int i = 0; i < 60; ++i) EXPECT_EQ(changed[i], i == 23 || i == 59 ? 1 : 0) << i;
  ASSERT_EQ(hub.Reports.size(), 1u);
  EXPECT_TRUE(hub.Reports[0].WholePage);
  EXPECT_EQ(dm.DirtyRectValid, 1);
  EXPECT_EQ(dm.DirtyPieces.Bounds(), (TRect{3, 2, 10, 6}));

  dm.RestoreDrawSnapshot();
  EXPECT_EQ(Drawing(), after);
  dm.RestoreDrawSnapshot();
  EXPECT_EQ(Drawing(), before);
}

// A peer's stroke or an undo puts pixels back into the shown page a
// rectangle at a time: only where they came back is painted again, at the
// board's size and through a zoomed view.
TEST_F(DrawLayerTest, PixelsPutBackRepaintOnlyWhereTheyShow) {
  Attached(40, 20);
  TJournalBoardHost host(dm);
  struct Case {
    const char* what;
    TRect view;
    TRect expected;
  } cases[] = {
      {"unzoomed", {0, 0, 40, 20}, {3, 2, 9, 7}},
      // Twice as large: each plane pixel covers two, grown by one for rounding.
      {"zoomed on the left half", {0, 0, 20, 10}, {5, 3, 19, 15}},
  };
  for (const Case& c : cases) {
    dm.ViewRect = c.view;
    dm.DirtyRectValid = 0;
    host.LayerRestored(dm.BoardPart->CurPage, {3, 2, 9, 7});
    EXPECT_EQ(dm.DirtyRectValid, 1) << c.what;
    const TRect painted = dm.DirtyPieces.Bounds();
    EXPECT_EQ(painted, c.expected) << c.what << ": " << painted.left << ", " << painted.top << ", " << painted.right
                                   << ", " << painted.bottom;
  }
}

TEST_F(DrawLayerTest, RestoreNeedsAValidSnapshotOfThePlaneSize) {
  Attached(6, 4);
  dm.SaveDrawSnapshot();
  Draw(1, 1, 0xC1);
  dm.InvalidateSnapshot();
  dm.RestoreDrawSnapshot();
  EXPECT_EQ(dm.DrawBuffer[7], 0xC1);
  // A plane of a new size gets a new snapshot, which holds nothing to restore.
  dm.SaveDrawSnapshot();
  dm.HighResolutionDrawing = 1;
  dm.SelectPageDrawData();
  const TBytes doubled = Drawing();
  dm.RestoreDrawSnapshot();
  EXPECT_EQ(Drawing(), doubled);
  EXPECT_NE(doubled, TBytes(doubled.size(), 0));
}

TEST_F(DrawLayerTest, TheSnapshotCopiesOnlyWhatChangedSinceTheLast) {
  Attached(8, 8);
  dm.SaveDrawSnapshot();  // whole plane, as selected
  // A change the snapshot was not told of stays out of it...
  dm.DrawBuffer[0] = 0xC1;
  Draw(5, 5, 0xC2);
  dm.SaveDrawSnapshot();
  EXPECT_EQ(dm.Snapshot().DrawSnapshot[0], 0);
  EXPECT_EQ(dm.Snapshot().DrawSnapshot[5 * 8 + 5], 0xC2);
  EXPECT_TRUE(dm.Snapshot().SnapshotDirtyRect.IsEmpty());
  // ...unless it was reported to the change hub.
  dm.DrawBuffer[0] = 0xC3;
  const TRect reported{0, 0, 1, 1};
  dm.ReportDrawingChange(&reported, false);
  ASSERT_EQ(hub.Reports.size(), 1u);
  dm.SaveDrawSnapshot();
  EXPECT_EQ(dm.Snapshot().DrawSnapshot[0], 0xC3);
  dm.SaveFullDrawSnapshot();
  EXPECT_EQ(TBytes(dm.Snapshot().DrawSnapshot.data(), dm.Snapshot().DrawSnapshot.data() + 64), Drawing());
}

// Planes large enough to be mapped: their untouched pages read as zeros.
constexpr std::int32_t kLargeWidth = 1024, kLargeHeight = 768;

bool CanSeeUntouchedPages() { return access("/proc/self/pagemap", R_OK) == 0; }

TEST_F(DrawLayerTest, SizingABlankBoardTouchesNeitherItsPlaneNorItsSnapshotNorItsTrace) {
  if (!CanSeeUntouchedPages()) GTEST_SKIP() << "no page map to ask";
  Attached(kLargeWidth, kLargeHeight);
  // The window grows, and high resolution doubles the plane.
  dm.ResizeBoard(nullptr, {0, 0, 1280, 800}, 1280, 800);
  dm.HighResolutionDrawing = 1;
  dm.SelectPageDrawData();
  ASSERT_EQ(dm.DrawWidth, 2 * kLargeWidth);
  const std::size_t plane = static_cast<std::size_t>(dm.DrawWidth) * static_cast<std::size_t>(dm.DrawHeight);
  EXPECT_TRUE(dm.CurrentDrawDataCache->PlaneUntouched());
  EXPECT_TRUE(dm.Snapshot().DrawSnapshot.IsUntouched(0, plane));
  TStrokeTrace& trace = dm.GestureFaces().Trace();
  EXPECT_TRUE(trace.IsUntouched(0, trace.size()));
  // The first stroke's press leaves the trace as it was.
  trace.Clear(dm.DrawWidth);
  EXPECT_TRUE(trace.IsUntouched(0, trace.size()));
}

// Idle moments bring in the memory the first stroke writes: the plane, the
// snapshot and the trace, in slices, without changing the drawing; a page
// shown anew is cold again.
TEST_F(DrawLayerTest, WarmingBringsInWhatAStrokeWritesAndKeepsTheDrawing) {
  if (!CanSeeUntouchedPages()) GTEST_SKIP() << "no page map to ask";
  TObj* board = Attached(kLargeWidth, kLargeHeight, 2);
  Draw(700, 500, 0xC1);
  dm.SaveFullDrawSnapshot();
  const TBytes before = Drawing();
  EXPECT_TRUE(dm.DrawingMemoryCold());
  int slices = 0;
  while (dm.WarmDrawingMemory(std::chrono::steady_clock::now())) ++slices;
  // A run of a few pages a slice when the time is up at once: each buffer
  // takes many.
  EXPECT_GT(slices, kLargeHeight / 32);
  EXPECT_FALSE(dm.DrawingMemoryCold());
  EXPECT_FALSE(dm.CurrentDrawDataCache->PlaneUntouched());
  const std::size_t plane = static_cast<std::size_t>(dm.DrawWidth) * static_cast<std::size_t>(dm.DrawHeight);
  EXPECT_FALSE(dm.Snapshot().DrawSnapshot.IsUntouched(plane - 1, 1));
  const TStrokeTrace& trace = dm.GestureFaces().Trace();
  EXPECT_FALSE(trace.IsUntouched(trace.size() - 1, 1));
  EXPECT_EQ(Drawing(), before);
  EXPECT_EQ(dm.Snapshot().DrawSnapshot[500 * kLargeWidth + 700], 0xC1);

  board->CurPage = 1;
  dm.SelectPageDrawData();
  EXPECT_TRUE(dm.DrawingMemoryCold());
  EXPECT_TRUE(dm.CurrentDrawDataCache->PlaneUntouched());
}

TEST_F(DrawLayerTest, AWholeSnapshotOfABlankPageHoldsNoOtherPagesDrawing) {
  TObj* board = Attached(kLargeWidth, kLargeHeight, 2);
  Draw(700, 500, 0xC1);
  dm.SaveFullDrawSnapshot();
  EXPECT_EQ(dm.Snapshot().DrawSnapshot[500 * kLargeWidth + 700], 0xC1);
  // The second page has never been drawn on: its snapshot is blank, and
  // restoring it brings nothing of the first page.
  board->CurPage = 1;
  dm.SelectPageDrawData();
  dm.SaveDrawSnapshot();
  dm.RestoreDrawSnapshot();
  const TBytes page = Drawing();
  EXPECT_EQ(std::count(page.begin(), page.end(), 0), static_cast<std::ptrdiff_t>(page.size()));
  // Back on the first page the snapshot is its drawing again.
  board->CurPage = 0;
  dm.SelectPageDrawData();
  dm.SaveDrawSnapshot();
  Draw(10, 10, 0xC2);
  dm.RestoreDrawSnapshot();
  EXPECT_EQ(dm.DrawBuffer[500 * kLargeWidth + 700], 0xC1);
  EXPECT_EQ(dm.DrawBuffer[10 * kLargeWidth + 10], 0);
}

TEST_F(DrawLayerTest, ALargePlaneDoubledKeepsItsDrawingOrStaysBlank) {
  for (const bool drawn : {false, true}) {
    SCOPED_TRACE(drawn);
    Attached(kLargeWidth, kLargeHeight);
    if (drawn) Draw(kLargeWidth - 1, kLargeHeight - 1, 0xFF);
    dm.HighResolutionDrawing = 1;
    dm.SelectPageDrawData();
    ASSERT_EQ(dm.DrawWidth, 2 * kLargeWidth);
    const TBytes plane = Drawing();
    const bool inked = std::count(plane.begin(), plane.end(), 0) != static_cast<std::ptrdiff_t>(plane.size());
    EXPECT_EQ(inked, drawn);
    // The doubled pixel's upper left quarter is the pixel itself.
    EXPECT_EQ(plane[(2 * kLargeHeight - 2) * 2 * kLargeWidth + 2 * kLargeWidth - 2], drawn ? 0xFF : 0);
  }
}

TEST_F(DrawLayerTest, RevertCopiesTheSnapshotBackAndKeepsIt) {
  Attached(6, 4);
  dm.SaveDrawSnapshot();
  const TBytes before = Drawing();
  Draw(2, 1, 0xC1);
  dm.RevertToDrawSnapshot();
  EXPECT_EQ(Drawing(), before);
  Draw(3, 1, 0xC2);
  dm.RevertToDrawSnapshot();
  EXPECT_EQ(Drawing(), before);
}

TEST_F(DrawLayerTest, PenToolsRestoreOtherToolsDoNot) {
  Attached(4, 4);
  using Tool = ToolButtonCode;
  for (Tool tool : {Tool::Magnifier, Tool::Scissors, Tool::Arrow, Tool::Eraser, Tool::Pen0, Tool::Pen4, Tool::PageUp}) {
    SCOPED_TRACE(CodeNumber(tool));
    Draw(0, 0, 0);
    dm.SaveFullDrawSnapshot();
    Draw(0, 0, 0xC1);
    dm.CurrentTool = tool;
    dm.RestoreSnapshotForPenTools();
    const bool penTool = tool >= Tool::Eraser && tool <= Tool::Pen4;
    EXPECT_EQ(dm.DrawBuffer[0], penTool ? 0 : 0xC1);
  }
}

TEST_F(DrawLayerTest, ClearingAnEmptyPageDoesNothing) {
  Attached(4, 4);
  dm.InvalidateSnapshot();
  EXPECT_FALSE(dm.ClearPageDrawingIfAny());
  EXPECT_EQ(dm.Snapshot().SnapshotValid, 0);
  EXPECT_TRUE(hub.Reports.empty());
  Draw(1, 1, 0xC1);
  dm.DrawingChanged = 0;
  EXPECT_TRUE(dm.ClearPageDrawingIfAny());
  EXPECT_EQ(Drawing(), TBytes(16, 0));
  EXPECT_EQ(dm.DrawingChanged, 1);
  EXPECT_EQ(dm.Snapshot().SnapshotValid, 1);
  EXPECT_EQ(dm.Snapshot().DrawSnapshot[5], 0xC1);
  EXPECT_EQ(hub.Reports.size(), 1u);
  EXPECT_EQ(dm.DirtyPieces.Bounds(), (TRect{0, 0, 4, 4}));
}

TEST_F(DrawLayerTest, SavingWritesTheDrawingOnlyWhenItChanged) {
  TObj* board = Attached(4, 1);
  dm.SaveCurrentDrawData();
  EXPECT_FALSE(board->GetPFile()->Exists("DrawData.0"));
  Draw(3, 0, 0xC1);
  dm.SaveCurrentDrawData();
  EXPECT_EQ(Stream(board, "DrawData.0"), LayerStream(4, 1, {2, 0, 0xC1}));
  EXPECT_EQ(dm.DrawingChanged, 0);
  EXPECT_EQ(dm.DrawingWritten, 1);
}

TEST_F(DrawLayerTest, ClearOnLeaveStoresAnEmptyPageAndKeepsTheSnapshot) {
  TObj* board = NewBoard(4, 1);
  PutStream(board, "DrawData.0", LayerStream(4, 1, {3, 0xC1}));
  dm.AttachBoard(board);
  dm.HighResolutionDrawing = 0;
  dm.ResizeBoard(nullptr, {0, 0, 4, 1}, 4, 1);
  dm.EraserClearMode = 3;
  Draw(0, 0, 0xC2);
  dm.SaveCurrentDrawData();
  EXPECT_TRUE(Stream(board, "DrawData.0").empty());
  EXPECT_EQ(Drawing(), TBytes(4, 0));
  dm.RestoreDrawSnapshot();
  EXPECT_EQ(dm.DrawBuffer[1], 0xC1);
}

TEST_F(DrawLayerTest, SaveAllWritesEveryChangedEntry) {
  TObj* board = Attached(4, 1, 3);
  Draw(0, 0, 0xC1);
  TTmDrawDataCache* other = dm.GetPageDrawData(2);
  other->ColourPlane()[1] = 0xC2;
  other->Dirty = true;
  dm.SaveAllDrawData();
  EXPECT_EQ(Stream(board, "DrawData.0"), LayerStream(4, 1, {0xC1, 2, 0}));
  EXPECT_EQ(Stream(board, "DrawData.2"), LayerStream(4, 1, {0, 0xC2, 1, 0}));
  EXPECT_FALSE(board->GetPFile()->Exists("DrawData.1"));
}

TEST_F(DrawLayerTest, FreeingWritesBackUnlessDiscarded) {
  TObj* board = Attached(4, 1, 2);
  Draw(0, 0, 0xC1);
  dm.FreeDrawDataCaches(true);
  EXPECT_FALSE(board->GetPFile()->Exists("DrawData.0"));
  EXPECT_EQ(dm.DrawBuffer, nullptr);
  EXPECT_EQ(dm.CurrentDrawDataCache, nullptr);
  EXPECT_TRUE(dm.DrawDataCaches.empty());

  dm.SelectPageDrawData();
  Draw(0, 0, 0xC2);
  // The board already shows the next page when the cache goes: the drawing
  // is still the current entry's and is kept.
  board->CurPage = 1;
  dm.FreeDrawDataCaches(false);
  EXPECT_EQ(Stream(board, "DrawData.0"), LayerStream(4, 1, {0xC2, 2, 0}));
  EXPECT_EQ(dm.DrawingChanged, 0);
  EXPECT_EQ(dm.DrawingWritten, 1);
}

TEST_F(DrawLayerTest, SelectingAnotherPageKeepsAnUnsavedDrawing) {
  TObj* board = Attached(4, 1, 14);
  Draw(0, 0, 0xC1);
  board->CurPage = 1;
  dm.SelectPageDrawData();  // without writing page 0 back first
  EXPECT_EQ(dm.DrawingChanged, 0);
  for (int page = 2; page < 14; ++page) dm.GetPageDrawData(page);  // page 0 leaves the cache
  EXPECT_EQ(Stream(board, "DrawData.0"), LayerStream(4, 1, {0xC1, 2, 0}));
}

TEST_F(DrawLayerTest, ClearAllLeavesCleanEmptyPlanes) {
  Attached(4, 1, 2);
  Draw(0, 0, 0xC1);
  TTmDrawDataCache* other = dm.GetPageDrawData(1);
  other->ColourPlane()[2] = 0xC2;
  other->Dirty = true;
  dm.ClearAllDrawDataCaches();
  EXPECT_EQ(Drawing(), TBytes(4, 0));
  EXPECT_FALSE(other->Dirty);
  EXPECT_EQ(other->ColourPlane()[2], 0);
}

}  // namespace
