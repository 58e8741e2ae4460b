// Boards of older data versions, built byte by byte from their stored
// layouts, open with the conversions of their version.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/Obj.h"
#include "script/RecordFixtures.h"
#include "script/Code.h"
#include "script/ExecDM.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "model/ValData.h"

namespace {

using namespace fixtures;

class OldBoards : public ::testing::Test {
 protected:
  TRecordingDesktop desktop_;
  TFileM fileM_{64};
  TProgF prog_;
  TExecDM exec_;
  TPrintF print_;
  TTempDir dir_;
  int files_ = 0;

  std::unique_ptr<TObj> Open(const std::vector<std::uint8_t>& tree, int version) {
    path_ = dir_.File("board" + std::to_string(++files_) + ".brd");
    SaveBoardFile(path_, tree, version);
    return TObj::OpenBoard(path_);
  }

  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const auto& box : desktop_.boxes()) texts.push_back(box.text);
    return texts;
  }

  // The box a damaged tree shows: its "#n" and the file.
  std::string Damage(const std::string& number) const {
    return "部品が正しく読み込めません。" + number + "\r\"" + path_ + "\"";
  }

  double VariableValue(TObj* part, const std::string& name) {
    const int v = prog_.FindVariable(part, name);
    EXPECT_GE(v, 0) << name;
    if (v < 0) return -1;
    return part->Variables[static_cast<std::size_t>(v / 2)].Variable()->RealAt(0);
  }

  std::string path_;
};

std::vector<std::string> ChildNames(const TObj& part) {
  std::vector<std::string> names;
  for (const TObj* child : part.Children) names.push_back(child->Name);
  return names;
}

void ExpectFailedOpen(const TObj& root) {
  EXPECT_EQ(root.Kind, kKindBlank);
  EXPECT_EQ(root.GetPFile(), nullptr);
  EXPECT_TRUE(root.Children.empty());
}

// ---- Below 501: the oldest record ----

// A board "黒板" of two pages (stored kind 5, an image part now) with
// - "部品A" (stored kind 6) on both pages, its settings size 44 with marker
//   534 (text, and y and angle kept), and a child "d" of an all-zero block;
// - "9番" (stored kind 9) of settings size 32 with page times;
// - "c", a table of settings size 20 (a block not used) and width 0.
// Connectors of 部品A and 9番 overlap and are bound to their variables.
TOldRecord OldestBoard() {
  TOldRecord d;
  d.Kind = 1;
  d.Name = "d";
  d.Y = 4;
  d.Angle = 0.5;
  d.SettingsSize = 0;

  TOldRecord a;
  a.Kind = 6;
  a.Name = "部品A";
  a.Memo = "メモ";
  a.X = 0;
  a.Y = 3;
  a.Source = "v = 1;";
  a.Connectors = {{"V", 0, 0, 10, kConnectorJoinAuto}};
  a.SettingsSize = 44;
  a.Marker = 534;
  a.MarkerText = "ﾃｷｽﾄ";
  a.Pages = {{"0\t", {{"d", 200, 1, 2, 1, 1, 0.1}}}};
  a.Children = {{"d", d}};

  TOldRecord nine;
  nine.Kind = 9;
  nine.Name = "9番";
  nine.Source = "w = 2;";
  nine.Connectors = {{"w", 0, 0, 10, kConnectorDeform}};
  nine.SettingsSize = 32;
  nine.Block[5] = 0x0F;  // old mouse mode 7, bit 3
  nine.Block[6] = 1;     // page times follow
  nine.Block[7] = 0;     // animation mode 0: shifted to 1
  nine.Pages = {{"0\t", {}}, {"1\t", {}}};
  nine.PageTimes = {250, 350};

  TOldRecord c;
  c.Kind = 12;
  c.Name = "c";
  c.Width = 0;
  c.TextMarker = 0;
  c.Source = "t = \"a\" + \"b\";";
  c.SettingsSize = 20;

  TOldRecord root;
  root.Kind = 5;
  root.Name = "黒板";
  root.Y = 10;
  root.Angle = 0.5;
  root.TextMarker = 0x1235;
  root.Text = "板";
  root.Source = "n := 3;";
  // Old variables: a 2 x 3 array of doubles, a text array and a plain integer.
  TOut vars;
  vars.I32(3);
  vars.Ansi("x");
  vars.U8(0);
  vars.U8(0);
  vars.U16(0xFFFE);
  for (std::uint16_t size : {2, 3, 0, 0}) vars.U16(size);
  vars.Zeros(6 * 8);
  vars.Ansi("s");
  vars.U8(0x12);
  vars.U8(0);
  vars.U16(0xFFFE);
  vars.Zeros(8);
  vars.Ansi("文字");
  vars.Ansi("k");
  vars.U8(1);
  vars.U8(0);
  vars.U16(0);
  root.Variables = vars.Bytes;
  root.SettingsSize = 40;
  root.Block[5] = 0x35;  // own mode 5 (now 1), parent mode 3
  root.Block[6] = 1;
  root.Block[7] = 2;
  root.Block[10] = 0xFE;  // JumpPage -2
  root.Block[11] = 0xFF;
  root.Block[12] = 0xDC;  // DefaultPageTime 1500
  root.Block[13] = 0x05;
  root.Block[16] = 44;  // AnimMinWait 300
  root.Block[17] = 1;
  root.Block[18] = 88;  // AnimMaxWait 600
  root.Block[19] = 2;
  const double start = 1.5;
  std::memcpy(root.Block.data() + 24, &start, 8);
  root.Block[32] = 1;
  root.Block[33] = 2;
  root.Block[34] = 3;
  root.Block[35] = 4;
  root.PageTimes = {700, 900};
  root.Pages = {{"0\tはじめ", {{"部品A", 128, 5, 7, 1, 1, 0.25}, {"9番", 255, 0, 0, 1, 1, 0}}},
                {"1\t次", {{"部品a", 64, 6, 8, 2, 2, 0}, {"c"}}}};
  root.Children = {{"部品A", a}, {"9番", nine}, {"c", c}};
  return root;
}

