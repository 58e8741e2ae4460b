// Variables that statements change reach the recording record parts and
// live sharing through the hub, and come back when the recording plays; the
// pointer is recorded once a step while the setting asks for it.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/CursorDM.h"
#include "core/Img.h"
#include "journal/CommToBLink.h"
#include "journal/JournalWords.h"
#include "journal/RecObjData.h"
#include "journal/RecTakeHost.h"
#include "journal/StepHost.h"
#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "model/ValData.h"
#include "script/ExecDM.h"
#include "script/PrintF.h"
#include "storage/FileM.h"
#include "parts/ImageObjData.h"
#include "script/Prog.h"
#include "support/NeutralJournalHost.h"

namespace {

std::int32_t Small(int n) { return static_cast<std::int32_t>(ValueWord(TValueKind::SmallInt, static_cast<std::uint32_t>(n + 65536))); }

// The main window's pointer over the board and its cursor kind, and the
// setting "ｶｰｿﾙも記録する".
class TPointerHost : public TNeutralRecTakeHost {
 public:
  TPointerHost() { SetRecTakeHost(this); }
  ~TPointerHost() override { SetRecTakeHost(nullptr); }
  bool RecordPointer() const override { return Setting; }
  bool PointerOnBoard(std::int32_t& x, std::int32_t& y) const override {
    x = X;
    y = Y;
    return true;
  }
  int CursorKind() const override { return Kind; }
  bool Setting = true;
  std::int32_t X = 0, Y = 0;
  int Kind = 0;
};

// A running board shown in the main window: the statement part "p" and the
// record part "rec", with the hub that hears the statement runner.
class RecordVariables : public testing::Test {
 protected:
  RecordVariables() {
    engine.Root = &board;
    shown.Shown = &board;
    SetChangeHub(&hub);
    SetValueChangeHost(&hub);
    p = new TObj(&board, "p", kKindText, 0);
    rec = new TObj(&board, "rec", kKindRecord, 0);
    if (rec->PageCount() < 2) rec->InsertPage(1, "PLAY", 42);
    data = rec->GetTypeData<TRecObjData>();
    data->Script = "-";
  }
  ~RecordVariables() override {
    SetValueChangeHost(nullptr);
    SetChangeHub(nullptr);
  }

  // Compiles the part's statements and runs each once.
  void CompileP(const std::string& source) {
    p->Source = source;
    prog.CompilePart(p, false);
    ASSERT_FALSE(prog.ErrorFlag);
    prog.RunPartCode(p, false);
  }
  TValData& Var(const std::string& name) {
    TValData* v = TRecObjData::FindOwnVariable(p, name);
    EXPECT_NE(v, nullptr) << name;
    static TValData none;
    return v ? *v : none;
  }
  // "a" takes the value and the statements that read it run.
  void SetA(double value) {
    Var("a").Values.Reals.at(0) = value;
    Var("a").NotifyChanged(kCauseVariable);
  }
  // The code word and value of the journal's entry for the variable.
  struct TFound {
    std::uint32_t Code;
    std::uint32_t Value;
  };
  std::optional<TFound> EntryFor(const TRecObjData& j, const std::string& name) const {
    for (std::size_t i = 0; i + 2 < j.Journal.size(); i += 3) {
      const auto code = static_cast<std::uint32_t>(j.Journal[i + 1]);
      if (j.Journal[i] < 0 || !(code & kVariableBit)) continue;
      if (j.VarRefs.at(static_cast<std::size_t>(j.Journal[i])).Variable == name)
        return TFound{code, static_cast<std::uint32_t>(j.Journal[i + 2])};
    }
    return std::nullopt;
  }
  std::vector<double> Elements(const TRecObjData& j, std::uint32_t value) const {
    const TRecArrayData* datum = j.BulkOf(value);
    std::vector<double> out;
    if (!datum || datum->Kind != TRecArrayKind::Doubles) return out;
    for (std::size_t k = 0; k + 8 <= datum->Data.size(); k += 8) {
      double d;
      std::memcpy(&d, datum->Data.data() + k, 8);
      out.push_back(d);
    }
    return out;
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) data->PlaybackTick();
  }

