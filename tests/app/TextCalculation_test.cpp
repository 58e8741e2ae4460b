// A formula typed into a text part of the running board becomes a working
// calculation part; lines of values become a table. The texts the formula
// becomes, the statements written for each kind of part and the one undo
// step are checked here.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppFixture.h"
#include "app/ProgramHosts.h"
#include "board/JournalBoardHost.h"
#include "journal/JournalHost.h"
#include "journal/UndoHistory.h"
#include "board/ValueFormula.h"
#include "board/ValueObjF.h"
#include "parts/TextObjData.h"
#include "parts/table/TableObjData.h"
#include "script/PrintF.h"
#include "script/Prog.h"

namespace {

// The hub, noting each part reported as replaced with the kind it had.
class TReplaceWatch : public TCommToBLinkF {
 public:
  // Registering itself in the constructor means reports reach this watch from the moment the
  // fixture's run starts.
  TReplaceWatch() { SetChangeHub(this); }
  // Records the old part's kind (-1 for null) and the new part's name (empty for null), then
  // forwards to the base, so normal handling still happens.
  void NotifyPartReplace(TObj* oldPart, TObj* newPart, int page, TObj* source) override {
    Replaced.push_back({oldPart ? oldPart->Kind : -1, newPart ? newPart->Name : std::string()});
    TCommToBLinkF::NotifyPartReplace(oldPart, newPart, page, source);
  }
  struct TReport {
    int OldKind;
    std::string NewName;
  };
  std::vector<TReport> Replaced;
};

// The cases show how NormalizeFormula treats typed text. A line break keeps its own characters and
// a comma follows it. Operands separated by a space are joined with "!!". A condition without an
// else gets :"" when more lines follow. A semicolon becomes a comma, and a comma before an if
// becomes a semicolon. Empty text stays empty.
TEST(Formula, LinesAndLooseOperandsBecomeOneExpression) {
  const struct {
    const char* typed;
    const char* expected;
  } cases[] = {
      {"x=1\ny=2", "x=1\n,y=2"},
      {"a b", "a !!b"},
      {"c>0?x=1\nz", "c>0?x=1:\"\"\n,z"},
      {"c>0?x=1\r\nz", "c>0?x=1:\"\"\r\n,z"},
      // The last line is not completed.
      {"c>0?x=1", "c>0?x=1"},
      {"c>0?x=1:2\nz", "c>0?x=1:2\n,z"},
      {"a=1;b", "a=1,b"},
      {"a=1,if(b){c=2}", "a=1;if(b){c=2}"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeFormula(c.typed), c.expected) << c.typed;
}

TEST(Formula, NamesPointAtTheParentAndOtherPartsAreAskedFor) {
  TFormulaTokens tokens = SplitFormula("Foo@v + @v + @x + @@a + b + \"q\\\"\" + @Set(1)");
  std::vector<std::string> asked;
  RewriteFormulaNames(tokens, [&](const std::string& name) { asked.push_back(name); });
  std::string joined;
  // Each token is rejoined with the gap in front of it, so the rewritten text can be compared as
  // one string.
  for (const TFormulaToken& token : tokens.Tokens) joined += token.Gap + token.Text;
  // Traced: Foo@v becomes @Foo@v, @v becomes v, @x and @@a stay, the bare b becomes @@b, the
  // string with its escaped quote is untouched, and @Set(1) becomes Set(1). Only Foo, the name
  // before the @, is asked for.
  EXPECT_EQ(joined, "@Foo@v + v + @x + @@a + @@b + \"q\\\"\" + Set(1)");
  EXPECT_EQ(asked, std::vector<std::string>{"Foo"});
}

// A loop needs an assignment, a comma and a limit on the same line. A trailing comma, a line break
// before the limit, or a comma inside call parentheses does not count.
TEST(Formula, CountingIsAnAssignmentFollowedByALimit) {
  const struct {
    const char* formula;
    bool loop;
  } cases[] = {
      {"i = 1, 10", true},
      {"i = 1, 10, s = s + i", true},
      {"a = 1, b = 2", false},
      {"x = f(1, 2)", false},
      {"i = 1,", false},
      {"i = 1\n, 10", false},
      {"x", false},
  };
  for (const auto& c : cases) {
    TFormulaTokens tokens = SplitFormula(c.formula);
    // Names are rewritten before the shape is read, as in every test here that reads a shape.
    RewriteFormulaNames(tokens, [](const std::string&) {});
    EXPECT_EQ(ReadFormulaShape(tokens).Loop, c.loop) << c.formula;
  }
}

// For x = 5 the target gets the @@ form. The condition compares it with == against the same right
// side, and the clearing assigns an empty string. A literal right side is expected to count as a
// constant start value.
TEST(Formula, TheConditionAndTheClearingComeFromTheAssignment) {
  TFormulaTokens tokens = SplitFormula("x = 5");
  RewriteFormulaNames(tokens, [](const std::string&) {});
  const TFormulaShape shape = ReadFormulaShape(tokens);
  EXPECT_EQ(shape.Target, "@@x");
  EXPECT_EQ(shape.Code, "@@x = 5");
  EXPECT_EQ(shape.Condition, "@@x== 5");
  EXPECT_EQ(shape.Clearing, "@@x =\"\"");
  EXPECT_TRUE(shape.ConstantInit);
}

class TextCalculation : public AppTest {
 protected:
  // The board is made and the run started in the body, after the members, so the watch is already
  // the hub when the run begins.
  TextCalculation() {
    board = Board(1024, 768);
    sim.StartRun(board);
  }
  ~TextCalculation() override { sim.StopRun(true, true); }

  // Makes a text part directly on the board.
  TObj* Text(const std::string& text) {
    TObj* part = new TObj(board, "Text", kKindText, 0);
    part->GetTypeData<TTextObjData>()->SetText(text, 24, nullptr);
    return part;
  }
  TObj* Calculate(const std::string& text) {
    TObj* part = Text(text);
    // The same pointer is returned, and the tests read its Kind afterwards, so a conversion is
    // seen on the object passed in.
    sim.MakeCalculationFromText(part);
    return part;
  }
  static TTableObjData& Table(TObj* part) { return *part->GetTypeData<TTableObjData>(); }
  // Returns the first direct child with that name, or nullptr if there is none.
  static TObj* Child(TObj* parent, const std::string& name) {
    for (TObj* child : parent->Children)
      if (child->Name == name) return child;
    return nullptr;
  }

  TReplaceWatch watch;
  TProgramHosts hosts;
  TPrintF print;
  TProgF prog;
  TObj* board = nullptr;
};

// Each formula kind is turned into a table part whose Source holds the statements. A plain
// expression or a bare variable gets a Table display. An assignment or a counting loop gets a
// check box. A title line followed by a formula or a message gets a push button.
TEST_F(TextCalculation, EachFormulaGetsItsStatements) {
  const struct {
    const char* typed;
    const char* statements;
    TDisplayKind kind;
  } cases[] = {
      {"x*2", "@d=@@x*2,@d;\r\n", TDisplayKind::Table},
      {"x", "@d=@@x;\r\n@@x=@d;\r\n", TDisplayKind::Table},
      {"y = x * 2", "if(@d){\r\n@@y = @@x * 2;\r\n}\r\n", TDisplayKind::CheckBox},
      {"x = 5",
       "if(@d){ @@x = 5; }\r\nelse{(#@@x== 5)?@@x =\"\";@d=0;}\r\n@d=&=(@@x== 5);\r\n", TDisplayKind::CheckBox},
      {"i = 1, 10",
       "if(@d){\r\n  @@i=1,start=1;\r\n  (@@i<(10))?@@i#=@@i+1:\r\n  ((@mx>0)?@d=0:@@i#=1);\r\n}else{\r\n  start=0;\r\n}\r\n",
       TDisplayKind::CheckBox},
      {"Start\r\nn = n + 1", "@@Start,@d=1;\r\n@@Start,@d=0;\r\nif(@d){\r\n\r\n@@n = @@n + 1;\r\n}\r\n",
       TDisplayKind::PushButton},
      {"Hint\r\nThe answer is 42",
       "@@Hint,@d=1;\r\n@@Hint,@d=0;\r\nif(@d){ @@set(\"Message\",\"The answer is 42\"); }\r\n", TDisplayKind::PushButton},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    TObj* part = Calculate(c.typed);
    ASSERT_EQ(part->Kind, kKindTable);
    EXPECT_EQ(part->Source, c.statements);
    EXPECT_EQ(Table(part).GetDisplayKind(), c.kind);
    EXPECT_EQ(part->Alpha, TValueObjF::kCalculationAlpha);
    EXPECT_FALSE(prog.ErrorFlag);
    // The part is deleted, so each case starts from the same board.
    part->DeleteFromPage(-1, nullptr);
  }
}

TEST_F(TextCalculation, AComputedValueIsYellowAndTakesNoTypingWhileAVariableFieldDoes) {
  TObj* computed = Calculate("x*2");
  EXPECT_EQ(Table(computed).DispItems[0].wallcolor1, 0xFFFF80u);
  EXPECT_EQ(Table(computed).DispItems[0].inputenablemode, 0);
  // 160 by 40 units, each side cut to whole pixels.
  EXPECT_GT(computed->Height, 0);
  // With sides in the ratio 160 to 40 and each side rounded to whole pixels, a height of 10 allows
  // widths from 40 up to 43.
  EXPECT_GE(computed->Width, 4 * computed->Height);
  EXPECT_LT(computed->Width, 4 * computed->Height + 4);
  // The formula stands left of its box.
  ASSERT_EQ(computed->Children.size(), 1u);
  EXPECT_EQ(computed->Children[0]->GetTypeData<TTextObjData>()->GetText(), "x*2");
  // The label's X is compared with minus half the box's width, so child positions are read from
  // the part's centre here.
  EXPECT_LT(computed->Children[0]->X, -computed->Width / 2 + 1);

  TObj* input = Calculate("x");
  EXPECT_EQ(Table(input).DispItems[0].wallcolor1, 0xFFFFFFu);
  EXPECT_EQ(Table(input).DispItems[0].inputenablemode, 1);

  // A check box is square, its formula right of it.
  TObj* box = Calculate("y = x * 2");
  EXPECT_EQ(box->Width, box->Height);
  ASSERT_EQ(box->Children.size(), 1u);
  EXPECT_GT(box->Children[0]->X, box->Width / 2);
  // The label of a counting box turns with its mirrored box.
  TObj* counter = Calculate("i = 1, 10");
  ASSERT_EQ(counter->Children.size(), 1u);
  EXPECT_EQ(counter->Children[0]->Source, "@mx=abs(#@mx)*(@@mx>0)?1:-1");
}

TEST_F(TextCalculation, APushButtonShowsItsTitleAndGetsAFieldForTheTitlesVariable) {
  TObj* button = Calculate("Start\r\nn = n + 1");
  EXPECT_EQ(button->GetMouseMode(), 2);
  TObj* face = Child(button, "Label");
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->GetTypeData<TTextObjData>()->GetText(), "Start");
  // The field of the title's variable hangs below the button; the target
  // gets none.
  EXPECT_EQ(button->Name, "Start");
  TObj* field = nullptr;
  // The field is taken as the last table among the board's children other than the button.
  for (TObj* child : board->Children)
    if (child != button && child->Kind == kKindTable) field = child;
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->Source, "@d=@@Start;\r\n@@Start=@d;\r\n");
  EXPECT_EQ(field->Kind, kKindTable);
  // A smaller Y is expected for the field, which sits below the button.
  EXPECT_LT(field->Y, button->Y);
  EXPECT_EQ(Child(board, "n"), nullptr);
}