TEST_F(OldBoards, OldestFormOpensWithItsConversions) {
  desktop_.Press("はい(&Y)");
  std::unique_ptr<TObj> root = Open(OldestBoard().Tree(), 400);
  ASSERT_NE(root->Kind, kKindBlank) << ::testing::PrintToString(Boxes());
  ASSERT_EQ(Boxes().size(), 1u);  // the question about "+" between strings

  EXPECT_EQ(root->Kind, kKindImage);
  EXPECT_EQ(root->Name, "黒板");
  EXPECT_EQ(root->Text, "板");
  EXPECT_EQ(root->Y, -10);
  EXPECT_EQ(root->Angle, -0.5);
  EXPECT_EQ(root->MouseModes, 0x31);
  EXPECT_EQ(root->MouseFlags, 0);
  EXPECT_EQ(root->AnimMode, 2);  // size 40: as stored
  EXPECT_EQ(root->JumpPage, -2);
  EXPECT_EQ(root->DefaultPageTime, 1500);
  EXPECT_EQ(root->AnimMinWait, 300);
  EXPECT_EQ(root->AnimMaxWait, 600);
  EXPECT_EQ(root->MoveStartPos, 1.5);
  EXPECT_EQ(root->DefaultPageEffect, 0x010203u);
  EXPECT_EQ(root->AnimCount, 5);
  EXPECT_EQ(root->MoveTargetPos, -1.0);
  EXPECT_EQ(root->PageTimes, (std::vector<std::int32_t>{700, 900}));
  EXPECT_FALSE(root->PageEffects.has_value());
  ASSERT_EQ(root->PageCount(), 2);
  EXPECT_EQ(root->Pages[0].Text, "0\tはじめ");
  EXPECT_EQ(root->GetPageName(1), "次");

  // Children sorted by name; a digit name got its prefix; kinds converted.
  EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"_9番", "c", "部品A"}));
  TObj* a = root->FindChild("部品A");
  TObj* nine = root->FindChild("_9番");
  TObj* c = root->FindChild("c");
  ASSERT_TRUE(a && nine && c);
  EXPECT_EQ(a->Kind, kKindImage);
  EXPECT_EQ(nine->Kind, kKindImageCompressed);
  EXPECT_EQ(c->Kind, kKindTable);
  EXPECT_EQ(c->Width, 1);

  // 部品A stands on both pages as one part; states have their y and angle
  // turned, no target page and no page position of their own.
  const TObjPageState& first = *(*root->Pages[0].States)[0];
  const TObjPageState& second = *(*root->Pages[1].States)[0];
  EXPECT_EQ(first.Child, a);
  EXPECT_EQ(second.Child, a);
  EXPECT_EQ(first.Alpha, 128);
  EXPECT_EQ(first.X, 5);
  EXPECT_EQ(first.Y, -7);
  EXPECT_EQ(first.Angle, -0.25);
  EXPECT_EQ(second.ScaleX, 2);
  EXPECT_EQ(first.TargetPage, 0);
  EXPECT_EQ(first.PagePos, 0);

  // Marker 534: the text after it, and y, angle and the states kept.
  EXPECT_EQ(a->Memo, "メモ");
  EXPECT_EQ(a->Text, "ﾃｷｽﾄ");
  EXPECT_EQ(a->Y, 3);
  const TObj* d = a->FindChild("d");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ((*a->Pages[0].States)[0]->Y, 2);
  EXPECT_EQ((*a->Pages[0].States)[0]->Angle, 0.1);
  // Size 0: an all-zero block, whose animation mode is shifted to 1.
  EXPECT_EQ(d->Y, -4);
  EXPECT_EQ(d->Angle, -0.5);
  EXPECT_EQ(d->AnimMode, 1);
  EXPECT_EQ(d->AnimCount, 1);
  EXPECT_EQ(d->DefaultPageTime, 0);
  EXPECT_EQ(d->MouseModes, 0);
  // Size 32: no stored page time becomes 1000; mode 7 and bit 3 kept.
  EXPECT_EQ(nine->DefaultPageTime, 1000);
  EXPECT_EQ(nine->AnimMode, 1);
  EXPECT_EQ(nine->MouseModes, 7);
  EXPECT_EQ(nine->MouseFlags, 1);
  EXPECT_EQ(nine->PageTimes, (std::vector<std::int32_t>{250, 350}));

  // Connectors joined their parts, bound by variable name and linked by overlap.
  ASSERT_EQ(a->Connectors.size(), 1u);
  ASSERT_EQ(nine->Connectors.size(), 1u);
  EXPECT_EQ(a->Connectors[0]->Owner, a);
  EXPECT_EQ(a->Connectors[0]->BoundVariableName(), "v");
  EXPECT_EQ(nine->Connectors[0]->BoundVariableName(), "w");
  EXPECT_TRUE(a->Connectors[0]->IsLinkedTo(nine->Connectors[0].get()));
  EXPECT_TRUE(nine->Connectors[0]->IsLinkedTo(a->Connectors[0].get()));

  // Statements brought up to date, compiled and run.
  EXPECT_EQ(root->Source, "n #= 3;");
  EXPECT_EQ(c->Source, "t = \"a\" !! \"b\";");
  EXPECT_EQ(VariableValue(a, "v"), 1);
  EXPECT_EQ(VariableValue(nine, "w"), 2);
}

