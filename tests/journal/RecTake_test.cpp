// The record button's takes on a fake record clock: when a take begins and
// ends, what it copies, how the takes are placed on the board and where the
// record file goes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Img.h"
#include "journal/CommToBLink.h"
#include "journal/JournalWords.h"
#include "journal/RecObjData.h"
#include "journal/RecTakeHost.h"
#include "journal/RecTakeNames.h"
#include "journal/StepHost.h"
#include "model/Connector.h"
#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "model/ObjPageState.h"
#include "model/PartTreeHosts.h"
#include "model/ValData.h"
#include "parts/ImageObjData.h"
#include "platform/ClockSource.h"
#include "script/Prog.h"
#include "storage/FileM.h"
#include "support/CalendarDate.h"
#include "support/TempDir.h"
#include "support/NeutralJournalHost.h"
#include "support/TestRunState.h"

namespace fs = std::filesystem;

namespace {

using S = TRecObjData::TRecState;

// The main window as the takes see it: its clock, its held buttons, its
// settings and the finishing panel, which answers Choice.
class TFakeTakeHost : public TNeutralRecTakeHost {
 public:
  TFakeTakeHost() { SetRecTakeHost(this); }
  ~TFakeTakeHost() override { SetRecTakeHost(nullptr); }
  int RecordClock() const override { return Clock; }
  void SetRecordClock(int steps) override { Clock = steps; }
  void StopRecording() override { ++Stops; }
  bool PointerButtonHeld() const override { return Held; }
  bool FinishPanelWanted() const override { return Panel; }
  int RunFinishPanel(const std::string& title, TTakeFinishChecks&) override {
    Titles.push_back(title);
    return Choice;
  }
  std::string RecordFolder() const override { return Folder; }
  std::string BoardFilePath() const override { return BoardPath; }
  void OpenSaved(const std::string& path) override { Opened.push_back(path); }
  bool ExportTakeAsGif(TObj& record, const std::string& path) override {
    Exported.push_back(path);
    ExportedPages = record.PageCount();
    return true;
  }
  bool ExportTakeAsMovie(TObj& record, const std::string& path) override {
    ExportedView = CommToBLinkF && CommToBLinkF->ExportUseBoardRecordView;
    return ExportTakeAsGif(record, path);
  }

  int Clock = -1;
  int Stops = 0;
  bool Held = false;
  bool Panel = false;
  int Choice = -1;
  std::string Folder = ".";
  std::string BoardPath;
  std::vector<std::string> Titles;
  std::vector<std::string> Opened;
  std::vector<std::string> Exported;
  int ExportedPages = 0;
  bool ExportedView = false;
};

// The board in the one file under the folder, at any depth; null when the
// folder holds another number of files or the file does not open.
std::unique_ptr<TObj> OnlySavedBoard(const std::string& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(entry.path());
  return files.size() == 1 ? TObj::OpenBoard(files[0].string()) : nullptr;
}

class TakeFixture : public testing::Test {
 public:
  TakeFixture() {
    SetChangeHub(&hub);
    engine.Root = board.get();
    shown.Shown = board.get();
    board->Width = 800;
    board->Height = 600;
    host.Folder = records.Path;
    a = new TObj(board.get(), "a", kKindControl, 0);
    b = new TObj(board.get(), "b", kKindControl, 0);
  }
  ~TakeFixture() override { SetChangeHub(nullptr); }

  // The record button's first press.
  void Start() {
    host.Clock = 0;
    hub.StartRecordSession();
  }
  // n engine steps: the clock and the journals' steps move on together.
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) {
      ++steps.Step;
      hub.Tick();
    }
  }
  // What the pointer does to a part: the value changes, then the report.
  static void MoveX(TObj* part, double x, TObj* source = nullptr) {
    const double old = part->X;
    part->X = x;
    part->NotifyXChange(source, old);
  }
  // A text changed: a structural change.
  void Structural() { hub.NotifyTextChange(a, TChangeCode::Text, "new", nullptr, -1, "old"); }
  // a moved, the take ended by a structural change, then b moved.
  void TwoTakes() {
    Ticks(1);
    MoveX(a, 40);
    Ticks(20);
    Structural();
    Ticks(1);
    MoveX(b, 70);
    Ticks(20);
  }
  TRecObjData* Take(std::size_t i) const { return hub.Takes.at(i)->GetTypeData<TRecObjData>(); }
  // The board record's page of take i.
  TObj* Record() const { return hub.BoardRecord; }

  TFileM files{64};
  TTempDir records;
  TRecordingRunEngine engine;
  TRecordingBoardHost shown;
  TStepHost steps;
  TFakeTakeHost host;
  TCommToBLinkF hub;
  TProgF prog;
  std::unique_ptr<TObj> board = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  TObj* a;
  TObj* b;
};