TEST_F(TextCalculation, AFormulaThatDoesNotCompileStaysTextWithTheMessagesBelowIt) {
  TObj* part = Calculate("x = (");
  EXPECT_EQ(part->Kind, kKindText);
  EXPECT_EQ(part->Source, "@@x = (");
  TObj* label = Child(part, "Label");
  ASSERT_NE(label, nullptr);
  const std::string text = label->GetTypeData<TTextObjData>()->GetText();
  EXPECT_EQ(text.rfind(" syntax error ", 0), 0u);
  // Something must follow the " syntax error " prefix, so the compiler's message is shown and not
  // just a fixed word.
  EXPECT_GT(text.size(), std::string(" syntax error ").size());
  // The scratch copy of the trial compile is gone.
  int texts = 0;
  // Exactly one text part may remain on the board: the part itself, with no copy left by the trial
  // compile.
  for (TObj* child : board->Children) texts += child->Kind == kKindText;
  EXPECT_EQ(texts, 1);

  // Building again replaces the label instead of adding one.
  sim.MakeCalculationFromText(part);
  int labels = 0;
  // Children are counted by the "Label" name prefix, so a second label with a numbered name would
  // also be caught.
  for (TObj* child : part->Children) labels += child->Name.rfind("Label", 0) == 0;
  EXPECT_EQ(labels, 1);
}