  // Boards keep their parts' pictures in a container.
  TFileM fileM{64};
  TPrintF print;
  TExecDM exec;
  TProgF prog;
  TRecordingRunEngine engine;
  TRecordingBoardHost shown;
  TRecordingShareHost share;
  TStepHost host;
  TCommToBLinkF hub;
  TObj board{nullptr, "board", kKindControl, 0};
  TObj* p;
  TObj* rec;
  TRecObjData* data;
};

}  // namespace

TEST_F(RecordVariables, StatementResultIsRecordedAndPlaybackBringsItBack) {
  CompileP("b = a * 2 + 1;");
  rec->SetPagePosition(1);  // waiting
  host.Step = 5;
  SetA(3);
  EXPECT_EQ(Var("b").Values.Reals.at(0), 7);
  EXPECT_EQ(data->State, TRecObjData::TRecState::Recording);
  ASSERT_EQ(data->Journal.size(), 3u);
  EXPECT_EQ(data->VarRefs.at(static_cast<std::size_t>(data->Journal[0])).Variable, "b");
  EXPECT_EQ(static_cast<std::uint32_t>(data->Journal[1]), kVariableBit | 1u << kDelayShift);
  EXPECT_EQ(data->Journal[2], Small(7));

  host.Step = 30;
  rec->SetPagePosition(0);
  rec->SetPagePosition(1);  // stop: b goes back to where it began
  ASSERT_EQ(data->State, TRecObjData::TRecState::Recorded);
  EXPECT_EQ(Var("b").Values.Reals.at(0), 1);
  EXPECT_NE(data->Script.find("b="), std::string::npos) << data->Script;

  Var("a").Values.Reals.at(0) = 0;  // nothing but the journal can give b its 7
  rec->SetPagePosition(0);
  rec->SetPagePosition(1);  // play
  ASSERT_EQ(data->State, TRecObjData::TRecState::Playing);
  EXPECT_EQ(Var("b").Values.Reals.at(0), 1);  // the start state first
  Ticks(3);
  EXPECT_EQ(Var("b").Values.Reals.at(0), 7);
}

TEST_F(RecordVariables, ArrayStoresRecordTheWholeArrayAndDelayedStoresTheirElements) {
  CompileP("double v[3]; v[1] = a * 2; double w[4]; w[2] #= a;");
  data->StartWaiting(nullptr);
  data->State = TRecObjData::TRecState::Recording;
  SetA(3);
  ASSERT_EQ(data->Journal.size(), 6u);

  const std::optional<TFound> v = EntryFor(*data, "v");
  ASSERT_TRUE(v);
  EXPECT_EQ(CodeOfWord(v->Code), static_cast<int>(TVariableEntryCode::Whole));
  EXPECT_EQ(data->BulkOf(v->Value)->Ints, (std::vector<std::int32_t>{0, 3}));
  EXPECT_EQ(Elements(*data, v->Value), (std::vector<double>{0, 6, 0}));

  const std::optional<TFound> w = EntryFor(*data, "w");
  ASSERT_TRUE(w);
  EXPECT_EQ(CodeOfWord(w->Code), static_cast<int>(TVariableEntryCode::ChangedElements));
  EXPECT_EQ(data->BulkOf(w->Value)->Ints, (std::vector<std::int32_t>{2, 3}));
  EXPECT_EQ(Elements(*data, w->Value), (std::vector<double>{3}));

  // Through the apply side, on a fresh copy of the part's variables.
  Var("v").Values.Reals = {9, 9, 9};
  Var("w").Values.Reals = {1, 1, 1, 1};
  Var("w").PendingMarks.clear();
  Var("w").Pending = false;
  data->ApplyVariableEntry(Var("v"), v->Code, v->Value);
  data->ApplyVariableEntry(Var("w"), w->Code, w->Value);
  EXPECT_EQ(Var("v").Values.Reals, (std::vector<double>{0, 6, 0}));
  EXPECT_EQ(Var("w").PendingMarks, (std::vector<std::uint8_t>{0, 0, 1, 0}));
  EXPECT_TRUE(Var("w").CommitPending());
  EXPECT_EQ(Var("w").Values.Reals, (std::vector<double>{1, 1, 3, 1}));
}

