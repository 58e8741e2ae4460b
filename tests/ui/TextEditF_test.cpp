// The text editor driven as its window drives it: the content is changed,
// then RichEditChange stores it into the part.

#include "ui/editors/TextEditF.h"

#include <algorithm>

#include "board/EngineFixture.h"
#include "model/ModelDoubles.h"
#include "parts/TextObjData.h"

namespace {

// Records the part replacements and changes the editors report.
class TEditorHub : public THubDouble {
 public:
  // Stores the old part's text, or "(created)" when there was none, paired with the new part's
  // text, or "(deleted)", so tests can compare whole sequences of edits by content rather than by
  // pointer.
  void NotifyPartReplace(TObj* oldPart, TObj* newPart, int page, TObj*) override {
    Replacements.push_back({oldPart ? oldPart->Text : std::string("(created)"), newPart ? newPart->Text : "(deleted)"});
  }
  void NotifyChange(TObj* part, TChangeCode code, TObj*, const TOldValue&, int) override {
    // Each reported change is recorded as the part's name and the numeric change code, e.g. "A:10"
    // for part A with code 10.
    Changes.push_back(part->Name + ":" + std::to_string(CodeNumber(code)));
  }
  // Counts the recorded replacements that had no old part, which the tests read as parts the
  // editor made from nothing.
  int Created() const {
    return static_cast<int>(std::count_if(Replacements.begin(), Replacements.end(),
                                          [](const auto& r) { return r.first == "(created)"; }));
  }
  std::vector<std::pair<std::string, std::string>> Replacements;
  std::vector<std::string> Changes;
};

class TextEditTest : public EngineTest {
 protected:
  // An 800 x 600 board is attached and shown with its viewport origin at -400, -300, so release
  // points below are given in view coordinates and reach the board through this offset.
  TextEditTest() {
    board = Attached(800, 600);
    main.ShownBoard = board;
    main.Viewport.BoardOriginX = -400;
    main.Viewport.BoardOriginY = -300;
  }
  // The editors are freed here so that no editor outlives the fixture's board between tests.
  ~TextEditTest() override { FreeTextEditors(); }
  TObj* TextPart(const std::string& name, const std::string& text) {
    // The part is created on the board's current page, and no test deletes it itself.
    TObj* part = new TObj(board, name, kKindText, board->CurPage);
    part->SetText(text);
    return part;
  }
  // Types text at the end of the editor's content, as the window would.
  static void Type(TTextEditF& editor, const std::string& text) {
    TRichText& content = editor.Content;
    // Each character takes the format found at the start of the last line, so typed text continues
    // in that line's style.
    for (char c : text) content.AddChar(static_cast<char32_t>(c), content.Format(content.LineCount() - 1, 0));
    // Modified is set before RichEditChange, as the window's change notification would set it; the
    // tests below use this pair to make the editor store its content into the part.
    editor.Modified = true;
    editor.RichEditChange();
  }
  // Counts the LoadTextEditor commands waiting in the main queue, which are the re-layout requests
  // the editor posts.
  int QueuedRelayouts() const {
    return static_cast<int>(std::count_if(main.CommandQueue.begin(), main.CommandQueue.end(),
                                          [](const auto& item) { return item.Code == TCommandCode::LoadTextEditor; }));
  }