TEST_F(TextCalculation, ANamedPartOfTheFormulaIsMadeBesideIt) {
  Calculate("Foo@v*2");
  TObj* foo = Child(board, "Foo");
  ASSERT_NE(foo, nullptr);
  EXPECT_EQ(foo->Kind, kKindText);
  EXPECT_EQ(foo->GetTypeData<TTextObjData>()->GetText(), "Foo");
}

TEST_F(TextCalculation, LinesOfValuesBecomeATableReportedAsOneReplacement) {
  // Cleared, so only the reports from this one conversion are counted.
  watch.Replaced.clear();
  TObj* part = Calculate("1,2,3\r\n4,5,6\r\n7,8,9");
  EXPECT_EQ(part->Name, "Table");
  ASSERT_EQ(part->Kind, kKindTable);
  EXPECT_EQ(Table(part).ColCount, 3);
  EXPECT_EQ(Table(part).RowCount, 3);
  TObj* label = Child(part, "Label");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetTypeData<TTextObjData>()->GetText(), "@D");
  ASSERT_EQ(watch.Replaced.size(), 1u);
  EXPECT_EQ(watch.Replaced[0].OldKind, kKindText);
  EXPECT_EQ(watch.Replaced[0].NewName, "Table");
}

TEST_F(TextCalculation, ACalculationIsOneReplacementToo) {
  watch.Replaced.clear();
  Calculate("y = x * 2");
  ASSERT_EQ(watch.Replaced.size(), 1u);
  EXPECT_EQ(watch.Replaced[0].OldKind, kKindText);
}