TEST_F(RecordVariables, WhoMadeTheChangeDecidesWhetherItIsRecorded) {
  CompileP("b = 1;");
  TObj peer{nullptr, "RecForRecive", kKindRecord, 0};
  share.Source = &peer;
  TObj* sibling = new TObj(&board, "sibling", kKindControl, 0);
  struct TCase {
    const char* Name;
    TObj* Source;
    bool Recorded;
  };
  const TCase cases[] = {
      {"local", nullptr, true},
      {"undo", hub.UndoPart, true},
      {"scratch", exec.ScratchPart.get(), false},
      {"peer", &peer, true},
      {"a recorded part's statements", sibling, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    data->StopRecording();
    data->StartWaiting(nullptr);
    data->State = TRecObjData::TRecState::Waiting;
    share.Changed.clear();
    Var("b").Values.Reals.at(0) = 5;
    hub.NotifyValueChange(&Var("b"), c.Source);
    EXPECT_EQ(data->Journal.size(), c.Recorded ? 3u : 0u);
    // A change that records nothing leaves the part waiting.
    EXPECT_EQ(data->State, c.Recorded ? TRecObjData::TRecState::Recording : TRecObjData::TRecState::Waiting);
    // A value is no part's data: nothing is listed for sending.
    EXPECT_TRUE(share.Changed.empty());
  }
}

TEST_F(RecordVariables, StatementsOnTheScratchPartRecordNothing) {
  TObj* scratch = exec.ScratchPart.get();
  scratch->Source = "s = 4;";
  prog.CompilePart(scratch, false);
  data->StartWaiting(nullptr);
  data->State = TRecObjData::TRecState::Recording;
  prog.RunPartCode(scratch, false);
  ASSERT_NE(TRecObjData::FindOwnVariable(scratch, "s"), nullptr);
  EXPECT_EQ(TRecObjData::FindOwnVariable(scratch, "s")->Values.Reals.at(0), 4);
  EXPECT_TRUE(data->Journal.empty());
  EXPECT_TRUE(share.Changed.empty());
}

TEST_F(RecordVariables, DelayedStoreWithoutMarksAndTextValues) {
  CompileP("string t; t = \"x\";");
  data->StartWaiting(nullptr);
  data->State = TRecObjData::TRecState::Recording;
  TValData& t = Var("t");
  t.Values.Texts.at(0) = "hello";
  // No pending mark: nothing to record for the delayed form.
  hub.NotifyArrayValueChange(&t, nullptr);
  EXPECT_TRUE(data->Journal.empty());
  hub.NotifyValueChange(&t, nullptr);
  ASSERT_EQ(data->Journal.size(), 3u);
  EXPECT_EQ(data->TextOf(static_cast<std::uint32_t>(data->Journal[2])), "hello");
  t.Values.Texts.at(0) = "";
  data->ApplyVariableEntry(t, static_cast<std::uint32_t>(data->Journal[1]), static_cast<std::uint32_t>(data->Journal[2]));
  EXPECT_EQ(t.Values.Texts.at(0), "hello");
}

TEST_F(RecordVariables, StartValuesTakeTheVariablesCurrentValues) {
  CompileP("double r; r = 0; int i; i = 0; string t; t = \"\"; double v[3]; v[0] = 0; int n[2]; n[0] = 0;");
  Var("r").Values.Reals = {2.5};
  Var("i").Values.Integers = {70000};
  Var("t").Values.Texts = {"now"};
  Var("v").Values.Reals = {1, 2, 3};
  Var("n").Values.Integers = {4, 5};
  auto ints = std::make_unique<TRecArrayData>();
  ints->SetInts(std::vector<std::int32_t>{0, 0});
  auto texts = std::make_unique<TRecArrayData>();
  texts->SetChangedStrings(std::vector<std::string>{"", "x", "y"}, std::vector<std::uint8_t>{0, 1, 1});
  const std::uint32_t intDatum = data->AddBulk(std::move(ints));
  const std::uint32_t textDatum = data->AddBulk(std::move(texts));
  const std::uint32_t oldDouble = data->MakeNumberValue(0.25);
  struct TCase {
    const char* Variable;
    std::uint32_t Old;
    std::optional<double> Number;  // what the new word holds
    std::optional<std::string> Text;
    bool SameWord;
  };
  const TCase cases[] = {
      {"r", static_cast<std::uint32_t>(Small(1)), 2.5, std::nullopt, false},  // a new double
      {"r", oldDouble, 2.5, std::nullopt, true},                              // overwritten in its slot
      {"i", static_cast<std::uint32_t>(Small(1)), 70000, std::nullopt, false},
      {"t", static_cast<std::uint32_t>(Small(1)), std::nullopt, "now", false},
      {"t", data->MakeTextValue("old"), std::nullopt, "now", true},
      {"r", data->MakeTextValue("old"), std::nullopt, "2.5", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Variable) + " " + std::to_string(c.Old));
    const std::uint32_t word = data->RewriteVariableValue(Var(c.Variable), c.Old);
    EXPECT_EQ(word == c.Old, c.SameWord);
    if (c.Number) {
      EXPECT_EQ(data->NumberOf(word), c.Number);
    }
    if (c.Text) {
      EXPECT_EQ(data->TextOf(word), c.Text);
    }
  }
  // Data keep their runs and their length; an int datum of a double
  // variable becomes a double one, a string datum takes the texts.
  EXPECT_EQ(data->RewriteVariableValue(Var("v"), intDatum), intDatum);
  EXPECT_EQ(Elements(*data, intDatum), (std::vector<double>{1, 2}));
  EXPECT_EQ(data->RewriteVariableValue(Var("n"), textDatum), textDatum);
  // Elements 1 and 2 of n: 5, and 0 for the one n does not have.
  EXPECT_EQ(data->BulkOf(textDatum)->Strings, (std::vector<std::string>{"5", "0"}));
}