// A picture whose visible pixels all have one colour, in a shape the seed
// gives: such pictures pass the compact image form of a saved record unchanged.
TImg Pattern(int w, int h, std::uint32_t colour, int seed) {
  TImg img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.Pixels[y * w + x] = (x * 5 + y * 3 + seed) % 3 == 0 ? colour : 0;
  return img;
}

// What an image part's frame shows; fully transparent pixels count as 0.
std::vector<std::uint32_t> Shows(TObj& part, int frame) {
  auto* data = part.GetTypeData<TImageObjData>();
  const std::unique_ptr<TImg> picture = data ? data->FramePicture(frame) : nullptr;
  if (!picture || !picture->HasPixels()) return {};
  std::vector<std::uint32_t> pixels;
  for (std::int64_t i = 0; i < std::int64_t{picture->Width} * picture->Height; ++i)
    pixels.push_back(picture->Pixels[i] >> 24 == 0 ? 0 : picture->Pixels[i]);
  return pixels;
}

std::vector<std::uint32_t> PixelsOf(const TImg& img) {
  std::vector<std::uint32_t> pixels;
  for (std::int64_t i = 0; i < std::int64_t{img.Width} * img.Height; ++i)
    pixels.push_back(img.Pixels[i] >> 24 == 0 ? 0 : img.Pixels[i]);
  return pixels;
}

}  // namespace

TEST_F(TakeFixture, FirstTakeWaitsForTheFirstLocalChangeLaterTakesRecordAtOnce) {
  const std::uint64_t edits = hub.LocalEdits;
  Start();
  ASSERT_NE(Record(), nullptr);
  EXPECT_TRUE(hub.TakePart == nullptr);
  Ticks(1);  // the first take opens
  EXPECT_EQ(hub.LocalEdits, edits);  // copying the board into the take is no edit of it
  ASSERT_EQ(hub.Takes.size(), 1u);
  EXPECT_TRUE(hub.IsRecordButtonWaiting());
  Ticks(40);
  // A playing record part's change is no user action.
  TObj* player = new TObj(board.get(), "player", kKindRecord, 0);
  MoveX(a, 10, player);
  EXPECT_TRUE(hub.IsRecordButtonWaiting());
  EXPECT_EQ(host.Clock, 41);
  MoveX(a, 20);
  EXPECT_FALSE(hub.IsRecordButtonWaiting());
  EXPECT_EQ(host.Clock, 0);  // the take's time counts from the first action
  EXPECT_EQ(Take(0)->State, S::Recording);
  EXPECT_FALSE(Take(0)->Journal.empty());
  Ticks(30);
  Structural();  // the take ends
  EXPECT_TRUE(hub.TakePending);
  EXPECT_EQ(Take(0)->State, S::Recorded);
  EXPECT_EQ(Record()->GetPageTime(0), 300);  // 30 steps from the first action
  Ticks(1);
  ASSERT_EQ(hub.Takes.size(), 2u);
  EXPECT_TRUE(hub.TakeRecording);
  EXPECT_EQ(Take(1)->State, S::Recording);
  EXPECT_TRUE(Take(1)->Capturing);
  // Its text's header names when it began.
  MoveX(b, 9);
  Ticks(2);
  Structural();
  const std::string year = "// 記録作成 " + std::to_string(LocalDateTime().tm_year + 1900) + "/";
  EXPECT_NE(Take(1)->Script.find(year), std::string::npos) << Take(1)->Script;
  EXPECT_EQ(Record()->PageCount(), 2);
  EXPECT_EQ(Record()->CurPage, 1);
}

