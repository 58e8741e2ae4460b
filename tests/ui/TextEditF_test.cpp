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
  void NotifyPartReplace(TObj* oldPart, TObj* newPart, int page, TObj*) override {
    Replacements.push_back({oldPart ? oldPart->Text : std::string("(created)"), newPart ? newPart->Text : "(deleted)"});
  }
  void NotifyChange(TObj* part, TChangeCode code, TObj*, const TOldValue&, int) override {
    Changes.push_back(part->Name + ":" + std::to_string(CodeNumber(code)));
  }
  int Created() const {
    return static_cast<int>(std::count_if(Replacements.begin(), Replacements.end(),
                                          [](const auto& r) { return r.first == "(created)"; }));
  }
  std::vector<std::pair<std::string, std::string>> Replacements;
  std::vector<std::string> Changes;
};

class TextEditTest : public EngineTest {
 protected:
  TextEditTest() {
    board = Attached(800, 600);
    main.ShownBoard = board;
    main.BoardOriginX = -400;
    main.BoardOriginY = -300;
  }
  ~TextEditTest() override { FreeTextEditors(); }
  TObj* TextPart(const std::string& name, const std::string& text) {
    TObj* part = new TObj(board, name, kKindText, board->CurPage);
    part->SetText(text);
    return part;
  }
  // Types text at the end of the editor's content, as the window would.
  static void Type(TTextEditF& editor, const std::string& text) {
    TRichText& content = editor.Content;
    for (char c : text) content.AddChar(static_cast<char32_t>(c), content.Format(content.LineCount() - 1, 0));
    editor.Modified = true;
    editor.RichEditChange();
  }
  int QueuedRelayouts() const {
    return static_cast<int>(std::count_if(main.CommandQueue.begin(), main.CommandQueue.end(),
                                          [](const auto& item) { return item.Code == TCommandCode::LoadTextEditor; }));
  }

  TObj* board = nullptr;
  TRecordingExec exec;
  TEditorHub editorHub;
};

TEST_F(TextEditTest, TypingWithoutATargetMakesOnePartAtTheLastRelease) {
  TTextEditF editor;
  editor.Show();
  dm.ReleasePoint = {500, 200};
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
  dm.ReleasePoint = {5000, -4000};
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
  for (int i = 0; i < 5; ++i) Type(editor, "a");
  EXPECT_EQ(QueuedRelayouts(), 1);
  editor.ApplyTextPartChange();
  main.CommandQueue.clear();
  Type(editor, "b");
  EXPECT_EQ(QueuedRelayouts(), 1);
  EXPECT_EQ(part->Text, "aaaaab");
}

TEST_F(TextEditTest, EachStoredChangeRunsTheTextEventOnceAndReportsOnce) {
  TObj* part = TextPart("A", "");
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
  RunInProgress = true;
  editor.Close();
  RunInProgress = false;
  EXPECT_FALSE(ref);
  EXPECT_FALSE(editor.TargetPart);
}

TEST_F(TextEditTest, AScriptChangingTheTextReloadsTheEditor) {
  TObj* part = TextPart("A", "old");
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

}  // namespace