// ---- The pointer ----

class RecordPointer : public RecordVariables {
 protected:
  RecordPointer() {
    data->StartWaiting(nullptr);
    data->State = TRecObjData::TRecState::Recording;
  }
  // The pointer entries written so far, as (x, y).
  std::vector<std::pair<std::int32_t, std::int32_t>> Points() const {
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
    for (std::size_t i = 0; i + 2 < data->Journal.size(); i += 3) {
      if (data->Journal[i] < 0 || CodeOfWord(static_cast<std::uint32_t>(data->Journal[i + 1])) != CodeNumber(TChangeCode::Pointer))
        continue;
      const auto word = static_cast<std::uint32_t>(data->Journal[i + 2]);
      out.emplace_back(PointA(word), PointB(word));
    }
    return out;
  }
  TPointerHost pointer;
};

TEST_F(RecordPointer, KindThenPositionOnceItMovesMoreThanTwoUnits) {
  pointer.X = 10;
  pointer.Y = -20;
  pointer.Kind = 1;
  hub.Tick();
  using P = std::pair<std::int32_t, std::int32_t>;
  EXPECT_EQ(Points(), (std::vector<P>{{kCursorShapeX, 1}, {10, -20}}));
  EXPECT_EQ(data->ResolvePartRef(data->Journal[0]), &board);
  pointer.X = 12;
  pointer.Y = -18;
  hub.Tick();  // 2 units: not yet
  pointer.X = 13;
  hub.Tick();
  pointer.Kind = 2;
  hub.Tick();
  EXPECT_EQ(Points(), (std::vector<P>{{kCursorShapeX, 1}, {10, -20}, {13, -18}, {kCursorShapeX, 2}}));
}

TEST_F(RecordPointer, OnlyWhileTheSettingIsOnAndNeverStartingARecording) {
  pointer.Setting = false;
  pointer.X = 50;
  hub.Tick();
  EXPECT_TRUE(data->Journal.empty());
  // A part that starts recording hands on the pointer at its first tick.
  data->StopRecording();
  data->StartWaiting(nullptr);
  data->State = TRecObjData::TRecState::Waiting;
  pointer.Setting = true;
  hub.Tick();
  EXPECT_TRUE(data->Journal.empty());
  EXPECT_EQ(data->State, TRecObjData::TRecState::Waiting);
  data->State = TRecObjData::TRecState::Recording;
  hub.AddRecordingPart(rec);  // listed again: the next tick starts afresh
  hub.Tick();
  EXPECT_EQ(Points().size(), 2u);
}