// A take keeps a page turn of the board as what its parts do between the
// two pages: each attribute the turn moved, part by part.
TEST_F(TakeFixture, ATakeRecordsWhatThePartsDoWhileTheBoardTurnsItsPage) {
  board->InsertPage(1, "", -1);
  StateOnParentPage(a, 0).X = 0;
  TObjPageState& next = StateOnParentPage(a, 1);
  next.X = 100, next.Angle = 90;
  StateOnParentPage(b, 1);
  Start();
  Ticks(1);
  MoveX(b, 5);  // the take records from here
  TRecObjData& take = *Take(0);
  ASSERT_TRUE(take.Capturing);
  const std::size_t before = take.Journal.size();
  board->SetPagePosition(0.5);
  ASSERT_NE(a->X, 0);
  std::vector<std::pair<TObj*, int>> recorded;
  for (std::size_t i = before; i + 2 < take.Journal.size(); i += 3)
    if (take.Journal[i] != kWaitReference)
      recorded.emplace_back(take.ResolvePartRef(take.Journal[i]),
                            CodeOfWord(static_cast<std::uint32_t>(take.Journal[i + 1])));
  // b was moved off its page's state before the turn.
  const std::vector<std::pair<TObj*, int>> expected = {
      {a, CodeNumber(TChangeCode::X)}, {a, CodeNumber(TChangeCode::Angle)}, {b, CodeNumber(TChangeCode::X)}};
  EXPECT_EQ(recorded, expected);
  // On a whole page the board's turn leaves nothing to record.
  const std::size_t whole = take.Journal.size();
  board->SetPagePosition(1);
  for (std::size_t i = whole; i + 2 < take.Journal.size(); i += 3)
    EXPECT_NE(take.ResolvePartRef(take.Journal[i]), a);
}

