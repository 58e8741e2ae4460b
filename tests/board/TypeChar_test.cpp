/*
 * Tests for typing on the board and the work around it, run through the engine fixture. Characters
 * sent to the board either make a new text part or edit the text of the part they reach. The tests
 * also fix how the template for new text is chosen and copied, where new parts land in board
 * units, and how copies, pages and the message guard behave when parts are added. Every test
 * starts from a centred 800 x 600 board.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "board/EngineFixture.h"
#include "core/Messages.h"
#include "parts/TextObjData.h"
#include "parts/TextPartRecord.h"
#include "platform/VirtualKeys.h"
#include "script/run/SimMain.h"

namespace {

// A board of 800 x 600 shown centred, as the main window shows it: client
// (x, y) is board (x - 400, 300 - y).
class TypeCharTest : public EngineTest {
 protected:
  TypeCharTest() { board = ShownCentred(800, 600); }
  TObj* TextPart(TObj* parent, const std::string& text) {
    TObj* part = new TObj(parent, "T", kKindText, parent->CurPage);
    part->SetText(text);
    return part;
  }
  // Each character goes to the selected part if there is one, else to the board. The first
  // character makes and selects a text part, so the rest of the string edits that part instead of
  // making a new part for each character.
  void Type(const std::u32string& characters) {
    for (char32_t c : characters) dm.TypeCharOnBoard(sim.SelectedPart ? sim.SelectedPart : board, c);
  }
  // Only the board's direct children are looked at; a text part nested inside another part is not
  // counted.
  std::vector<TObj*> TextParts() const {
    std::vector<TObj*> parts;
    for (TObj* child : board->Children)
      if (child->Kind == kKindText) parts.push_back(child);
    return parts;
  }

  TObj* board = nullptr;
};

TEST_F(TypeCharTest, TypingWithNothingSelectedMakesATextPartAtThePointer) {
  main.PointerOver = true;
  // By the fixture's mapping, client (500, 200) is board (500 - 400, 300 - 200) = (100, 100),
  // which is what X and Y are checked against below.
  main.PointerX = 500;
  main.PointerY = 200;
  Type(U"Hello");
  const std::vector<TObj*> parts = TextParts();
  ASSERT_EQ(parts.size(), 1u);
  TObj* text = parts[0];
  EXPECT_EQ(text->Name, "Text");
  EXPECT_EQ(text->Text, "Hello");
  EXPECT_DOUBLE_EQ(text->X, 100);
  EXPECT_DOUBLE_EQ(text->Y, 100);
  EXPECT_EQ(text->MouseFlags & 0x0F, 4);
  EXPECT_EQ(sim.SelectedPart, text);
  EXPECT_EQ(dm.LastTypedPart.Get(), text);
}

TEST_F(TypeCharTest, WithThePointerAwayTheTextGoesToTheMiddle) {
  // The pointer is not over the window here, so the new part takes the board's centre, (0, 0) in
  // board units.
  Type(U"A");
  ASSERT_EQ(TextParts().size(), 1u);
  EXPECT_DOUBLE_EQ(TextParts()[0]->X, 0);
  EXPECT_DOUBLE_EQ(TextParts()[0]->Y, 0);
}

TEST_F(TypeCharTest, BlanksAndControlCharactersOnTheBoardMakeNothing) {
  for (char32_t c : {U' ', U'\r', U'\b', char32_t{27}, char32_t{19}}) dm.TypeCharOnBoard(board, c);
  EXPECT_TRUE(TextParts().empty());
  // Nor does a character typed with Ctrl held.
  dm.KeyShift = kCtrlKey;
  dm.TypeCharOnBoard(board, U'a');
  EXPECT_TRUE(TextParts().empty());
}

TEST_F(TypeCharTest, KeysEditTheTextOfATextPart) {
  struct Case {
    std::string before;
    char32_t key;
    std::string after;
  };
  // Backspace removes one whole character: a CR LF pair together, or one multi-byte character. On
  // empty text it leaves the text empty. Enter appends CR LF, a space or any other printable
  // character is appended, and the two control characters leave the text as it was.
  const Case cases[] = {
      {"abc", U'\b', "ab"},         {"ab\r\n", U'\b', "ab"},     {"a\r\n", U'\b', "a"},
      {"日本", U'\b', "日"},        {"", U'\b', ""},
      {"ab", U'\r', "ab\r\n"},      {"ab", U' ', "ab "},         {"ab", U'語', "ab語"},
      {"ab", char32_t{27}, "ab"},   {"ab", char32_t{9}, "ab"},
  };
  TObj* part = TextPart(board, "");
  for (const Case& c : cases) {
    part->SetText(c.before);
    dm.TypeCharOnBoard(part, c.key);
    EXPECT_EQ(part->Text, c.after) << c.before << " + " << static_cast<int>(c.key);
  }
  // Typing into the part is enough to make it the selected part.
  EXPECT_EQ(sim.SelectedPart, part);
  // Shift+Enter and anything with Ctrl leave the text.
  dm.KeyShift = kShiftKey;
  // The last case left "ab", so an unchanged "ab" shows Shift+Enter added nothing.
  dm.TypeCharOnBoard(part, U'\r');
  EXPECT_EQ(part->Text, "ab");
}

TEST_F(TypeCharTest, BackspaceTakesCrLfAsAPairOnlyAfterAnotherCharacter) {
  EXPECT_EQ(TTmExeDM::Backspaced("ab\r\n"), "ab");
  EXPECT_EQ(TTmExeDM::Backspaced("a\r\n"), "a");
  // With nothing before it, CR LF is not taken as a pair: only the line feed goes and the carriage
  // return stays.
  EXPECT_EQ(TTmExeDM::Backspaced("\r\n"), "\r");
  EXPECT_EQ(TTmExeDM::Backspaced("日\n"), "日");
  // These two bytes begin a multi-byte character but do not finish it, and both are removed
  // together.
  EXPECT_EQ(TTmExeDM::Backspaced("\xE6\x97"), "");  // a broken sequence goes as one
  // The text part drops the carriage return left alone.
  TObj* part = TextPart(board, "\r\n");
  // Backspaced alone would leave "\r" here, so the empty result shows the text part removes that
  // remaining carriage return itself.
  dm.TypeCharOnBoard(part, U'\b');
  EXPECT_EQ(part->Text, "");
}

TEST_F(TypeCharTest, AKeyDuringAPressTakesTheStrokeBackAndDropsTheSelectionOnRelease) {
  dm.Press().PressState = 1;
  dm.TypeCharOnBoard(board, U'x');
  EXPECT_EQ(dm.Press().PointerMode, TPointerMode::DropSelection);
  dm.Press().PressState = 0;
}

TEST_F(TypeCharTest, TheTemplateIsAVisibleSingleTextPartOfThePage) {
  struct Case {
    const char* what;
    void (*spoil)(TObj*);
    bool taken;
  };
  // Going by the cases, a part is refused with more than one page or with Local set. The opacity
  // limit lies between 63 and 64. The scale limit lies between sizes 0.09 and 0.1, with a negative
  // scale judged by its size.
  const Case cases[] = {
      {"a plain text part", [](TObj*) {}, true},
      {"two pages", [](TObj* p) { p->Pages.push_back(TPageEntry{}); }, false},
      {"hidden", [](TObj* p) { p->Local = 1; }, false},
      {"opacity 63", [](TObj* p) { p->Alpha = 63; }, false},
      {"opacity 64", [](TObj* p) { p->Alpha = 64; }, true},
      {"scaled to 0.09", [](TObj* p) { p->ScaleY = -0.09; }, false},
      {"scaled to -0.1", [](TObj* p) { p->ScaleX = -0.1; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TObj* candidate = TextPart(board, "x");
    c.spoil(candidate);
    TObj* model = dm.GetTextTemplatePart(board);
    EXPECT_EQ(model == candidate, c.taken);
    if (!c.taken) {
      // A refused candidate leaves the engine's own template part to serve instead.
      EXPECT_EQ(model, dm.TextTemplatePart.get());
    }
    // The candidate is deleted so that the next case's candidate is again the board's only text
    // part.
    candidate->DeleteFromPage(-1, nullptr);
  }
}

TEST_F(TypeCharTest, ThePageBeforeServesWhenTheCurrentOneHasNoTemplate) {
  TObj* first = TextPart(board, "x");
  board->Pages.push_back(TPageEntry{});
  // The board now shows its second page, which holds no text part, so the part on the first page
  // is returned.
  board->SetPagePosition(1);
  EXPECT_EQ(dm.GetTextTemplatePart(board), first);
}

TEST_F(TypeCharTest, NewTextPartsTakeTheTemplatesLookButNotItsRunState) {
  TObj* model = TextPart(board, "model");
  model->SetScaleX(2);
  model->Source = "  \r\n";
  model->AnimRunning = 1;
  new TObj(model, "child", kKindExe, 0);
  Type(U"Z");
  std::vector<TObj*> parts = TextParts();
  ASSERT_EQ(parts.size(), 2u);
  // The template is the other text part, so whichever of the two is not the model is the new one.
  TObj* made = parts[0] == model ? parts[1] : parts[0];
  EXPECT_EQ(made->Text, "Z");
  EXPECT_DOUBLE_EQ(made->ScaleX, 2);
  EXPECT_TRUE(made->Children.empty());
  EXPECT_EQ(made->AnimRunning, 0);
  // A prefix check: rfind from position 0 finds "Text" only at the start, so a suffix after "Text"
  // is allowed.
  EXPECT_EQ(made->Name.rfind("Text", 0), 0u);
}

TEST_F(TypeCharTest, ABoardPartWithAScaleOfZeroKeepsTheTemplatesScale) {
  TObj* holder = new TObj(board, "holder", kKindControl, 0);
  holder->Width = 400;
  holder->Height = 300;
  // A horizontal scale of zero cannot be divided out. The checks below expect the template's
  // horizontal scale unchanged and its vertical scale divided by the holder's 2.
  holder->ScaleX = 0;
  holder->ScaleY = 2;
  main.ShownBoard = holder;
  dm.TypeCharOnBoard(holder, U'Q');
  ASSERT_EQ(holder->Children.size(), 1u);
  TObj* made = holder->Children[0];
  EXPECT_TRUE(std::isfinite(made->ScaleX));
  EXPECT_DOUBLE_EQ(made->ScaleX, dm.TextTemplatePart->ScaleX);
  EXPECT_DOUBLE_EQ(made->ScaleY, dm.TextTemplatePart->ScaleY / 2);
}

TEST_F(TypeCharTest, TheSettingsTemplateStreamReachesTheTemplatePart) {
  TTextPartSettings settings;
  settings.FontSize = 77;
  settings.TextColor = 0x123456;
  // The settings are written as a record into a scratch file and read back as raw bytes into the
  // template stream, the form LoadTextTemplateStreams reads.
  TVFile scratch(fileM.ScratchFile(), "template!0");
  scratch.Clear();
  WriteTextPartRecord(scratch, settings);
  scratch.Seek(0);
  dm.TextTemplateStream.assign(static_cast<std::size_t>(scratch.Size()), 0);
  scratch.Read(dm.TextTemplateStream.data(), static_cast<std::int32_t>(dm.TextTemplateStream.size()));
  scratch.Clear();
  dm.LoadTextTemplateStreams(true, false);
  const auto* text = dm.TextTemplatePart->GetTypeData<TTextObjData>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->FontSize, 77);
  EXPECT_EQ(text->GetTextColor(), 0x123456);
  // The configuration keeps what the template holds.
  const std::vector<std::uint8_t> kept = dm.TextTemplateStream;
  dm.TextTemplateStream.clear();
  // The stream is cleared first, so matching bytes can only come from writing the template part
  // out again.
  dm.KeepTextTemplateStreams();
  EXPECT_EQ(dm.TextTemplateStream, kept);
}

TEST_F(TypeCharTest, NewTextPartsAddedForTheEditorStartAtTheMiddleAndOpenIt) {
  dm.AddNewPart(TTmExeDM::TNewPartKind::Text, false);
  ASSERT_EQ(TextParts().size(), 1u);
  TObj* made = TextParts()[0];
  EXPECT_EQ(dm.TextEditorPart.Get(), made);
  EXPECT_EQ(dm.LastNewTextPart.Get(), made);
  // Placed at the board's centre, unlike typed text, which follows the pointer.
  EXPECT_EQ(made->X, 0);
  EXPECT_EQ(made->MouseFlags & 0x0F, 4);
  ASSERT_FALSE(main.CommandQueue.empty());
  EXPECT_EQ(main.CommandQueue.back().Code, TCommandCode::ShowTextEditor);
  EXPECT_TRUE(dm.TextEditorMode & TTmExeDM::kFromTemplate);
}

TEST_F(TypeCharTest, TheTextPenDressesItsPartWhereTheStrokeWas) {
  dm.LastStrokeRect = {500, 200, 520, 240};
  // Green, written down, on the third background.
  dm.EditTextPart(0x43000000 | 0x00FF00);
  ASSERT_EQ(TextParts().size(), 1u);
  TObj* made = TextParts()[0];
  // The part goes to the centre of the stroke rectangle, client (510, 220), which maps to board
  // (510 - 400, 300 - 220) = (110, 80).
  EXPECT_DOUBLE_EQ(made->X, 110);
  EXPECT_DOUBLE_EQ(made->Y, 80);
  const auto* text = made->GetTypeData<TTextObjData>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Vertical, 1);
  // A selected text part is edited as it is.
  sim.SelectPart(made);
  dm.EditTextPart(0);
  // With a text part selected, the editor mode is set to -2 and no second part is made.
  EXPECT_EQ(dm.TextEditorMode, -2);
  EXPECT_EQ(TextParts().size(), 1u);
}

TEST_F(TypeCharTest, ACopyCarriedOutOfItsFrameKeepsItsLook) {
  // A part turned on its own keeps its turn and scale.
  TObj* alone = new TObj(board, "alone", kKindExe, 0);
  alone->SetAngle(0.3);
  alone->SetScaleX(1.5);
  TObj* copy = TObj::CreateCopy(board, alone, true, 0);
  dm.KeepAppearanceOnReparent(copy, alone);
  EXPECT_NEAR(copy->Angle, 0.3, 1e-9);
  EXPECT_NEAR(copy->ScaleX, 1.5, 1e-9);
  // The vertical scale was never set and stays at 1.
  EXPECT_NEAR(copy->ScaleY, 1, 1e-9);

  // A child of a turned and scaled frame takes the frame's turn and scale.
  TObj* frame = new TObj(board, "frame", kKindControl, 0);
  frame->SetAngle(0.5);
  frame->SetScaleX(2);
  frame->SetScaleY(2);
  TObj* inner = new TObj(frame, "inner", kKindExe, 0);
  inner->SetAngle(0.25);
  inner->SetScaleX(1.5);
  inner->SetScaleY(1.5);
  TObj* out = TObj::CreateCopy(board, inner, true, 0);
  dm.KeepAppearanceOnReparent(out, inner);
  // The frame's turn and scale combine with the inner part's: angles add, 0.5 + 0.25 = 0.75, and
  // scales multiply, 2 x 1.5 = 3.
  EXPECT_NEAR(out->Angle, 0.75, 1e-9);
  EXPECT_NEAR(out->ScaleX, 3, 1e-9);
  EXPECT_NEAR(out->ScaleY, 3, 1e-9);
}

TEST_F(TypeCharTest, CarryingToTheNextPageAddsThePageAndPlacesThePart) {
  TObj* part = new TObj(board, "part", kKindExe, 0);
  dm.CarryPartToNextPage(part, board);
  EXPECT_EQ(board->PageCount(), 2);
  // The board had one page, so carrying adds a second page and moves to it.
  EXPECT_EQ(board->CurPage, 1);
  ASSERT_EQ(main.Insertions.size(), 1u);
  EXPECT_EQ(main.Insertions[0].Part, part);
  EXPECT_EQ(main.Insertions[0].Placement, 134);
  // A part already on its parent's next page is not placed again.
  board->SetPagePosition(0);
  // Going back to the first page with the part already on page 1: carrying it again must not
  // record a second insertion.
  StateOnParentPage(part, 1);
  dm.CarryPartToNextPage(part, board);
  EXPECT_EQ(main.Insertions.size(), 1u);
}

TEST_F(TypeCharTest, TheNextPageStepsOnAndAddsAPageAfterTheLast) {
  board->Pages.push_back(TPageEntry{});
  // With two pages, the first step only moves to page 1. The second step starts on the last page,
  // so it adds a third page and moves to it.
  dm.NextPage();
  EXPECT_EQ(board->CurPage, 1);
  EXPECT_EQ(board->PageCount(), 2);
  dm.NextPage();
  EXPECT_EQ(board->PageCount(), 3);
  EXPECT_EQ(board->CurPage, 2);
}

TEST_F(TypeCharTest, AddingAPartUnderTheMessageGuardGivesTheGuardBack) {
  BlockMessagePump();
  dm.AddNewPart(TTmExeDM::TNewPartKind::Text, false);
  // The guard count is back to the single level this test set, so adding the part leaves the count
  // as it found it.
  EXPECT_EQ(MessagePumpGuardCount(), 1);
  UnblockMessagePump();
  EXPECT_EQ(TextParts().size(), 1u);
}

}  // namespace