TEST_F(RecordPointer, JournalLimitStopsTheRecording) {
  data->Journal.assign(999'999, 0);
  pointer.X = 100;
  hub.Tick();
  EXPECT_FALSE(data->Capturing);
  EXPECT_EQ(data->State, TRecObjData::TRecState::Recorded);
  ASSERT_FALSE(print.Queue.empty());
  EXPECT_EQ(print.Queue.back(), rec->GetPath() + " >> 記録行数が1000000を超えたため記録を停止します。");
  const std::size_t size = data->Journal.size();
  pointer.X = 200;
  hub.Tick();
  EXPECT_EQ(data->Journal.size(), size);
}

namespace {

// A page of the pointer part as a 48 x 48 picture.
std::vector<std::uint32_t> PointerPage(TObj& pointer, int page) {
  auto* data = pointer.GetTypeData<TImageObjData>();
  const std::unique_ptr<TImg> image = data ? data->FramePicture(page) : nullptr;
  if (!image || !image->HasPixels() || image->Width != 48 || image->Height != 48) return {};
  return std::vector<std::uint32_t>(image->Pixels, image->Pixels + 48 * 48);
}

}  // namespace

TEST_F(RecordPointer, TheEndMakesThePointerPartThatPlaybackDraws) {
  TCursorDM cursors;
  pointer.X = 40;
  hub.Tick();
  host.Step = 20;
  pointer.X = 80;
  hub.Tick();
  data->StopRecording();
  TObj* made = nullptr;
  for (TObj* child : rec->Children)
    if (child->Name == "$Pointer") made = child;
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Kind, kKindImage);
  EXPECT_NE(made->Local, 0);
  EXPECT_EQ(made->PageCount(), 5);
  EXPECT_EQ(made->Width, 48);
  EXPECT_EQ(made->Height, 48);
  // The icons lie 8 pixels up and left: the page's corner is the icon's
  // pixel (8, 8), nothing lies past 24, and the last page is empty.
  TImg icon(32, 32);
  cursors.CopyShareIconKeyed(25, icon);
  const std::vector<std::uint32_t> first = PointerPage(*made, 0);
  ASSERT_EQ(first.size(), 48u * 48u);
  const std::uint32_t corner = icon.Pixels[8 * 32 + 8];
  EXPECT_EQ(first[0], (corner >> 24) == 0 ? 0u : corner);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x)
      if (x >= 24 || y >= 24) {
        ASSERT_EQ(first[static_cast<std::size_t>(y * 48 + x)] >> 24, 0u) << x << "," << y;
      }
  EXPECT_NE(first, PointerPage(*made, 1));
  const std::vector<std::uint32_t> last = PointerPage(*made, 4);
  for (std::uint32_t pixel : last) ASSERT_EQ(pixel >> 24, 0u);
  // Above the record part.
  EXPECT_EQ(made->Y, 24 + rec->Height / 2);

  // Playback takes it for the pointer it draws; a second recording keeps it.
  rec->SetPagePosition(0);
  rec->SetPagePosition(1);  // play
  ASSERT_EQ(data->State, TRecObjData::TRecState::Playing);
  Ticks(1);  // the first point; the second is still to come
  ASSERT_EQ(data->State, TRecObjData::TRecState::Playing);
  ASSERT_NE(data->PointerCopy, nullptr);
  EXPECT_EQ(data->PointerCopy->Name, "$Pointer");
  data->StopPlayback();
  data->StartWaiting(nullptr);
  data->State = TRecObjData::TRecState::Recording;
  data->StopRecording();
  int pointers = 0;
  for (TObj* child : rec->Children) pointers += child->Name == "$Pointer";
  EXPECT_EQ(pointers, 1);
}

TEST_F(RecordPointer, NoPointerPartWhileTheSettingIsOff) {
  pointer.Setting = false;
  data->StopRecording();
  for (TObj* child : rec->Children) EXPECT_NE(child->Name, "$Pointer");
}