TEST_F(OldBoards, OldestSystemVariableNamesAreShortenedBelowVersion201) {
  TOldRecord root;
  root.Name = "r";
  root.Source = "@posx = 5;";
  std::unique_ptr<TObj> board = Open(root.Tree(), 150);
  ASSERT_NE(board->Kind, kKindBlank);
  EXPECT_EQ(board->Source, "@X = 5;");
  EXPECT_EQ(board->X, 5);
  // The same text in a board of 201 stays: the name no longer exists.
  board = Open(root.Tree(), 201);
  ASSERT_NE(board->Kind, kKindBlank);
  EXPECT_EQ(board->Source, "@posx = 5;");
}

TEST_F(OldBoards, DamagedOldestRecordsFailWithTheirMessage) {
  struct TCase {
    const char* what;
    void (*tamper)(TOldRecord&);
    const char* number;  // "" for damage without a number of its own
  };
  const TCase cases[] = {
      {"name beginning with *", [](TOldRecord& r) { r.Children["c"].Name = "*c"; }, "#13"},
      {"no pages", [](TOldRecord& r) { r.Children["c"].Pages.clear(); }, "#14"},
      {"page position at the page count", [](TOldRecord& r) { r.PagePos = 2; }, "#15"},
      {"negative page position", [](TOldRecord& r) { r.PagePos = -0.5; }, "#15"},
      {"empty name", [](TOldRecord& r) { r.Children["9番"].Name.clear(); }, ""},
      {"empty child name", [](TOldRecord& r) { r.Pages[1].second.push_back({""}); }, ""},
      {"too many connectors",
       [](TOldRecord& r) { r.Children["c"].Connectors.assign(10001, TOldConnectorRecord{"x"}); }, ""},
      {"negative settings size", [](TOldRecord& r) { r.Children["c"].SettingsSize = -1; }, ""},
      {"settings size 43 with a marker", [](TOldRecord& r) { r.SettingsSize = 43; }, ""},
      {"variable of a type without a size",
       [](TOldRecord& r) {
         TOut vars;
         vars.I32(1);
         vars.Ansi("q");
         vars.U8(3);
         vars.U8(0);
         vars.U16(0xFFFE);
         vars.Zeros(8);
         r.Variables = vars.Bytes;
       },
       ""},
      {"variable larger than the stream",
       [](TOldRecord& r) {
         TOut vars;
         vars.I32(1);
         vars.Ansi("q");
         vars.U8(0);
         vars.U8(0);
         vars.U16(0xFFFE);
         for (int i = 0; i < 4; ++i) vars.U16(0xFFFF);
         r.Variables = vars.Bytes;
       },
       ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TRecordingDesktop desktop;
    TOldRecord board = OldestBoard();
    c.tamper(board);
    std::unique_ptr<TObj> root = Open(board.Tree(), 400);
    ExpectFailedOpen(*root);
    ASSERT_EQ(desktop.boxes().size(), 1u);
    EXPECT_EQ(desktop.boxes()[0].text, Damage(c.number));
  }
}

// Every cut of an oldest tree fails cleanly (or reads what it holds).
TEST_F(OldBoards, EveryCutOfAnOldestTreeFailsCleanly) {
  const std::vector<std::uint8_t> bytes = OldestBoard().Tree();
  for (std::size_t cut = 1; cut < bytes.size(); cut += 13) {
    SCOPED_TRACE(cut);
    TRecordingDesktop desktop;
    std::unique_ptr<TObj> root = Open(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + cut), 400);
    ExpectFailedOpen(*root);
    ASSERT_EQ(desktop.boxes().size(), 1u);
    EXPECT_EQ(desktop.boxes()[0].text.rfind("部品が正しく読み込めません。", 0), 0u);
  }
}

