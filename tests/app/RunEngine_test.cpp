// The running board's clock statements, page turns, deferred deletions,
// @Draw and offline stepping, and what pointer and keys do to parts beyond
// plain clicks and drags: page codes, cursors, the turn snap, drops on
// tables and the keys a table takes first.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "app/MainFormRunLoopHost.h"
#include "app/RunFixture.h"
#include "app/KeyRouting.h"
#include "app/PointerRouting.h"
#include "app/WindowPicture.h"
#include "board/SoftKeyboardKeys.h"
#include "core/CursorIds.h"
#include "model/ChangeCode.h"
#include "model/ObjPageState.h"
#include "model/ObjRef.h"
#include "parts/table/TableObjData.h"
#include "platform/VirtualKeys.h"
#include "script/PrintF.h"
#include "script/run/SimMain.h"

namespace {

constexpr int kKeyDownCause = 20;

class RunEngine : public RunInput {
 protected:
  // The run starts again, so that its clock lists take the board's entries.
  void Restart() {
    sim.StopRun(true, true);
    sim.StartRun(board);
  }
  void AddStatement(TObj* handler, TChangeCode code) {
    if (handler->Code.empty()) handler->Code.assign(4, 0);
    board->EventTable.push_back(TEventEntry{CodeNumber(code), handler, 0});
  }
  int Runs(TChangeCode code) const {
    return static_cast<int>(std::count(program.Causes.begin(), program.Causes.end(), CodeNumber(code)));
  }
  TObj* Table(const std::string& name, const std::vector<std::string>& cells) {
    TObj* table = new TObj(board, name, kKindTable, 0);
    table->Width = 100, table->Height = 100;
    TTableObjData& data = *table->GetTypeData<TTableObjData>();
    data.SetTableSize(1, static_cast<std::int32_t>(cells.size()), false);
    data.Cells = cells;
    return table;
  }