  TObj* board = nullptr;
  TRecordingExec exec;
  TEditorHub editorHub;
};

// With no target part, the first stored edit creates a text part at the last release point and
// selects it; later edits go into that same part, so exactly one creation is reported.
TEST_F(TextEditTest, TypingWithoutATargetMakesOnePartAtTheLastRelease) {
  TTextEditF editor;
  editor.Show();
  // A release point of 500, 200 is expected to give a part at 100, 100 on the board.
  dm.Press().ReleasePoint = {500, 200};
  Type(editor, "H");
  ASSERT_TRUE(editor.TargetPart);
  TObj* made = editor.TargetPart.Get();
  EXPECT_EQ(made->Parent, board);
  EXPECT_EQ(made->Text, "H");
  EXPECT_DOUBLE_EQ(made->X, 100);
  EXPECT_DOUBLE_EQ(made->Y, 100);
  EXPECT_EQ(sim.SelectedPart, made);
  Type(editor, "ello");
  EXPECT_EQ(made->Text, "Hello");
  EXPECT_EQ(editorHub.Created(), 1);
  EXPECT_EQ(std::count_if(board->Children.begin(), board->Children.end(),
                          [](TObj* child) { return child->Kind == kKindText; }),
            1);
}

TEST_F(TextEditTest, AReleaseFarOutsideIsClampedIntoTheBoard) {
  TTextEditF editor;
  editor.Show();
  // Both coordinates lie far outside the 800 x 600 board, and the part is expected at 400, 300.
  dm.Press().ReleasePoint = {5000, -4000};
  Type(editor, "x");
  ASSERT_TRUE(editor.TargetPart);
  EXPECT_DOUBLE_EQ(editor.TargetPart->X, 400);
  EXPECT_DOUBLE_EQ(editor.TargetPart->Y, 300);
}

TEST_F(TextEditTest, AKeyBurstQueuesOneRelayout) {
  TObj* part = TextPart("A", "");
  TTextEditF editor;
  editor.SetTargetPart(part);
  editor.Show();
  // Five edits made before any re-layout has run still leave a single LoadTextEditor command in
  // the queue.
  for (int i = 0; i < 5; ++i) Type(editor, "a");
  EXPECT_EQ(QueuedRelayouts(), 1);
  // Once the queued re-layout has been applied and the queue cleared, the next edit may queue one
  // again.
  editor.ApplyTextPartChange();
  main.CommandQueue.clear();
  Type(editor, "b");
  EXPECT_EQ(QueuedRelayouts(), 1);
  EXPECT_EQ(part->Text, "aaaaab");
}

TEST_F(TextEditTest, EachStoredChangeRunsTheTextEventOnceAndReportsOnce) {
  TObj* part = TextPart("A", "");
  // Event entry with code 10 on the part itself, which both the executor and the hub record as
  // "A:10".
  part->EventTable.push_back({10, part, 0});
  TTextEditF editor;
  editor.SetTargetPart(part);
  editor.Show();
  exec.Runs.clear();
  editorHub.Changes.clear();
  Type(editor, "a");
  EXPECT_EQ(exec.Runs, std::vector<std::string>{"A:10"});
  EXPECT_EQ(editorHub.Changes, std::vector<std::string>{"A:10"});
  // A change of format alone still runs it once.
  exec.Runs.clear();
  // A change of format alone still counts as an edit, so it must run the event once.
  editor.Content.ChangeFormats([](TCharFormat& format) { format.Bold = true; });
  editor.Modified = true;
  editor.RichEditChange();
  EXPECT_EQ(exec.Runs, std::vector<std::string>{"A:10"});
}

TEST_F(TextEditTest, RetargetingReportsOneReplacementOfTheOldPart) {
  TObj* a = TextPart("A", "one");
  TObj* b = TextPart("B", "two");
  TTextEditF editor;
  editor.SetTargetPart(a);
  editor.Show();
  // The edit to "one!" must be reported when the editor leaves the part, as a single replacement
  // starting from the text the part had when it was opened.
  Type(editor, "!");
  editorHub.Replacements.clear();
  editor.SetTargetPart(b);
  ASSERT_EQ(editorHub.Replacements.size(), 1u);
  EXPECT_EQ(editorHub.Replacements[0].first, "one");
  EXPECT_EQ(editorHub.Replacements[0].second, "one!");
  EXPECT_EQ(editor.Content.PlainText(), "two");
}

TEST_F(TextEditTest, HideShowAndRetargetReportNoCreation) {
  TObj* a = TextPart("A", "one");
  TObj* b = TextPart("B", "two");
  TTextEditF editor;
  editor.SetTargetPart(a);
  editor.Show();
  Type(editor, "x");
  // Close followed by Show keeps the same target part, so none of these steps may report a created
  // part.
  editor.Close();
  editor.Show();
  editor.SetTargetPart(b);
  EXPECT_EQ(editorHub.Created(), 0);
  for (const auto& [before, after] : editorHub.Replacements) EXPECT_NE(before, "(created)");
}

TEST_F(TextEditTest, LongTextIsCutTo2048Characters) {
  TObj* part = TextPart("A", "");
  TTextEditF editor;
  editor.SetTargetPart(part);
  editor.Show();
  // 3000 characters are typed one by one, and both the stored text and the editor's own content
  // are expected to stop at 2048.
  Type(editor, std::string(3000, 'k'));
  EXPECT_EQ(part->Text.size(), 2048u);
  EXPECT_EQ(editor.Content.Length(), 2048);
}

TEST_F(TextEditTest, HidingDuringARunDeletesABlankPart) {
  TObj* part = TextPart("A", "");
  TTextEditF editor;
  editor.SetTargetPart(part);
  editor.Show();
  TObjRef ref = part;
  // The run flag is set only around Close: a blank part is deleted when the editor hides during a
  // run, and both the part reference and the editor's target must then be empty.
  sim.RunInProgress = true;
  editor.Close();
  sim.RunInProgress = false;
  EXPECT_FALSE(ref);
  EXPECT_FALSE(editor.TargetPart);
}

TEST_F(TextEditTest, AScriptChangingTheTextReloadsTheEditor) {
  TObj* part = TextPart("A", "old");
  // Uses the editor returned by TextEditF() rather than a local one; setting the part's text is
  // then expected to reload its content.
  TTextEditF& editor = TextEditF();
  editor.SetTargetPart(part);
  editor.Show();
  part->SetText("new");
  EXPECT_EQ(editor.Content.PlainText(), "new");
}

TEST_F(TextEditTest, APartWithoutRtfShowsItsTextAfterOneIsBuilt) {
  TObj* part = TextPart("A", "plain");
  auto* data = part->GetTypeData<TTextObjData>();
  ASSERT_NE(data, nullptr);
  // With the stored RTF removed, opening the part must build the RTF again from the plain text.
  data->RtfBytes.clear();
  TTextEditF editor;
  editor.SetTargetPart(part);
  editor.Show();
  EXPECT_FALSE(data->RtfBytes.empty());
  EXPECT_EQ(editor.Content.PlainText(), "plain");
}

TEST_F(TextEditTest, WithoutAutoSizeTheBoxOnlyGrows) {
  TObj* part = TextPart("A", "wide text here");
  auto* data = part->GetTypeData<TTextObjData>();
  // With AutoSize 0 the width may grow to fit the text, but the height of 1000 must stay.
  data->AutoSize = 0;
  part->Width = 10;
  part->Height = 1000;
  TTextEditF editor;
  editor.SetTargetPart(part);
  editor.Show();
  Type(editor, "!");
  editor.ApplyTextPartChange();
  EXPECT_GT(part->Width, 10);
  EXPECT_EQ(part->Height, 1000);
}

TEST_F(TextEditTest, VerticalWritingWithoutAutoSizeTurnsTheBoxEachTime) {
  TObj* part = TextPart("A", "tall");
  auto* data = part->GetTypeData<TTextObjData>();
  data->AutoSize = 0;
  part->SetSize(120, 40, nullptr);
  TTextEditF editor;
  editor.SetTargetPart(part);
  editor.Show();
  main.CommandQueue.clear();
  // With AutoSize off, each change of writing direction swaps width and height, so 120 x 40
  // becomes 40 x 120 and then turns back.
  editor.VerticalBtnClick(true);
  EXPECT_EQ(data->Vertical, 1);
  EXPECT_EQ(part->Width, 40);
  EXPECT_EQ(part->Height, 120);
  editor.VerticalBtnClick(false);
  EXPECT_EQ(part->Width, 120);
  EXPECT_EQ(part->Height, 40);
  // Two changes before the re-layout runs queue it once.
  EXPECT_EQ(QueuedRelayouts(), 1);
  // An auto-sized part keeps its box: the re-layout fits it to the text.
  data->AutoSize = 1;
  editor.VerticalBtnClick(true);
  EXPECT_EQ(part->Width, 120);
  EXPECT_EQ(part->Height, 40);
}

TEST_F(TextEditTest, SpacingIsStoredOnlyWhenItChanges) {
  TObj* part = TextPart("A", "ab");
  auto* data = part->GetTypeData<TTextObjData>();
  TTextEditF editor;
  editor.SetTargetPart(part);
  editor.Show();
  editorHub.Changes.clear();
  // The line spacing is already 0, so applying 0 stores nothing and reports no change.
  editor.ApplyLineSpacing(0);
  EXPECT_TRUE(editorHub.Changes.empty());
  editor.ApplyLineSpacing(-12);
  editor.ApplyCharSpacing(7);
  EXPECT_EQ(data->LineSpacing, -12);
  EXPECT_EQ(data->CharSpacing, 7);
  EXPECT_FALSE(editorHub.Changes.empty());
  // While Busy is set, ApplyCharSpacing leaves the stored value at 7.
  editor.Busy = true;
  editor.ApplyCharSpacing(3);
  EXPECT_EQ(data->CharSpacing, 7);
}

TEST_F(TextEditTest, FontSizeStepsStayWithinOneTo999) {
  const struct {
    int points, step, expected;
  } cases[] = {{20, 1, 21}, {20, -1, 19}, {1, -1, 1}, {999, 1, 999}, {0, -1, 1}};
  // SteppedFontSize adds the step and holds the result within 1..999; a size of 0 stepped down
  // gives 1, not -1.
  for (const auto& c : cases) EXPECT_EQ(TTextEditF::SteppedFontSize(c.points, c.step), c.expected) << c.points;
}

// A three-page bold, framed, turned text part; the template (when one is
// given) has the pages given.
class ClearAttributesTest : public TextEditTest {
 protected:
  // The three pages, angle 30, alpha 100, spacing 9, AutoSize 0 and framed page-0 decoration set
  // here are each expected to be reset by the clear-attributes button.
  TObj* DecoratedPart() {
    TObj* part = TextPart("A", "keep me");
    part->InsertPage(1, "", -1);
    part->InsertPage(2, "", -1);
    part->SetAngle(30);
    part->SetAlpha(100);
    auto* data = part->GetTypeData<TTextObjData>();
    data->AutoSize = 0;
    data->LineSpacing = 9;
    data->Page0Decoration = std::make_unique<TTextBkColorData>();
    data->Page0Decoration->FrameType = 1;
    return part;
  }
  TObj* Template(int pages) {
    TObj* model = TextPart("T", "template");
    while (model->PageCount() < pages) model->InsertPage(model->PageCount(), "", -1);
    auto* data = model->GetTypeData<TTextObjData>();
    TRichText text;
    // The template's rich text is loaded, made italic in colour 0x0000FF, stored back and saved,
    // so its look can be recognised afterwards by those two format fields.
    data->LoadRichEdit(text);
    text.ChangeFormats([](TCharFormat& format) {
      format.Italic = true;
      format.Color = 0x0000FF;
    });
    data->StoreFromRichEdit(&text, false, nullptr);
    data->Save(nullptr);
    return model;
  }
  // Makes every character bold through the same store path that typing uses, so the clear must
  // undo an edit that is already stored in the part.
  static void MakeBold(TTextEditF& editor) {
    editor.Content.ChangeFormats([](TCharFormat& format) { format.Bold = true; });
    editor.Modified = true;
    editor.RichEditChange();
  }
};

TEST_F(ClearAttributesTest, WithoutATemplateThePartTakesTheBuiltInLookOnOnePage) {
  TObj* part = DecoratedPart();
  TTextEditF editor;
  editor.SetTargetPart(part);
  editor.Show();
  MakeBold(editor);
  // With no template, the part goes back to one page and the built-in look (20 points, not bold)
  // while its text stays.
  editor.ClrAttrBtnClick();
  auto* data = part->GetTypeData<TTextObjData>();
  EXPECT_EQ(part->PageCount(), 1);
  EXPECT_EQ(part->Text, "keep me");
  EXPECT_EQ(data->AutoSize, 1);
  EXPECT_EQ(data->LineSpacing, 0);
  EXPECT_EQ(data->Page0Decoration, nullptr);
  EXPECT_DOUBLE_EQ(part->Angle, 0);
  EXPECT_EQ(part->Alpha, 255);
  const TCharFormat& format = editor.Content.Format(0, 0);
  EXPECT_FALSE(format.Bold);
  EXPECT_EQ(format.Points(), 20);
  // What the editor shows is what the part stores.
  TRichText stored;
  // Loading the stored data into a fresh rich text shows that the reset reached the part and not
  // only the editor.
  data->LoadInto(stored);
  EXPECT_FALSE(stored.Format(0, 0).Bold);
}

TEST_F(ClearAttributesTest, WithATemplateThePartKeepsAsManyPagesAsTheTemplateAndItsText) {
  for (int pages : {1, 2}) {
    SCOPED_TRACE(pages);
    TObj* model = Template(pages);
    TObj* part = DecoratedPart();
    TTextEditF editor;
    // StandardAttrPart names the template, and the page count after clearing follows it (1 or 2)
    // instead of the part's three.
    editor.StandardAttrPart = model;
    editor.SetTargetPart(part);
    editor.Show();
    MakeBold(editor);
    editor.ClrAttrBtnClick();
    EXPECT_EQ(part->PageCount(), pages);
    EXPECT_EQ(part->Text, "keep me");
    const TCharFormat& format = editor.Content.Format(0, 0);
    EXPECT_TRUE(format.Italic);
    EXPECT_FALSE(format.Bold);
    EXPECT_EQ(format.Color, 0x0000FFu);
    EXPECT_EQ(part->GetTypeData<TTextObjData>()->Page0Decoration, nullptr);
    // Freed inside the loop so that the next pass starts without the editor left by this one.
    FreeTextEditors();
  }
}

TEST_F(TextEditTest, AnotherEditorInBetweenSplitsTheEditsIntoChangesThatDoNotOverlap) {
  TObj* part = TextPart("A", "one");
  TTextEditF editor;
  editor.SetTargetPart(part);
  editor.Show();
  Type(editor, "!");
  editorHub.Replacements.clear();
  // CloseEditStep(true) ends the current step, reporting "one" to "one!"; the outside text change
  // and reload that follow become the base of the next step, so the second replacement starts from
  // "one!?".
  editor.CloseEditStep(true);
  // The frame form would report its own change here.
  part->SetText("one!?");
  editor.LoadPartText();
  editor.CloseEditStep(false);
  Type(editor, "#");
  editor.Close();
  const std::vector<std::pair<std::string, std::string>> expected = {{"one", "one!"}, {"one!?", "one!?#"}};
  EXPECT_EQ(editorHub.Replacements, expected);
}

TEST_F(TextEditTest, OpeningAndClosingWithoutAnEditReportsNothing) {
  TObj* a = TextPart("A", "one");
  TObj* b = TextPart("B", "two");
  TTextEditF editor;
  editor.SetTargetPart(a);
  editor.Show();
  editorHub.Replacements.clear();
  // With no edit since Show, ending the step, retargeting and closing must all report no
  // replacement.
  editor.CloseEditStep(false);
  editor.SetTargetPart(b);
  editor.Close();
  EXPECT_TRUE(editorHub.Replacements.empty());
}

// The editor's 642 x 270 window beside a part, inside a 1280 x 800 work area
// (and one on a second monitor).
TEST_F(TextEditTest, TheWindowStandsBesideThePart) {
  struct TCase {
    const char* where;
    TRect part;
    TRect area;
    TIntPoint place;
  };
  // Expected places keep a 32-pixel gap: below is 140 + 32 = 172, above 600 - 32 - 270 = 298, left
  // 700 - 32 - 642 = 26, right 200 + 32 = 232. Across, the window centres on the part and is held
  // in the area (200 - 321 = -121 becomes 0; 1230 - 321 = 909 becomes 1280 - 642 = 638). Side
  // places centre on the part vertically (400 - 135 = 265). With no side free, x still centres on
  // the part (610 - 321 = 289) and y is 265.
  const TRect area{0, 0, 1280, 800};
  const TCase cases[] = {
      {"below, held at the left edge", {100, 100, 300, 140}, area, {0, 172}},
      {"below, held at the right edge", {1200, 100, 1260, 140}, area, {638, 172}},
      {"above when below is too low", {900, 600, 1000, 700}, area, {629, 298}},
      {"left when neither fits", {700, 100, 900, 700}, area, {26, 265}},
      {"right when left does not fit", {20, 100, 200, 700}, area, {232, 265}},
      {"centred vertically when no side fits", {20, 50, 1200, 760}, area, {289, 265}},
      {"inside the second monitor", {2000, 100, 2100, 140}, {1920, 30, 3200, 1024}, {1920, 172}},
  };
  TTextEditF editor;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.where);
    editor.PartScreenRect = c.part;
    // PartScreenRect is set before each call because WindowPosition reads it together with the
    // window size and the work area.
    const TIntPoint place = editor.WindowPosition(642, 270, c.area);
    EXPECT_EQ(place.x, c.place.x);
    EXPECT_EQ(place.y, c.place.y);
  }
}