// ---- 501 to 554 ----

// Four children, one of each settings generation, and a board root of the
// current one with values that every generation converts.
TRecord Board502() {
  TRecord first;  // first generation, own mode 7, parent mode 9
  first.Name = "1a";
  first.Settings.MouseFlags = 0x01;
  first.Settings.MouseModes = 0x97;
  first.Settings.AnimCount = 3;
  first.Settings.AnimRunning = 1;
  first.Settings.MoveTargetPos = 2;

  TRecord sound;  // first generation too, own mode 6, parent mode 7
  sound.Name = "s~1";
  sound.Kind = kKindSound;
  sound.Flags = 2;  // Local
  sound.Settings.MouseFlags = 0x20;
  sound.Settings.MouseModes = 0x76;
  sound.Pages = {{"0\t", {}}, {"1\tPLAY", {}}};

  TRecord second;  // 0x40: the running state is taken from the run flags
  second.Name = "g";
  second.Settings.MouseFlags = 0x44;
  second.Settings.Run = 0x11;
  second.Settings.PageMoveRunning = 1;
  second.Settings.AnimCount = 11;
  second.Settings.AnimCountLeft = 5;
  second.Settings.DefaultPageEffect = 0x30405;

  TRecord third;  // 0x80: the low byte of the page effect doubles
  third.Name = "h";
  third.Settings.MouseFlags = 0x84;
  third.Settings.DefaultPageEffect = 0x000401FF;

  TRecord root;
  root.Name = "板";
  root.Source = "n := 3;";
  root.Settings.AnimMode = 0xFE;  // -2
  root.Settings.MouseModes = 0x95;
  root.Pages = {{"0\t", {{"1a", 100, 1, 5, 6, 1, 1, 0.5, 0.75}, {"g", 255, 0, 7}}},
                {"1\t", {{"h", 255, 0, 8}, {"s~1"}}}};
  root.PagePos = 1;
  root.Children = {first, sound, second, third};
  return root;
}