TEST_F(TextCalculation, NothingHappensOutsideARunOrToAPartThatIsNoText) {
  TObj* table = new TObj(board, "T", kKindTable, 0);
  // A table is not a text, so the call leaves it alone; after StopRun even a text stays text.
  sim.MakeCalculationFromText(table);
  EXPECT_EQ(table->Kind, kKindTable);
  sim.StopRun(true, true);
  TObj* part = Calculate("x*2");
  EXPECT_EQ(part->Kind, kKindText);
}

TEST_F(TextCalculation, ADraggedVariableBecomesAFieldOfItsDimensions) {
  TObj* home = board;
  TValueObjF builder;
  builder.HomePart = home;
  builder.SourcePart = home;
  builder.DimCount = 2;
  builder.Dims = {3, 200};
  builder.MakeVariableField("v");
  TObj* field = builder.ResultPart;
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(Table(field).ColCount, 3);
  // The second dimension of 200 is expected to give 100 rows, while the first gives 3 columns.
  EXPECT_EQ(Table(field).RowCount, 100);
  EXPECT_EQ(field->Width, 480);
  // At 160 by 40 units per cell: 3 × 160 = 480 wide and 100 × 40 = 4000 high.
  EXPECT_EQ(field->Height, 4000);
  EXPECT_EQ(field->Source, "@d = @@v;\r\n@@v = @d;\r\n");
  EXPECT_EQ(field->Alpha, TValueObjF::kCalculationAlpha);
}

}  // namespace

namespace {

TEST_F(TextCalculation, OneUndoBringsTheTextBack) {
  // Uses the fixture's dm, and is unset before journalHost goes out of scope at the end of the
  // test.
  TJournalBoardHost journalHost{dm};
  SetJournalHost(&journalHost);
  Calculate("y = x * 2");
  // The undo is first requested and then run from the history of the watch, which is the hub.
  watch.RequestUndo();
  UndoHistoryOf(&watch)->RunPendingUndo();
  SetJournalHost(nullptr);
  int texts = 0, tables = 0;
  for (TObj* child : board->Children) {
    texts += child->Kind == kKindText && child->GetTypeData<TTextObjData>()->GetText() == "y = x * 2";
    tables += child->Kind == kKindTable;
  }
  EXPECT_EQ(texts, 1);
  EXPECT_EQ(tables, 0);
}

}  // namespace

namespace {

// Changing the button's program line and building again must rewrite the button's Source in place.
// No part is added on the board or under the button, and the edited line stays text. The rewritten
// Source also drops the blank line that the first build left after if(@d){.
TEST_F(TextCalculation, EditingAButtonsProgramLineRewritesItsStatementsWithoutNewParts) {
  TObj* button = Calculate("Start\r\nn = n + 1");
  TObj* program = nullptr;
  for (TObj* child : button->Children)
    if (child->Name != "Label") program = child;
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(program->GetTypeData<TTextObjData>()->GetText(), "n = n + 1");
  const std::size_t parts = board->Children.size(), labels = button->Children.size();

  program->GetTypeData<TTextObjData>()->SetText("n = n + 2", 24, nullptr);
  sim.MakeCalculationFromText(program);
  EXPECT_EQ(button->Source, "@@Start,@d=1;\r\n@@Start,@d=0;\r\nif(@d){\r\n@@n = @@n + 2;\r\n}\r\n");
  EXPECT_EQ(board->Children.size(), parts);
  EXPECT_EQ(button->Children.size(), labels);
  EXPECT_EQ(program->Kind, kKindText);
}

TEST_F(TextCalculation, TwoFormulaLinesMakeASquareCheckBoxWithoutFace) {
  TObj* box = Calculate("a = 1\r\nb = a + 1");
  ASSERT_EQ(box->Kind, kKindTable);
  EXPECT_EQ(Table(box).GetDisplayKind(), TDisplayKind::CheckBox);
  EXPECT_EQ(box->Width, box->Height);
  EXPECT_EQ(Child(box, "Label"), nullptr);
  // Without a title line the two formulas share one if(@d) block, joined by the line break and a
  // comma from normalizing.
  EXPECT_EQ(box->Source, "if(@d){\r\n@@a = 1\r\n,@@b = @@a + 1;\r\n}\r\n");
}

}  // namespace