TEST_F(TextEditTest, PageKeysInAnEmptyEditorTurnTheBoardsPage) {
  while (board->PageCount() < 8) board->Pages.push_back(TPageEntry{});
  TTextEditF editor;
  editor.Show();
  // The editor holds only two spaces, which must count as empty for the page keys.
  Type(editor, "  ");
  main.CommandQueue.clear();
  // The second argument steps five pages and the result is held within the 8 pages: 0 to 1, 1 to
  // 6, then 6 to 7 rather than 11. Going back: 7 to 2, 2 to 1, then 1 to 0 rather than -4.
  ASSERT_TRUE(editor.TurnBoardPage(true, false));
  EXPECT_DOUBLE_EQ(board->PagePos, 1);
  ASSERT_TRUE(editor.TurnBoardPage(true, true));
  EXPECT_DOUBLE_EQ(board->PagePos, 6);
  ASSERT_TRUE(editor.TurnBoardPage(true, true));
  EXPECT_DOUBLE_EQ(board->PagePos, 7);
  // At the last page Page Down asks the board for a new page.
  EXPECT_TRUE(main.CommandQueue.empty());
  ASSERT_TRUE(editor.TurnBoardPage(true, false));
  ASSERT_EQ(main.CommandQueue.size(), 1u);
  EXPECT_EQ(main.CommandQueue.front().Code, TCommandCode::NextPage);
  ASSERT_TRUE(editor.TurnBoardPage(false, true));
  EXPECT_DOUBLE_EQ(board->PagePos, 2);
  ASSERT_TRUE(editor.TurnBoardPage(false, false));
  EXPECT_DOUBLE_EQ(board->PagePos, 1);
  ASSERT_TRUE(editor.TurnBoardPage(false, true));
  EXPECT_DOUBLE_EQ(board->PagePos, 0);
}

TEST_F(TextEditTest, APlayOnlyBoardGetsNoNewPageAndTextKeepsThePageKeys) {
  board->Pages.push_back(TPageEntry{});
  board->SetPagePosition(1);
  // In play-only mode, Page Down at the last page is still handled but queues no new page.
  main.PlayOnly = true;
  TTextEditF editor;
  editor.Show();
  EXPECT_TRUE(editor.TurnBoardPage(true, false));
  EXPECT_TRUE(main.CommandQueue.empty());
  Type(editor, "x");
  main.CommandQueue.clear();
  // With text the keys move the caret: the page stays.
  EXPECT_FALSE(editor.TurnBoardPage(false, false));
  EXPECT_DOUBLE_EQ(board->PagePos, 1);
}

}  // namespace