TEST_F(OldBoards, Version502ConvertsEachSettingsGeneration) {
  TRecordWriter writer;
  writer.StateBytes = 44;
  std::unique_ptr<TObj> root = Open(writer.Tree(Board502()), 502);
  ASSERT_NE(root->Kind, kKindBlank) << ::testing::PrintToString(Boxes());
  EXPECT_EQ(Boxes(), std::vector<std::string>{"s~1 の親の親ﾍﾟｰｼﾞに対する操作は削除されました。"});

  // Current generation: only what every generation gets.
  EXPECT_EQ(root->AnimMode, 2);
  EXPECT_EQ(root->AnimDirection, 1);
  EXPECT_EQ(root->MouseModes, 0x15);
  EXPECT_EQ(root->CurPage, 1);
  EXPECT_EQ(root->Source, "n #= 3;");

  TObj* first = root->FindChild("_1a");
  TObj* sound = root->FindChild("s~1");
  TObj* second = root->FindChild("g");
  TObj* third = root->FindChild("h");
  ASSERT_TRUE(first && sound && second && third) << ::testing::PrintToString(ChildNames(*root));
  EXPECT_EQ(first->MouseModes, 0x10);
  EXPECT_EQ(first->MouseFlags, 0x54);
  EXPECT_EQ(first->AnimCount, 4);
  EXPECT_EQ(first->AnimRunning, 0);
  EXPECT_EQ(first->MoveTargetPos, -1.0);

  EXPECT_EQ(sound->MouseModes, 0x70);
  EXPECT_EQ(sound->MouseFlags, 0x41);
  EXPECT_EQ(sound->Local, 1);
  EXPECT_EQ(sound->Clip, 1);

  EXPECT_EQ(second->AnimRunning, 1);
  EXPECT_EQ(second->PageMoveRunning, 0);
  EXPECT_EQ(second->AnimCount, 0);
  EXPECT_EQ(second->AnimCountLeft, 0);
  EXPECT_EQ(second->DefaultPageEffect, 0u);
  EXPECT_EQ(second->MouseFlags, 0x44);

  EXPECT_EQ(third->DefaultPageEffect, 0x000401FEu);

  // 44-byte states: every field read in place, no page position of their own.
  const TObjPageState& s = *(*root->Pages[0].States)[0];
  EXPECT_EQ(s.Child, first);
  EXPECT_EQ(s.Alpha, 100);
  EXPECT_EQ(s.TargetPage, 1);
  EXPECT_EQ(s.Y, 6);
  EXPECT_EQ(s.Angle, 0.5);
  EXPECT_EQ(s.PagePos, 0);
  EXPECT_EQ((*root->Pages[0].States)[1]->X, 7);
  EXPECT_EQ((*root->Pages[1].States)[0]->X, 8);
}

TEST_F(OldBoards, Version501ReadsFullStates) {
  TRecord board = Board502();
  std::unique_ptr<TObj> root = Open(TRecordWriter{}.Tree(board), 501);
  ASSERT_NE(root->Kind, kKindBlank) << ::testing::PrintToString(Boxes());
  EXPECT_EQ((*root->Pages[0].States)[0]->PagePos, 0.75);
  EXPECT_EQ((*root->Pages[0].States)[1]->X, 7);
}

TEST_F(OldBoards, Version520GoesOnAfterARefusedEquationAndNamesItsDamage) {
  TOut refused;
  refused.I32(0);
  refused.I32(70000);  // more indexes than an equation may have
  TRecord board = Board502();
  board.Children[2].Equations = {refused.Bytes};
  TRecordWriter writer;
  writer.StateBytes = 44;
  std::unique_ptr<TObj> root = Open(writer.Tree(board), 520);
  EXPECT_NE(root->Kind, kKindBlank) << ::testing::PrintToString(Boxes());

  struct TCase {
    const char* what;
    void (*tamper)(TRecord&);
    const char* number;
  };
  const TCase cases[] = {
      {"name beginning with *",
       [](TRecord& r) {
         r.Children[3].Name = "*h";
         r.Pages[1].States[0].Child = "*h";
       },
       "#9"},
      {"page position past the pages", [](TRecord& r) { r.Children[0].PagePos = 1; }, "#10"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TRecordingDesktop desktop;
    TRecord damaged = Board502();
    c.tamper(damaged);
    ExpectFailedOpen(*Open(writer.Tree(damaged), 520));
    ASSERT_FALSE(desktop.boxes().empty());
    EXPECT_EQ(desktop.boxes().back().text, Damage(c.number));
  }
}

// ---- 555 to 979 ----

TRecord Board600() {
  TRecord b;
  b.Name = "部品~2";
  b.Memo = "ﾒﾓ";
  TRecord digit;
  digit.Name = "1x";
  TRecord root;
  root.Name = "黒板";
  root.Text = "文字";
  root.DataLines = {"データ,1"};
  root.Source = "t = \"あ\" + \"い\";";
  root.Pages = {{"0\t表紙", {{"部品~2"}, {"1x"}}}};
  root.Children = {b, digit};
  return root;
}

TEST_F(OldBoards, Version600ReadsShiftJisTextsAndKeepsItsNames) {
  desktop_.Press("はい(&Y)");
  std::unique_ptr<TObj> root = Open(TRecordWriter{}.Tree(Board600()), 600);
  ASSERT_NE(root->Kind, kKindBlank) << ::testing::PrintToString(Boxes());
  EXPECT_EQ(root->Name, "黒板");
  EXPECT_EQ(root->Text, "文字");
  EXPECT_EQ(root->DataLines, std::vector<std::string>{"データ,1"});
  EXPECT_EQ(root->Pages[0].Text, "0\t表紙");
  // "~" and a leading digit are kept; the children are sorted by name.
  EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"1x", "部品~2"}));
  EXPECT_EQ(root->FindChild("部品~2")->Memo, "ﾒﾓ");
  // The question named the board.
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].rfind("黒板 部品の古いバージョンの関係式において", 0), 0u);
  EXPECT_EQ(root->Source, "t = \"あ\" !! \"い\";");
}