  TPrintF print;
};

TEST_F(RunEngine, WallClockStatementsRunAtTheFirstLookAndOnEachChangeAcrossMidnight) {
  AddStatement(board, TChangeCode::NowTime);
  AddStatement(board, TChangeCode::NowDate);
  clock.Set(86400000 - 60);  // 23:59:59.940
  Restart();
  struct TCase {
    int advanceMs;
    int times, dates;
  };
  // The first look runs both; midnight changes both; the same second
  // changes nothing; the next second only the time.
  const TCase cases[] = {{10, 1, 1}, {100, 1, 1}, {100, 0, 0}, {1000, 1, 0}};
  for (const TCase& c : cases) {
    program.Causes.clear();
    clock.Advance(c.advanceMs);
    sim.SimMainLoopTimerTimer();
    EXPECT_EQ(Runs(TChangeCode::NowTime), c.times) << "at " << clock.Now();
    EXPECT_EQ(Runs(TChangeCode::NowDate), c.dates) << "at " << clock.Now();
  }
}

TEST_F(RunEngine, OfflineSteppingRunsTheStepsOfItsTimeAndPutsTheRunBack) {
  AddStatement(board, TChangeCode::SimTime);
  Restart();
  board->InsertPage(1, "", -1);
  sim.StepCount = 42;
  sim.RunSpeed = 300;
  sim.RunPaused = true;
  sim.MovingParts = {TObjRef(part)};
  program.Causes.clear();

  sim.BeginOffline(part, 0);
  EXPECT_EQ(sim.RunRoot, board);
  sim.AdvanceOffline(95);
  EXPECT_EQ(sim.StepCount, 9u);
  EXPECT_EQ(Runs(TChangeCode::SimTime), 9);
  // The main loop's tick stands still meanwhile.
  clock.Advance(1000);
  sim.SimMainLoopTimerTimer();
  EXPECT_EQ(sim.StepCount, 9u);

  sim.EndOffline();
  EXPECT_FALSE(sim.OfflineStepping);
  EXPECT_EQ(sim.RunRoot, board);
  EXPECT_EQ(sim.StepCount, 42u);
  EXPECT_EQ(sim.RunSpeed, 300);
  EXPECT_TRUE(sim.RunPaused);
  EXPECT_TRUE(RunInProgress());
  ASSERT_EQ(sim.MovingParts.size(), 1u);
  EXPECT_EQ(sim.MovingParts[0].Get(), part);
  sim.EndOffline();
  EXPECT_EQ(sim.StepCount, 42u);
}

// An exported board steps by its own clock statements, not by the entries
// of the board that runs; the running board's come back with it.
TEST_F(RunEngine, OfflineSteppingRunsTheExportedBoardsClockStatements) {
  AddStatement(board, TChangeCode::SimTime);
  Restart();
  TObj exported(nullptr, "Exported", kKindImage, -1);
  exported.Width = 200, exported.Height = 100;
  TObj* handler = new TObj(&exported, "handler", kKindText, 0);
  handler->Code.assign(4, 0);
  // Its first entry is no clock statement: the running board's list would
  // name it.
  for (TChangeCode code : {TChangeCode::NowDate, TChangeCode::SimTime, TChangeCode::SimTime})
    exported.EventTable.push_back(TEventEntry{CodeNumber(code), handler, 0});
  program.Causes.clear();

  sim.BeginOffline(&exported, 0);
  sim.AdvanceOffline(50);
  EXPECT_EQ(Runs(TChangeCode::SimTime), 10);
  sim.EndOffline();

  program.Causes.clear();
  clock.Advance(10);
  sim.SimMainLoopTimerTimer();
  clock.Advance(10);
  sim.SimMainLoopTimerTimer();
  EXPECT_GE(Runs(TChangeCode::SimTime), 1);
  EXPECT_EQ(Runs(TChangeCode::NowDate), 0);
  EXPECT_EQ(sim.SimTimeEntries, (std::vector<std::int32_t>{0}));
}

// The export drew into the stored page drawing: at its end the page on
// screen is drawn again and no decoded plane of the export is kept.
TEST_F(AppTest, TheEndOfAnExportRedrawsTheShownPage) {
  TObj* board = Board(64, 32);
  dm.FrontImage = std::make_unique<TImg>(TRect{0, 0, 64, 32});
  TMainFormRunLoopHost host;
  SetRunLoopHost(&host);
  sim.BeginOffline(board, 0);
  dm.PageDecode().Plane.assign(64 * 34, 7);
  dm.PageDecode().Board = board;
  dm.PageDecode().Page = 0;
  dm.DirtyRectValid = 0;
  sim.EndOffline();
  SetRunLoopHost(nullptr);
  EXPECT_TRUE(dm.DirtyRectValid);
  EXPECT_EQ(dm.DirtyPieces.Bounds(), dm.FrontImage->Bounds);
  EXPECT_TRUE(dm.PageDecode().Plane.empty());
}

TEST_F(RunEngine, ChildrenUpTo31PixelsApartTurnAtOnceFartherOnesAnimate) {
  struct TCase {
    double apart;
    bool animated;
  };
  const TCase cases[] = {{31, false}, {-31, false}, {32, true}, {-32, true}};
  for (const TCase& c : cases) {
    TObj* holder = new TObj(board, "holder", kKindControl, 0);
    holder->Width = 200, holder->Height = 100;
    TObj* child = new TObj(holder, "child", kKindText, 0);
    holder->InsertPage(1, "", -1);
    StateOnParentPage(child, 1).X = StateOnParentPage(child, 0).X + c.apart;
    sim.StepPartPage(holder, 1, nullptr);
    EXPECT_EQ(holder->PageMoveRunning != 0, c.animated) << c.apart;
    EXPECT_DOUBLE_EQ(holder->PagePos, c.animated ? 0 : 1) << c.apart;
  }
}

TEST_F(RunEngine, ABoardPageTurnCarriesTheSelectedPartToTheNewPage) {
  board->InsertPage(1, "", -1);
  TObj* holder = new TObj(board, "holder", kKindControl, 0);
  holder->InsertPage(1, "", -1);
  host.Carried.clear();
  holder->SetPagePositionFrom(nullptr, -1, 1);
  EXPECT_TRUE(host.Carried.empty()) << "only the board's own turns carry";
  board->SetPagePositionFrom(nullptr, -1, 1);
  EXPECT_EQ(host.Carried, (std::vector<std::pair<TObj*, int>>{{board, 0}}));
}

TEST_F(RunEngine, APartQueuedForDeletionTwiceIsDeletedOnce) {
  TObjRef ref = part;
  // A step is running: the part stays until the main loop's turn.
  sim.InMainLoop = true;
  part->DeleteFromPage(-1, nullptr);
  ASSERT_TRUE(ref);
  part->DeleteFromPage(-1, nullptr);
  sim.InMainLoop = false;
  EXPECT_EQ(sim.DeferredPartOps.size(), 1u);
  EXPECT_TRUE(sim.IsQueuedForDeletion(part));
  sim.ProcessDeferredPartOps();
  EXPECT_FALSE(ref);
  EXPECT_TRUE(sim.DeferredPartOps.empty());
  EXPECT_TRUE(std::find(board->Children.begin(), board->Children.end(), ref.Get()) == board->Children.end());
  part = nullptr;
}

TEST_F(RunEngine, TheEleventhPartDrawnInOneStepIsRefused) {
  std::vector<TObj*> drawn;
  for (int i = 0; i < 11; ++i) drawn.push_back(new TObj(board, "d" + std::to_string(i), kKindText, 0));
  for (TObj* p : drawn) sim.QueueDraw(p, 0, 0, 255, p);
  // A part drawn again in the same step only moves its drawing.
  sim.QueueDraw(drawn[0], 5, 6, 128, drawn[0]);
  ASSERT_EQ(sim.DrawQueueCount, sim.kDrawSlots);
  EXPECT_DOUBLE_EQ(sim.DrawQueue[0].X, 5);
  EXPECT_EQ(sim.DrawQueue[0].Strength, 128);
  ASSERT_EQ(print.Queue.size(), 1u);
  EXPECT_EQ(print.Queue[0], drawn[10]->GetPath() + " >> @Draw()関数は同時に10までしか描画出来ません。");
}

TEST(RunDrawBlend, StrengthsWeighThePictureAndNeverSpillIntoTheColour) {
  struct TCase {
    std::uint8_t layer;
    std::int32_t strength;
    std::uint8_t result;
  };
  // Opaque red over an empty pixel and over opaque blue (alpha level 3,
  // blue 3). Strengths above 255 weigh as 255.
  const TCase cases[] = {{0x00, 1, 0x03},    {0x00, 128, 0x83}, {0x00, 255, 0xC3}, {0x00, 1000, 0xC3},
                         {0xF0, 1, 0xF0},    {0xF0, 128, 0xD2}, {0xF0, 255, 0xC3}, {0xF0, 1000, 0xC3},
                         {0xF0, 0, 0xF0},    {0xF0, -5, 0xF0}};
  for (const TCase& c : cases)
    EXPECT_EQ(BlendLayerPixel(c.layer, 0xFFFF0000u, c.strength), c.result)
        << std::hex << int(c.layer) << std::dec << " at " << c.strength;
}

TEST_F(RunEngine, JumpPageCodesTurnTheParent) {
  TObj* holder = new TObj(board, "holder", kKindControl, 0);
  holder->Width = 200, holder->Height = 100;
  TObj* button = new TObj(holder, "button", kKindText, 0);
  holder->InsertPage(1, "", -1);
  holder->InsertPage(2, "", -1);
  button->MouseModes = 0x10;  // click: the parent goes to the jump page
  struct TCase {
    double from;
    int code;
    double to;
  };
  const TCase cases[] = {{0, 2, 2},   {2, -1, 0},  {0, -2, 2},   {2, -3, 2},  {1, -3, 2},   {0, -4, 0},
                         {1, -4, 0},  {1, -5, 2},  {2, -5, 0},   {0, -6, 2},  {1.5, -6, 1}, {1, -7, 1},
                         {1, -100, 1}};
  for (const TCase& c : cases) {
    holder->SetPagePositionFrom(nullptr, -1, c.from);
    button->JumpPage = static_cast<std::int16_t>(c.code);
    sim.ClickPart(button, -1, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(holder->PagePos, c.to) << "from " << c.from << " code " << c.code;
  }
}

TEST_F(RunEngine, HoldingAPartOfMouseModeTwoShowsItsNextPageUntilTheRelease) {
  part->InsertPage(1, "", -1);
  part->MouseModes = 2;
  part->MouseFlags = 0;
  Press(part, PixelX(0), PixelY(0));
  EXPECT_DOUBLE_EQ(part->PagePos, 1);
  clock.Advance(2000);
  Release(part, PixelX(0), PixelY(0));
  EXPECT_DOUBLE_EQ(part->PagePos, 0);
}

TEST_F(RunEngine, TheCursorFollowsWhatThePartUnderThePointerDoes) {
  board->MouseFlags = 0;  // the board itself is not dragged
  TObj* table = Table("table", {"1"});
  struct TCase {
    TObj* hovered;
    std::uint8_t modes;
    std::uint8_t flags;
    THitZone zone;
    int cursor;
  };
  const TCase cases[] = {
      {part, 0x50, 0, THitZone::Body, CURLINKDRAG},  {part, 0xA0, 0, THitZone::Body, CURLINKDRAG},
      {part, 0x70, 0, THitZone::Body, CURLINKON},    {part, 0xF0, 0, THitZone::Body, CURLINKON},
      {part, 0x01, 0, THitZone::Body, CURPTOFF},     {part, 0x00, 1, THitZone::Body, CURDROFF},
      {part, 0x00, 3, THitZone::Right, TGridHost::kSizeCursor},
      {part, 0x00, 0, THitZone::Body, kCursorDefault}, {table, 0x01, 1, THitZone::Body, CURDROFF},
      {table, 0x00, 0, THitZone::TableCell, CURPTOFF}};
  int x = 0;
  for (const TCase& c : cases) {
    c.hovered->MouseModes = c.modes;
    c.hovered->MouseFlags = c.flags;
    host.Cursor = -1;
    sim.PointerMoved(++x, 0, c.hovered, board, c.zone, 1, 1, nullptr);
    EXPECT_EQ(host.Cursor, c.cursor) << c.hovered->Name << " modes " << int(c.modes) << " drag " << int(c.flags);
  }
}

TEST_F(RunEngine, TurningSnapsToFifteenDegreesOnlyOnceThePointerIsMoreThan24PixelsNearerOrFarther) {
  part->Width = 80;
  part->Height = 20;
  part->MouseFlags = 2;  // turn by the handles
  struct TCase {
    double distance;
    double degrees;
  };
  // Pressed 40 pixels right of the centre, the pointer goes round by 20°.
  const TCase cases[] = {{40, 20}, {63, 20}, {17, 20}, {66, 15}, {14, 15}};
  for (const TCase& c : cases) {
    part->SetAngle(0);
    Press(part, PixelX(40), PixelY(0), THitZone::Right);
    const double a = 20 * std::numbers::pi / 180;
    sim.PointerDrag(PixelX(39), PixelY(0), nullptr);
    sim.PointerDrag(PixelX(c.distance * std::cos(a)), PixelY(c.distance * std::sin(a)), nullptr);
    EXPECT_NEAR(std::fabs(part->Angle) * 180 / std::numbers::pi, c.degrees, 1) << c.distance << " px";
    Release(part, PixelX(c.distance * std::cos(a)), PixelY(c.distance * std::sin(a)));
  }
}

TEST_F(RunEngine, APartDroppedOnATableSpringsBackUnlessTheTableIsTransparent) {
  part->Text = "7";
  part->MouseFlags = 1;
  TObj* table = Table("table", {""});
  host.DropTarget = table;
  host.DropFromX = 50;
  for (const auto& [alpha, x] : {std::pair{255, 0.0}, std::pair{0, 100.0}}) {
    table->Alpha = alpha;
    part->SetX(0);
    Press(part, PixelX(0), PixelY(0));
    sim.PointerDrag(PixelX(100), PixelY(0), nullptr);
    sim.PointerUp(PixelX(100), PixelY(0), part, board, true, 0, nullptr);
    EXPECT_DOUBLE_EQ(part->X, x) << "alpha " << alpha;
  }
}

TEST_F(RunEngine, ATableUnderThePointerTakesTheKeyFirst) {
  TObj* table = Table("table", {"5"});
  TTableObjData& data = *table->GetTypeData<TTableObjData>();
  data.SelectCell(0, 0);
  data.InputItem = 0;
  board->Code.assign(4, 0);
  board->EventTable.push_back(TEventEntry{kKeyDownCause, board, 0});
  sim.PointerMoved(PixelX(0), PixelY(0), table, board, THitZone::Body, 1, 1, nullptr);
  int key = kVkUp;
  sim.KeyDown(board, key, kShiftKey);
  EXPECT_EQ(key, 0);
  EXPECT_EQ(data.GetCellText(0, 0), "6");
  EXPECT_TRUE(program.KeyDown.empty());
  // Away from the table the board's key statement hears it.
  sim.PointerMoved(PixelX(150), PixelY(100), nullptr, board, THitZone::None, 1, 1, nullptr);
  key = 'A';
  sim.KeyDown(board, key, 0);
  EXPECT_EQ(program.KeyDown, (std::vector<std::string>{"A", "-1"}));
  EXPECT_EQ(data.GetCellText(0, 0), "6");
}

// The keyboard typing into a table closes on a key of the real keyboard and
// on a press off the tables that take typing; another table starts afresh.
TEST_F(RunEngine, TheOnScreenKeyboardClosesOnAKeyAndOnAPressOffItsTable) {
  using TMode = TTmExeDM::TSoftKeyboardMode;
  TObj* table = Table("table", {"1", "2"});
  TObj* other = Table("other", {""});
  other->SetX(150);
  for (TObj* t : {table, other}) {
    TTableObjData& data = *t->GetTypeData<TTableObjData>();
    data.DispItems.resize(1);
    data.DispItems[0].inputenablemode = 1;
  }
  TTableObjData& data = *table->GetTypeData<TTableObjData>();
  main.SetEditorMode(false);
  main.SetPlayOnly(true);
  main.FormResize();
  main.ProcessPending();
  const auto press = [&](double bx, double by) {
    const TViewPoint at = main.Viewport().BoardToClient(bx, by);
    const int x = static_cast<int>(std::lround(at.x)), y = static_cast<int>(std::lround(at.y));
    main.Pointer().FormMouseDown(TPointerSender::Window, TMouseButton::Left, 0, x, y);
    const TMode mode = dm.SoftKeyboard().Mode;
    main.Pointer().FormMouseUp(TPointerSender::Window, TMouseButton::Left, 0, x, y);
    return mode;
  };

  data.SelectCell(0, 1);
  dm.DrawSoftKeyboard(table, -2);
  EXPECT_EQ(dm.SoftKeyboard().Mode, TMode::Kana);
  EXPECT_EQ(data.SelCol, 1);  // the cell being typed into stays selected
  EXPECT_EQ(press(0, 0), TMode::Kana);
  dm.DrawSoftKeyboard(other, -2);
  EXPECT_EQ(dm.SoftKeyboard().Mode, TMode::NumericPad);
  EXPECT_EQ(dm.SoftKeyboard().Part.Get(), other);
  EXPECT_EQ(data.SelCol, -1);
  EXPECT_EQ(press(-180, -130), TMode::Closed);
  EXPECT_EQ(dm.SoftKeyboard().Part.Get(), nullptr);

  dm.DrawSoftKeyboard(table, -1);
  char32_t character = U'a';
  main.Keys().FormKeyPress(character);
  EXPECT_EQ(dm.SoftKeyboard().Mode, TMode::Closed);
}

// Taps on the keyboard drawn beside a table type into its selected cell:
// the window shows the keyboard, and presses on it stay with it.
TEST_F(RunEngine, TheOnScreenKeyboardTypesIntoTheSelectedCellThroughThePointer) {
  using TMode = TTmExeDM::TSoftKeyboardMode;
  TObj* table = Table("table", {"12", "34"});
  TTableObjData& data = *table->GetTypeData<TTableObjData>();
  data.DispItems.resize(1);
  data.DispItems[0].inputenablemode = 1;
  main.SetEditorMode(false);
  main.SetPlayOnly(true);
  main.FormResize();
  main.ProcessPending();
  data.SelectCell(1, 0);
  dm.DrawSoftKeyboard(table, -1);
  ASSERT_EQ(dm.SoftKeyboard().Mode, TMode::NumericPad);
  ASSERT_TRUE(dm.SoftKeyboard().Image);
  const TRect keys = dm.SoftKeyboard().Image->Bounds;
  EXPECT_EQ(dm.SoftKeyboard().Rect, keys);
  // Beside the table, not over it.
  const TRect tableRect = main.Viewport().ImageToClient(
      table->CalcBounds(board, main.Viewport().BoardScaleX, main.Viewport().BoardScaleY, nullptr));
  EXPECT_TRUE(IntersectRects(keys, tableRect).IsEmpty());

  const TSoftKeyboardLayout& pad = NumericPadLayout();
  const auto tap = [&](std::string_view typed) {
    int key = 0;
    while (key < pad.KeyCount() && pad.Typed[key] != typed) ++key;
    const int x = keys.left + (2 * (key % pad.Columns) + 1) * keys.Width() / (2 * pad.Columns);
    const int y = keys.top + (2 * (key / pad.Columns) + 1) * keys.Height() / (2 * pad.Rows);
    main.Pointer().FormMouseDown(TPointerSender::Window, TMouseButton::Left, 0, x, y);
    main.Pointer().FormMouseUp(TPointerSender::Window, TMouseButton::Left, 0, x, y);
  };
  for (const char* key : {"-", "1", "-", "5"}) tap(key);
  EXPECT_EQ(data.GetCellText(0, 1), "-1.5");
  EXPECT_EQ(data.GetCellText(0, 0), "12");
  EXPECT_EQ(dm.SoftKeyboard().Mode, TMode::NumericPad);
  tap("≪");
  EXPECT_EQ(data.GetCellText(0, 1), "-1.");

  // The window's picture holds the keyboard: the grey between the keys.
  main.ProcessPending();
  ASSERT_TRUE(main.Picture().ScreenImage());
  EXPECT_EQ(GetImagePixel(*main.Picture().ScreenImage(), keys.left, keys.top), 0xFF808080u);
  dm.CloseSoftKeyboard();
  EXPECT_FALSE(dm.SoftKeyboard().Image);
  main.ProcessPending();
  EXPECT_NE(GetImagePixel(*main.Picture().ScreenImage(), keys.left, keys.top), 0xFF808080u);
}

// A keyboard opened anew shows every key as a white square on the grey, on
// the board as in its picture; the labels are black ink inside the squares.
TEST_F(RunEngine, EveryKeyOfANewlyOpenedKeyboardIsAWhiteSquare) {
  TObj* table = Table("table", {"1", "2"});
  main.SetEditorMode(false);
  main.FormResize();
  main.ProcessPending();
  for (const int code : {-1, -2}) {
    SCOPED_TRACE(code);
    dm.CloseSoftKeyboard();
    table->GetTypeData<TTableObjData>()->SelectCell(0, 0);
    dm.DrawSoftKeyboard(table, code);
    ASSERT_TRUE(dm.SoftKeyboard().Image);
    const TImg& image = *dm.SoftKeyboard().Image;
    const TSoftKeyboardLayout& layout = code == -1 ? NumericPadLayout() : KanaLayout();
    const double s = static_cast<double>(image.Width) / layout.Columns;
    main.ProcessPending();
    ASSERT_TRUE(main.Picture().ScreenImage());
    const TImg& screen = *main.Picture().ScreenImage();
    for (int key = 0; key < layout.KeyCount(); ++key) {
      // Just inside the key's top left corner, clear of its label.
      const int x = static_cast<int>((key % layout.Columns) * s + 0.1 * s);
      const int y = static_cast<int>((key / layout.Columns) * s + 0.1 * s);
      EXPECT_EQ(image.Pixels[std::int64_t{y} * image.Width + x], 0xFFFFFFFFu) << "key " << key;
      EXPECT_EQ(GetImagePixel(screen, image.Bounds.left + x, image.Bounds.top + y), 0xFFFFFFFFu) << "key " << key;
    }
    EXPECT_EQ(image.Pixels[0], 0xFF808080u);
  }
}

TEST_F(RunEngine, AKeyboardWiderThanTheBoardIsScaledDownToItsWidth) {
  TObj* table = Table("table", {"1"});
  main.SetEditorMode(false);
  main.FormResize();
  main.ProcessPending();
  // Tool buttons of 100 pixels side by side: kana keys of 120, 1320 in all.
  dm.ToolBar().ButtonRects[0] = {0, 0, 100, 100};
  dm.ToolBar().ButtonRects[1] = {100, 0, 200, 100};
  dm.DrawSoftKeyboard(table, -2);
  ASSERT_TRUE(dm.SoftKeyboard().Image);
  ASSERT_TRUE(dm.FrontImage);
  const int width = dm.FrontImage->Width;
  ASSERT_LT(width, 1320);
  EXPECT_EQ(dm.SoftKeyboard().Image->Width, width);
  EXPECT_EQ(dm.SoftKeyboard().Image->Height, width * 600 / 1320);
  EXPECT_GE(dm.SoftKeyboard().Image->Bounds.left, 0);
  EXPECT_LE(dm.SoftKeyboard().Image->Bounds.right, width);
}

}  // namespace