TEST_F(TakeFixture, StructuralChangesEndTheTake) {
  struct TCase {
    const char* Name;
    std::function<void(TakeFixture&)> Change;
    bool Ends;
  };
  const std::vector<TCase> cases = {
      {"text", [](TakeFixture& f) { f.hub.NotifyTextChange(f.a, TChangeCode::Text, "x", nullptr, -1, ""); }, true},
      {"stacking order",
       [](TakeFixture& f) { f.hub.NotifyTextChange(f.a, TChangeCode::PosZToNet, "x", nullptr, -1, ""); }, false},
      {"picture", [](TakeFixture& f) { f.hub.NotifyPartImageChange(f.a, nullptr, 0, nullptr, nullptr); }, true},
      {"part created",
       [](TakeFixture& f) {
         auto* part = new TObj(f.board.get(), "new", kKindControl, 0);
         f.hub.NotifyPartReplace(nullptr, part, -1, nullptr);
       },
       true},
      {"part deleted",
       [](TakeFixture& f) { (new TObj(f.board.get(), "gone", kKindControl, 0))->DeleteFromPage(-1, nullptr); }, true},
      {"a move", [](TakeFixture& f) { MoveX(f.a, f.a->X + 1); }, false},
      {"a playing part's text",
       [](TakeFixture& f) {
         TObj* player = f.board->FindChild("player");
         f.hub.NotifyTextChange(f.a, TChangeCode::Text, "x", player, -1, "");
       },
       false},
      // By where the change came from: undo counts as the user's own, a
      // board shared with does not.
      {"text, undo replay",
       [](TakeFixture& f) { f.hub.NotifyTextChange(f.a, TChangeCode::Text, "x", f.hub.UndoPart, -1, ""); }, true},
      {"text, from a peer",
       [](TakeFixture& f) {
         TObj receive{nullptr, "RecForRecive", kKindRecord, 0};
         f.hub.NotifyTextChange(f.a, TChangeCode::Text, "x", &receive, -1, "");
       },
       false},
      {"picture, from a peer",
       [](TakeFixture& f) {
         TObj receive{nullptr, "RecForRecive", kKindRecord, 0};
         f.hub.NotifyPartImageChange(f.a, nullptr, 0, &receive, nullptr);
       },
       false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    new TObj(board.get(), "player", kKindRecord, 0);
    Start();
    Ticks(1);
    MoveX(a, a->X + 1);
    Ticks(5);
    c.Change(*this);
    EXPECT_EQ(hub.TakePending, c.Ends);
    EXPECT_EQ(Take(0)->State, c.Ends ? S::Recorded : S::Recording);
    hub.FinishRecordSession();
    if (TObj* player = board->FindChild("player")) delete player;
  }
}

TEST_F(TakeFixture, ChangeInTheTakesFirstStepDoesNotEndIt) {
  Start();
  Ticks(1);
  hub.BeginRecordingNow();
  hub.NotifyTextChange(a, TChangeCode::Text, "x", nullptr, -1, "");
  EXPECT_FALSE(hub.TakePending);
  EXPECT_EQ(Take(0)->State, S::Recording);
}

TEST_F(TakeFixture, LongTakesAreCutWhenNoButtonIsHeldAndAlwaysAtTwiceTheLength) {
  struct TCase {
    int Steps;
    bool Held;
    bool Cut;
  };
  const std::vector<TCase> cases = {
      {17999, false, false}, {18000, false, true}, {18000, true, false}, {35999, true, false}, {36000, true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Steps << (c.Held ? " held" : " free"));
    Start();
    Ticks(1);
    hub.BeginRecordingNow();
    host.Held = c.Held;
    host.Clock = hub.TakeStartClock + c.Steps - 1;
    Ticks(1);
    EXPECT_EQ(hub.TakePending, c.Cut);
    host.Held = false;
    hub.FinishRecordSession();
  }
}

TEST_F(TakeFixture, ClockStopsTheRecordingPastItsLimit) {
  Start();
  Ticks(1);
  hub.BeginRecordingNow();
  host.Clock = 599899;
  Ticks(1);
  EXPECT_EQ(host.Stops, 1);
}

TEST(TakeFinishTitle, LengthRoundsUpToWholeSeconds) {
  struct TCase {
    int Clock;
    const char* Title;
  };
  const std::vector<TCase> cases = {
      {0, "記録終了 - 3ﾍﾟｰｼﾞ 約 1 秒"},
      {5940, "記録終了 - 3ﾍﾟｰｼﾞ 約 59 秒"},
      {5941, "記録終了 - 3ﾍﾟｰｼﾞ 約 1 分 0 秒"},
  };
  for (const TCase& c : cases) EXPECT_EQ(TakeFinishTitle(c.Clock, 3), c.Title) << c.Clock;
}

TEST_F(TakeFixture, ThreeTakesOfAPageArePlaced96PixelsApart) {
  TestRunState().InProgress = true;
  host.Panel = true;
  host.Choice = 6;  // "ｸﾘｯｸ"
  Start();
  Ticks(1);
  for (int take = 0; take < 3; ++take) {
    MoveX(a, 10 * (take + 1));
    Ticks(10);
    if (take < 2) {
      hub.NotifyTextChange(a, TChangeCode::Text, "x", nullptr, -1, "");
      Ticks(1);
    }
  }
  ASSERT_EQ(hub.Takes.size(), 3u);
  host.Clock = 5941;
  hub.FinishRecordSession();
  TestRunState().InProgress = false;
  ASSERT_EQ(host.Titles.size(), 1u);
  EXPECT_EQ(host.Titles[0], "記録終了 - 3ﾍﾟｰｼﾞ 約 1 分 0 秒");
  std::vector<double> xs;
  for (TObj* child : board->Children) {
    if (child->Kind != kKindRecord) continue;
    xs.push_back(child->X);
    EXPECT_EQ(child->Y, -150);
    EXPECT_EQ(child->GetLocalScaleY(), -1);  // a click starts it
    EXPECT_EQ(child->GetTypeData<TRecObjData>()->State, S::Recorded);
  }
  std::sort(xs.begin(), xs.end());
  EXPECT_EQ(xs, (std::vector<double>{0, 96, 192}));
  EXPECT_EQ(hub.BoardRecord, nullptr);
  EXPECT_EQ(a->CopyLink.Get(), nullptr);
}

TEST_F(TakeFixture, UnchangedPartReusesItsCopyAndAChangedOneIsCopiedAfresh) {
  // a and b are joined; the fresh copy of a must join b's copy.
  for (TObj* part : {a, b}) {
    auto connector = std::make_unique<TConnector>();
    connector->Owner = part;
    part->Connectors.push_back(std::move(connector));
  }
  a->Connectors[0]->LinkQuiet(b->Connectors[0].get());
  Start();
  Ticks(1);
  TObj* firstA = a->CopyLink.Get();
  TObj* firstB = b->CopyLink.Get();
  ASSERT_NE(firstA, nullptr);
  ASSERT_NE(firstB, nullptr);
  EXPECT_TRUE(firstA->Connectors.at(0)->IsLinkedTo(firstB->Connectors.at(0).get()));
  MoveX(a, 5);
  Ticks(3);
  Structural();  // a's text changed: a is copied afresh, b is not
  Ticks(1);
  ASSERT_EQ(hub.Takes.size(), 2u);
  EXPECT_EQ(b->CopyLink.Get(), firstB);
  EXPECT_NE(firstB->GetPageState(1), nullptr);  // a state on the new page only
  TObj* secondA = a->CopyLink.Get();
  ASSERT_NE(secondA, nullptr);
  EXPECT_NE(secondA, firstA);
  EXPECT_EQ(secondA->X, 5);
  EXPECT_TRUE(secondA->Connectors.at(0)->IsLinkedTo(firstB->Connectors.at(0).get()));
}

TEST_F(TakeFixture, RecordFileGoesIntoTheDatedFolderAndReopensWithAPagePerTake) {
  TTempDir dir;
  host.Folder = dir.Path;
  host.BoardPath = "/somewhere/lesson.tmb";
  Start();
  hub.BoardRecordStart = Date(2025, 3, 3, 0, 9, 5, 7);
  TwoTakes();
  hub.FinishRecordSession();  // no run: saved without panel, nothing opened
  const fs::path file = fs::path(dir.Path) / "2025年03月03日(月)" / "lesson_2025年03月03日09時05分07秒.tmr";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_TRUE(host.Opened.empty());
  std::unique_ptr<TObj> reopened = TObj::OpenBoard(file.string());
  ASSERT_NE(reopened, nullptr);
  ASSERT_EQ(reopened->PageCount(), 2);
  EXPECT_EQ(reopened->CurPage, 0);
  EXPECT_EQ(reopened->GetPageTime(0), 200);
  EXPECT_EQ(reopened->GetPageTime(1), 200);
  int takes = 0;
  for (TObj* child : reopened->Children)
    if (child->Kind == kKindRecord) {
      ++takes;
      auto* journal = child->GetTypeData<TRecObjData>();
      EXPECT_FALSE(journal->IsJournalEmpty()) << child->Name;
    }
  EXPECT_EQ(takes, 2);
}

// Two takes of the board, finished with a button of the panel.
class TakeExport : public TakeFixture {
 protected:
  void RecordTwoTakesAndFinish(int choice) {
    host.Folder = dir.Path;
    host.BoardPath = "/somewhere/lesson.tmb";
    TestRunState().InProgress = true;
    host.Panel = true;
    host.Choice = choice;
    Start();
    TwoTakes();
    hub.FinishRecordSession();
    TestRunState().InProgress = false;
    ASSERT_EQ(host.Exported.size(), 1u);
    EXPECT_EQ(fs::path(host.Exported[0]).stem().string().rfind("lesson_", 0), 0u);
    EXPECT_EQ(host.ExportedPages, 2);
    // No record file instead.
    for (const auto& entry : fs::recursive_directory_iterator(dir.Path)) EXPECT_NE(entry.path().extension(), ".tmr");
    EXPECT_EQ(hub.BoardRecord, nullptr);
  }
  TTempDir dir;
};

TEST_F(TakeExport, TheGifButtonExportsTheTakesAndOpensTheirFolder) {
  RecordTwoTakesAndFinish(3);  // "GIF"
  ASSERT_EQ(host.Exported.size(), 1u);
  EXPECT_EQ(fs::path(host.Exported[0]).extension(), ".gif");
  ASSERT_EQ(host.Opened.size(), 1u);
  EXPECT_EQ(fs::path(host.Opened[0]), fs::path(host.Exported[0]).parent_path());
}

TEST_F(TakeExport, TheMovieButtonExportsTheTakesInTheirRecordedView) {
  RecordTwoTakesAndFinish(1);  // "動画"
  ASSERT_EQ(host.Exported.size(), 1u);
  EXPECT_EQ(fs::path(host.Exported[0]).extension(), ".avi");
  EXPECT_TRUE(host.ExportedView);
  EXPECT_FALSE(hub.ExportUseBoardRecordView);
  // The movie dialog opens the folder when its own box asks for it.
  EXPECT_TRUE(host.Opened.empty());
}

TEST_F(TakeFixture, RecordEndedBeforeItsFirstActionIsSavedWithASecondLongPage) {
  TTempDir dir;
  host.Folder = dir.Path;
  host.BoardPath = "lesson.tmb";
  Start();
  Ticks(5);
  hub.FinishRecordSession();
  std::unique_ptr<TObj> reopened = OnlySavedBoard(dir.Path);
  ASSERT_NE(reopened, nullptr) << "the take saves one board that opens";
  EXPECT_EQ(reopened->GetPageTime(0), 1000);
}

TEST(RecordFileNames, DatedFolderNamesTheWeekday) {
  struct TCase {
    int Year, Month, Day;
    const char* Folder;
  };
  const std::vector<TCase> cases = {
      {2025, 3, 3, "r/2025年03月03日(月)"},
      {2025, 3, 9, "r/2025年03月09日(日)"},
      {2024, 2, 29, "r/2024年02月29日(木)"},
  };
  for (const TCase& c : cases) {
    const std::tm t = Date(c.Year, c.Month, c.Day, 0, 0, 0, 0);
    EXPECT_EQ(RecordFolderFor("r", true, t), c.Folder);
    EXPECT_EQ(RecordFolderFor("r", false, t), "r");
  }
  EXPECT_EQ(RecordFilePath("r", "/a/b/ my board .tmb", Date(2025, 1, 2, 0, 23, 4, 5), ".tmr"), "r/my board_2025年01月02日23時04分05秒.tmr");
}

TEST_F(TakeFixture, CopyVariableValuesExceptSkipsTheListedNamesOnly) {
  TObj* copy = new TObj(board.get(), "copy", kKindControl, 0);
  TObj* source = new TObj(board.get(), "source", kKindControl, 0);
  copy->Source = "x = 0\r\ny = 0\r\nz = 0\r\n";
  source->Source = "X = 7\r\ny = 8\r\n";
  prog.CompilePart(copy, false);
  prog.CompilePart(source, false);
  TValData* x = TRecObjData::FindOwnVariable(copy, "x");
  TValData* y = TRecObjData::FindOwnVariable(copy, "y");
  TValData* z = TRecObjData::FindOwnVariable(copy, "z");
  ASSERT_TRUE(x && y && z);
  ASSERT_TRUE(TRecObjData::FindOwnVariable(source, "X") && TRecObjData::FindOwnVariable(source, "y"));
  TRecObjData::FindOwnVariable(source, "X")->Values.Reals.at(0) = 7;
  TRecObjData::FindOwnVariable(source, "y")->Values.Reals.at(0) = 8;
  z->Values.Reals.at(0) = 3;
  prog.CopyVariableValuesExcept(copy, source, {"Y"});
  EXPECT_EQ(x->Values.Reals.at(0), 7);  // names without case
  EXPECT_EQ(y->Values.Reals.at(0), 0);  // skipped
  EXPECT_EQ(z->Values.Reals.at(0), 3);  // the source has none
}

// A board that is a picture: each take carries the picture of the page it
// began on, replaced by the picture of the page it ended on, and the saved
// record shows them.
TEST_F(TakeFixture, TakesOfAPictureBoardCarryThePictureIntoTheSavedRecord) {
  TTempDir dir;
  host.Folder = dir.Path;
  host.BoardPath = "picture.png";
  board = std::make_unique<TObj>(nullptr, "picture", kKindImage, 0);
  engine.Root = board.get();
  shown.Shown = board.get();
  board->SetSize(12, 8, nullptr);
  board->InsertPage(1, "", -1);
  auto* frames = board->GetTypeData<TImageObjData>();
  ASSERT_NE(frames, nullptr);
  TImg first = Pattern(12, 8, 0xFF2040C0, 0);
  TImg second = Pattern(12, 8, 0xFFC04020, 1);
  TImg third = Pattern(12, 8, 0xFF30A050, 2);
  frames->SetFrameImage(0, &first, nullptr);
  frames->SetFrameImage(1, &second, nullptr);
  TObj* part = new TObj(board.get(), "part", kKindControl, 0);

  Start();
  Ticks(1);
  EXPECT_EQ(Shows(*Record(), 0), PixelsOf(first));  // the picture the take began on
  MoveX(part, 5);
  Ticks(10);
  // The page turn ends the take: it closes on the new page's picture.
  board->SetPagePositionQuiet(1);
  board->CurPage = 1;
  hub.NotifyPageSwitch(board.get(), 0);
  EXPECT_EQ(Shows(*Record(), 0), PixelsOf(second));
  Ticks(1);
  ASSERT_EQ(hub.Takes.size(), 2u);
  EXPECT_EQ(Shows(*Record(), 1), PixelsOf(second));
  // The page's picture changes while the take records: the take ends on it.
  frames->SetFrameImage(1, &third, nullptr);
  MoveX(part, 9);
  Ticks(10);
  hub.FinishRecordSession();

  std::unique_ptr<TObj> reopened = OnlySavedBoard(dir.Path);
  ASSERT_NE(reopened, nullptr) << "the take saves one board that opens";
  ASSERT_EQ(reopened->PageCount(), 2);
  EXPECT_EQ(Shows(*reopened, 0), PixelsOf(second));
  EXPECT_EQ(Shows(*reopened, 1), PixelsOf(third));
}