TEST_F(OldBoards, Version600NamesItsDamage) {
  TOut refused;
  refused.I32(0);
  refused.I32(70000);
  struct TCase {
    const char* what;
    std::function<void(TRecord&)> tamper;
    const char* number;
  };
  const TCase cases[] = {
      {"name beginning with *",
       [](TRecord& r) {
         r.Children[1].Name = "*1x";
         r.Pages[0].States[1].Child = "*1x";
       },
       "#5"},
      {"refused equation", [&](TRecord& r) { r.Children[0].Equations = {refused.Bytes}; }, "#6"},
      {"no pages", [](TRecord& r) { r.Children[0].Pages.clear(); }, "#7"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TRecordingDesktop desktop;
    TRecord damaged = Board600();
    c.tamper(damaged);
    ExpectFailedOpen(*Open(TRecordWriter{}.Tree(damaged), 600));
    ASSERT_EQ(desktop.boxes().size(), 1u);
    EXPECT_EQ(desktop.boxes()[0].text, Damage(c.number));
  }
}

// A compiled part's variable list as a record of data version 555 to 979
// stores it: own variables numbered from `first`, attributes of the part
// itself under number 0.
void PutVariables(TObj& part, int first, TRecord& record) {
  TPFile scratch("");
  TVFile out(&scratch, "v");
  int number = first;
  for (const TVariableEntry& entry : part.Variables) {
    TOut texts;
    texts.Ansi(entry.Name);
    out.Write(texts.Bytes.data(), static_cast<std::int32_t>(texts.Bytes.size()));
    out.WriteInt(static_cast<std::int32_t>(entry.Key));
    texts.Bytes.clear();
    texts.Ansi(entry.Text);
    out.Write(texts.Bytes.data(), static_cast<std::int32_t>(texts.Bytes.size()));
    if (KeyAttributeId(entry.Key) != 0) {
      out.WriteInt(0);
    } else if (entry.Value) {
      out.WriteInt(number++);
      entry.Value->WriteToStream(out);
    } else {
      out.WriteInt(-1);
    }
  }
  record.VariableBytes = ReadStream(scratch, "v");
  record.VariableEntries = static_cast<std::int32_t>(part.Variables.size() * 2);
  record.OwnVariables = number - first;
}

// From 970 on the stored code is used as read; before, the statements are
// compiled again from their text on opening.
TEST_F(OldBoards, StoredCodeIsKeptFromVersion970) {
  TObj scratch(nullptr, "s", kKindControl, 0);
  scratch.Source = "n = 3;";
  prog_.CompilePart(&scratch, false);
  TRecord root;
  root.Name = "r";
  root.Source = "n = 4;";
  root.Code = scratch.Code;
  PutVariables(scratch, 1, root);
  for (int version : {969, 970}) {
    SCOPED_TRACE(version);
    std::unique_ptr<TObj> board = Open(TRecordWriter{}.Tree(root), version);
    ASSERT_NE(board->Kind, kKindBlank) << ::testing::PrintToString(Boxes());
    if (version == 970) {
      EXPECT_EQ(board->Code, scratch.Code);
    } else {
      EXPECT_NE(board->Code, scratch.Code);
      EXPECT_EQ(VariableValue(board.get(), "n"), 4);
    }
  }
}

}  // namespace
