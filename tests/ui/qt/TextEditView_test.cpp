// The text editor's window: its document made from a part's rich text and
// read back, and its toolbar formatting the part live.

#include "ui/editors/qt/TextEditView.h"

#include <QCoreApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontDialog>
#include <QMenu>
#include <QScreen>
#include <QLabel>
#include <QPixmap>
#include <QSpinBox>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include "board/EngineFixture.h"
#include "parts/PartKinds.h"
#include "parts/TextObjData.h"
#include "support/WaitUntil.h"
#include "support/qt/FocusKeys.h"
#include "ui/editors/qt/ColourBox.h"
#include "ui/editors/qt/RichTextDocument.h"
#include "ui/editors/qt/TextBkColorEditView.h"
#include "support/qt/WhenModalOpens.h"

namespace {

// Only five fields are set; the rest keep TCharFormat's defaults.
TCharFormat Format(const char* face, int halfPoints, std::uint32_t colour, bool bold, std::uint8_t charset) {
  TCharFormat format;
  format.FontName = face;
  format.HalfPoints = halfPoints;
  format.Color = colour;
  format.Bold = bold;
  format.Charset = charset;
  return format;
}

// Every line's alignment, mark and characters with their formats.
void ExpectSame(const TRichText& a, const TRichText& b) {
  // The line counts must match before lines can be indexed in both texts.
  ASSERT_EQ(a.LineCount(), b.LineCount());
  for (int line = 0; line < a.LineCount(); ++line) {
    EXPECT_EQ(a.Alignment(line), b.Alignment(line)) << line;
    ASSERT_EQ(a.LineText(line), b.LineText(line)) << line;
    // The index runs up to LineLength inclusive, so the format at the line's end mark is compared
    // too.
    for (int i = 0; i <= a.LineLength(line); ++i) EXPECT_TRUE(a.Format(line, i) == b.Format(line, i)) << line << ":" << i;
  }
}

TEST(RichTextDocument, TextStoredUnchangedKeepsEveryRunAndAlignment) {
  TRichText text;
  text.Clear();
  const TCharFormat gothic = Format("ＭＳ ゴシック", 41, 0xFF0000, true, 128);
  const TCharFormat serif = Format("IPAMincho", 24, 0x00FF00, false, 0);
  for (char32_t c : std::u32string(U"赤い")) text.AddChar(c, gothic);
  for (char32_t c : std::u32string(U"abc")) text.AddChar(c, serif);
  text.AddBreak(gothic, TTextAlign::Centre);
  text.AddBreak(serif, TTextAlign::Right);  // an empty line keeps its mark
  for (char32_t c : std::u32string(U"end")) text.AddChar(c, serif);
  text.FinishLastLine(serif, TTextAlign::Left);

  // As a part stores it: through its RTF.
  TRichText stored;
  // The text read back from RTF is the reference, not `text`, because the part holds the RTF form.
  ASSERT_TRUE(ReadRtf(WriteRtf(text), stored));
  QTextDocument document;
  FillDocument(document, stored);
  TRichText back;
  ReadDocument(document, back);
  ExpectSame(stored, back);
  // The bytes match as well, so a text passed through the window and left alone is saved as it
  // was.
  EXPECT_EQ(WriteRtf(back), WriteRtf(stored));
}

// Merging a face that carries charset 0 replaces both the name and charset 128, while the 40
// half-points stay.
TEST(RichTextDocument, AFacePickedInTheWindowBringsItsOwnCharacterSet) {
  TCharFormat format = Format("ＭＳ ゴシック", 40, 0, false, 128);
  QTextCharFormat shown = ToQtFormat(format);
  shown.merge(FaceFormat("DejaVu Sans", 0));
  const TCharFormat back = FromQtFormat(shown);
  EXPECT_EQ(back.FontName, "DejaVu Sans");
  EXPECT_EQ(back.Charset, 0);
  EXPECT_EQ(back.HalfPoints, 40);
}

TEST(ColourBox, SelectsThePureColoursInTheOrderDrawnAndAnyOtherAsItsOwn) {
  const std::unique_ptr<QComboBox> box(MakeColourBox(nullptr));
  const struct {
    std::uint32_t rgb;
    int item;
  } cases[] = {{0xFF0000, 1}, {0x00FF00, 2}, {0xFFFF00, 3}, {0x0000FF, 4}, {0x808080, 8}, {0x000000, 0}, {0xFFFFFF, 7}};
  for (const auto& c : cases) {
    SelectColorItem(*box, c.rgb);
    EXPECT_EQ(box->currentIndex(), c.item) << std::hex << c.rgb;
    EXPECT_EQ(ColourOf(*box), c.rgb);
    // Item 1's caption is checked after every case, so selecting a colour does not overwrite that
    // entry.
    EXPECT_EQ(box->itemText(1), QString::fromUtf8("赤"));
  }
}

class TextEditViewTest : public EngineTest {
 protected:
  // The board is 400 x 300 and is made the shown board before the editor views are registered.
  TextEditViewTest() {
    RegisterPartKinds();
    board = Attached(400, 300);
    main.ShownBoard = board;
    RegisterTextEditorViews();
  }
  // The editors are freed and the window registration is cleared, so each test opens on a fresh
  // editor.
  ~TextEditViewTest() override {
    FreeTextEditors();
    RegisterTextEditorWindow(nullptr);
  }
  TObj* TextPart(const char* text) {
    TObj* made = new TObj(board, "T", kKindText, 0);
    made->SetText(text);
    return made;
  }
  // The editor's window opened on the part, as the board opens it.
  TTextEditView* OpenOn(TObj* target) {
    TTextEditF& editor = TextEditF();
    editor.SetTargetPart(target);
    editor.Show();
    // May return null; every caller asserts on the result.
    return TextEditViewOf(editor);
  }
  // The window opened on a new text part holding `text`.
  TTextEditView* OpenOnText(const char* text) {
    part = TextPart(text);
    return OpenOn(part);
  }
  // What the part stores, through its RTF.
  static bool ReadStored(TObj* part, TRichText& text) {
    // Returns ReadRtf's success, so callers assert on it before reading the text.
    return ReadRtf(part->GetTypeData<TTextObjData>()->RtfBytes, text);
  }
  TObj* board = nullptr;
  TObj* part = nullptr;
};

// Bold, red and centring are checked in the stored RTF at once; positions 0 and 4 are the first
// and last letters of "Hello", and the plain text stays unchanged.
TEST_F(TextEditViewTest, BoldAndRedOnTheSelectionReachThePartAtOnce) {
  TTextEditView* view = OpenOnText("Hello");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->RichEdit()->toPlainText(), "Hello");
  view->RichEdit()->selectAll();
  view->BoldButton()->click();
  view->ColorBox()->setCurrentIndex(1);
  // Emitted by hand, since only user choices make the box emit activated.
  emit view->ColorBox()->activated(1);
  // Alignment button 1 is the one that sets centre.
  view->AlignButton(1)->click();
  auto* data = part->GetTypeData<TTextObjData>();
  TRichText stored;
  ASSERT_TRUE(ReadRtf(data->RtfBytes, stored));
  EXPECT_TRUE(stored.Format(0, 0).Bold);
  EXPECT_TRUE(stored.Format(0, 4).Bold);
  EXPECT_EQ(stored.Format(0, 0).Color, 0xFF0000u);
  EXPECT_EQ(stored.Alignment(0), TTextAlign::Centre);
  EXPECT_EQ(part->Text, "Hello");
  // Typing goes into the part too.
  QTextCursor cursor = view->RichEdit()->textCursor();
  cursor.movePosition(QTextCursor::End);
  view->RichEdit()->setTextCursor(cursor);
  QTest::keyClicks(view->RichEdit(), "!");
  EXPECT_EQ(part->Text, "Hello!");
  TextEditF().Close();
}

// The new-and-add dialog's text: a copy of the template (here the text "H"
// typed on the board before) opens as an empty text with the caret in it,
// every time, and keeps what is typed, and only that.
TEST_F(TextEditViewTest, ANewTextOpensEmptyAndKeepsWhatIsTyped) {
  TObj* earlier = new TObj(board, "Text", kKindText, 0);
  earlier->SetText("H");
  // The loop runs twice to show that each new text opens empty, not only the first one.
  for (const char* typed : {"Mid", "Top"}) {
    SCOPED_TRACE(typed);
    // The queue is cleared so that back() is the command this call queued.
    main.CommandQueue.clear();
    dm.AddNewPart(TTmExeDM::TNewPartKind::Text, false);
    ASSERT_FALSE(main.CommandQueue.empty());
    ASSERT_EQ(main.CommandQueue.back().Code, TCommandCode::ShowTextEditor);
    TObj* made = dm.TextEditorPart.Get();
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made, earlier);
    ShowTextEditor(dm);
    TTextEditView* view = TextEditViewOf(TextEditF());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->RichEdit()->toPlainText(), "");
    EXPECT_EQ(made->Text, "");
    ASSERT_EQ(GiveFocus(view->RichEdit()), view->RichEdit());
    TypeOnFocus(typed);
    EXPECT_EQ(view->RichEdit()->toPlainText(), typed);
    EXPECT_EQ(made->Text, typed);
    // Committing keeps exactly the typed text, and the template part keeps its "H".
    TextEditF().CommitAndClose();
    EXPECT_EQ(made->Text, typed);
    EXPECT_EQ(earlier->Text, "H");
  }
}

// "ﾃｷｽﾄ編集を自動で閉じる": the editor closes when another window takes the
// focus, not when a window it opened does; without the option it stays.
TEST_F(TextEditViewTest, TheEditorClosesWhenLeftOnlyWithItsOption) {
  part = TextPart("ab");
  QWidget elsewhere;
  elsewhere.resize(120, 80);
  // Five passes of the event loop let the focus and activation events arrive before visibility is
  // checked.
  const auto settle = [] {
    for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
  };
  for (const bool option : {false, true}) {
    SCOPED_TRACE(option);
    // 0x4000 in OptionFlags turns the option on.
    dm.OptionFlags = option ? 0x4000 : 0;
    TTextEditView* view = OpenOn(part);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(GiveFocus(view->RichEdit()), nullptr);
    {
      // The dialog is parented to the editor, so taking the focus there must not close it, even
      // with the option on.
      QDialog own(view);
      ASSERT_NE(GiveFocus(&own), nullptr);
      settle();
      EXPECT_TRUE(view->isVisible());
      own.close();
    }
    ASSERT_NE(GiveFocus(view->RichEdit()), nullptr);
    // Focus moves to an unrelated window; with the option on, the editor is expected to hide
    // within five seconds.
    ASSERT_NE(GiveFocus(&elsewhere), nullptr);
    if (option) {
      EXPECT_TRUE(QTest::qWaitFor([view] { return !view->isVisible(); }, 5000));
    }
    settle();
    EXPECT_EQ(view->isVisible(), !option);
    // Closing through the option keeps the part's text.
    EXPECT_EQ(part->Text, "ab");
    TextEditF().Close();
    elsewhere.hide();
  }
}

TEST_F(TextEditViewTest, TheFrameFormPreviewsThePart) {
  part = TextPart("Hello");
  TTextBkColorEditF form;
  form.TargetPart = part;
  ASSERT_TRUE(form.FormShow());
  TTextBkColorEditView view(form, nullptr);
  view.show();
  // The preview is drawn by a timer once the form has shown.
  WaitUntil([&] {
    QCoreApplication::processEvents();
    return !view.Preview()->pixmap().isNull();
  });
  const QPixmap shown = view.Preview()->pixmap();
  ASSERT_FALSE(shown.isNull());
  // The preview is about 200 pixels wide, give or take 2.
  EXPECT_NEAR(shown.width(), 200, 2);
  view.hide();
  form.FormHide();
}

TEST_F(TextEditViewTest, InTheStandardAttributesEditorBoldGoesToTheWholeText) {
  part = TextPart("Hello world");
  // This mode stays on the shared editor, so it is switched off again at the end.
  TextEditF().StandardAttrMode = true;
  TTextEditView* view = OpenOn(part);
  ASSERT_NE(view, nullptr);
  QTextCursor caret = view->RichEdit()->textCursor();
  // The caret sits at 4 with no selection, yet bold reaches 0, 4 and 10, the first, middle and
  // last characters of "Hello world".
  caret.setPosition(4);
  view->RichEdit()->setTextCursor(caret);
  view->BoldButton()->click();
  TRichText stored;
  ASSERT_TRUE(ReadStored(part, stored));
  for (int i : {0, 4, 10}) EXPECT_TRUE(stored.Format(0, i).Bold) << i;
  // The selection collapses again.
  EXPECT_FALSE(view->RichEdit()->textCursor().hasSelection());
  TextEditF().Close();
  TextEditF().StandardAttrMode = false;
}

TEST_F(TextEditViewTest, CtrlUpAndDownStepTheSizeWithinOneTo999) {
  TTextEditView* view = OpenOnText("ab");
  ASSERT_NE(view, nullptr);
  const struct {
    int start;
    Qt::Key key;
    int expected;
  } cases[] = {{20, Qt::Key_Up, 21}, {20, Qt::Key_Down, 19}, {999, Qt::Key_Up, 999}, {1, Qt::Key_Down, 1}};
  for (const auto& c : cases) {
    // The whole text is selected before the size is set and again before the key, so the key acts
    // on a known size.
    view->RichEdit()->selectAll();
    view->FontSize()->setValue(c.start);
    view->RichEdit()->selectAll();
    QTest::keyClick(view->RichEdit(), c.key, Qt::ControlModifier);
    TRichText stored;
    ASSERT_TRUE(ReadStored(part, stored));
    EXPECT_EQ(stored.Format(0, 1).Points(), c.expected) << c.start;
  }
  TextEditF().Close();
}

// Size and colour act alike: on the selection, or on the whole text when
// nothing is selected; reopened, the boxes show the text's own size and
// colour.
TEST_F(TextEditViewTest, SizeAndColourGoToTheWholeTextWithoutASelection) {
  TTextEditView* view = OpenOnText("Hello");
  ASSERT_NE(view, nullptr);
  // No selection, so the typed 80 and the red apply to all five characters.
  ASSERT_FALSE(view->RichEdit()->textCursor().hasSelection());
  ASSERT_NE(GiveFocus(view->FontSize()), nullptr);
  view->FontSize()->selectAll();
  TypeOnFocus("80");
  PressOnFocus(Qt::Key_Return);
  view->ColorBox()->setCurrentIndex(1);
  emit view->ColorBox()->activated(1);
  auto stored = [&] {
    TRichText text;
    EXPECT_TRUE(ReadStored(part, text));
    return text;
  };
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(stored().Format(0, i).Points(), 80) << i;
    EXPECT_EQ(stored().Format(0, i).Color, 0xFF0000u) << i;
  }
  // A selection keeps the rest as it is.
  QTextCursor first = view->RichEdit()->textCursor();
  first.setPosition(0);
  first.setPosition(1, QTextCursor::KeepAnchor);
  view->RichEdit()->setTextCursor(first);
  // With only the first character selected, 30 reaches it alone and the second keeps 80.
  view->FontSize()->setValue(30);
  EXPECT_EQ(stored().Format(0, 0).Points(), 30);
  EXPECT_EQ(stored().Format(0, 1).Points(), 80);
  TextEditF().Close();

  // The editor's target is cleared before it is opened again on the same part.
  TextEditF().SetTargetPart(nullptr);
  view = OpenOn(part);
  ASSERT_NE(view, nullptr);
  // Reopened, the boxes show 80 and item 1, even though the first character is now 30.
  EXPECT_EQ(view->FontSize()->value(), 80);
  EXPECT_EQ(view->ColorBox()->currentIndex(), 1);
  TextEditF().Close();
}

TEST_F(TextEditViewTest, ThePartSettingsButtonsShowAndChangeThePart) {
  part = TextPart("ab");
  auto* data = part->GetTypeData<TTextObjData>();
  // A non-default state is set before opening, so the buttons have to show the part's own values.
  data->AutoSize = 0;
  data->LineSpacing = -5;
  data->GrayEditorBackground = 0;
  part->SetSize(100, 30, nullptr);
  TTextEditView* view = OpenOn(part);
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->AutoSizeButton()->isChecked());
  EXPECT_EQ(view->LineSpaceEdit()->value(), -5);
  EXPECT_FALSE(view->GrayButton()->isChecked());
  // Vertical text swaps the part's size: 100 x 30 becomes 30 x 100.
  view->VerticalButton()->click();
  EXPECT_EQ(data->Vertical, 1);
  EXPECT_EQ(part->Width, 30);
  EXPECT_EQ(part->Height, 100);
  view->CharSpaceEdit()->setValue(6);
  EXPECT_EQ(data->CharSpacing, 6);
  view->GrayButton()->click();
  EXPECT_EQ(data->GrayEditorBackground, 1);
  // A grey editor background paints the memo's base 0xC0C0C0.
  EXPECT_EQ(view->RichEdit()->palette().color(QPalette::Base), QColor(0xC0, 0xC0, 0xC0));
  TextEditF().Close();
}

TEST_F(TextEditViewTest, BoldStaysThroughTheRelayoutAColourAndTheFrameForm) {
  TTextEditView* view = OpenOnText("Hello");
  ASSERT_NE(view, nullptr);
  auto* data = part->GetTypeData<TTextObjData>();
  // Bold is checked at position 2 after each relayout, after the colour and after the frame form's
  // OK.
  const auto bold = [&] {
    TRichText stored;
    // An unreadable RTF counts as not bold.
    return ReadRtf(data->RtfBytes, stored) && stored.Format(0, 2).Bold;
  };
  view->RichEdit()->selectAll();
  view->BoldButton()->click();
  EXPECT_TRUE(bold());
  TextEditF().ApplyTextPartChange();
  EXPECT_TRUE(bold());
  view->RichEdit()->selectAll();
  emit view->ColorBox()->activated(1);
  EXPECT_TRUE(bold());
  TextEditF().ApplyTextPartChange();
  EXPECT_TRUE(bold());
  TTextBkColorEditF form;
  form.TargetPart = part;
  ASSERT_TRUE(form.FormShow());
  form.OkBtnClick();
  form.FormHide();
  EXPECT_TRUE(bold());
  TextEditF().Close();
}

// "Hello" selected whole; the key, then what the part stores.
TEST_F(TextEditViewTest, TheMenusKeysFormatTheSelection) {
  struct TCase {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // A check on the stored text that passes only if the key did its job.
    bool (*holds)(const TRichText& text);
  };
  const TCase cases[] = {
      {"Ctrl+B bold", Qt::Key_B, Qt::ControlModifier, [](const TRichText& t) { return t.Format(0, 2).Bold; }},
      {"Ctrl+I italic", Qt::Key_I, Qt::ControlModifier, [](const TRichText& t) { return t.Format(0, 2).Italic; }},
      {"Ctrl+U underline", Qt::Key_U, Qt::ControlModifier, [](const TRichText& t) { return t.Format(0, 2).Underline; }},
      // The rich edit's own Ctrl+K would delete to the end of the line.
      {"Ctrl+K strike-out", Qt::Key_K, Qt::ControlModifier,
       [](const TRichText& t) { return t.Format(0, 2).StrikeOut && t.LineText(0) == U"Hello"; }},
      {"Ctrl+3 green", Qt::Key_3, Qt::ControlModifier, [](const TRichText& t) { return t.Format(0, 2).Color == 0x00FF00u; }},
      {"Ctrl+keypad 4 blue", Qt::Key_4, Qt::ControlModifier | Qt::KeypadModifier,
       [](const TRichText& t) { return t.Format(0, 2).Color == 0x0000FFu; }},
      {"Ctrl+E centre", Qt::Key_E, Qt::ControlModifier,
       [](const TRichText& t) { return t.Alignment(0) == TTextAlign::Centre; }},
      {"Ctrl+R right", Qt::Key_R, Qt::ControlModifier, [](const TRichText& t) { return t.Alignment(0) == TTextAlign::Right; }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case opens a new "Hello" part, so formats from earlier cases do not carry over.
    TTextEditView* view = OpenOnText("Hello");
    ASSERT_NE(view, nullptr);
    view->RichEdit()->selectAll();
    QTest::keyClick(view->RichEdit(), c.key, c.modifiers);
    TRichText stored;
    ASSERT_TRUE(ReadStored(part, stored));
    EXPECT_TRUE(c.holds(stored));
    TextEditF().Close();
  }
}

TEST_F(TextEditViewTest, TheFontDialogStandsAboveTheEditorAndFormatsTheSelection) {
  TTextEditView* view = OpenOnText("Hello");
  ASSERT_NE(view, nullptr);
  view->RichEdit()->selectAll();
  // A size alone keeps the board's own font name (the dialog lists the
  // family it stands for).
  WhenModalOpens<QFontDialog>([](QFontDialog& dialog) {
    QFont font = dialog.currentFont();
    font.setPointSize(24);
    dialog.setCurrentFont(font);
    dialog.accept();
  });
  QTest::keyClick(view->RichEdit(), Qt::Key_F, Qt::ControlModifier);
  {
    TRichText stored;
    ASSERT_TRUE(ReadStored(part, stored));
    // Changing only the size keeps kDefaultTextFontName, not the family the dialog showed.
    EXPECT_EQ(stored.Format(0, 2).FontName, kDefaultTextFontName);
    EXPECT_EQ(stored.Format(0, 2).Points(), 24);
  }
  view->RichEdit()->selectAll();
  bool opened = false, onTop = false;
  QString title;
  WhenModalOpens<QFontDialog>([&](QFontDialog& dialog) {
    opened = true;
    onTop = dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    title = dialog.windowTitle();
    dialog.setCurrentFont(QFont("DejaVu Sans", 30, QFont::Bold));
    dialog.accept();
  });
  QTest::keyClick(view->RichEdit(), Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(opened);
  EXPECT_TRUE(onTop);
  EXPECT_EQ(title, QString::fromUtf8("ﾌｫﾝﾄ選択"));
  TRichText stored;
  ASSERT_TRUE(ReadStored(part, stored));
  EXPECT_EQ(stored.Format(0, 2).FontName, "DejaVu Sans");
  EXPECT_EQ(stored.Format(0, 2).Points(), 30);
  EXPECT_TRUE(stored.Format(0, 2).Bold);
  // The bold button follows the format the dialog applied.
  EXPECT_TRUE(view->BoldButton()->isChecked());
  TextEditF().Close();
}

TEST_F(TextEditViewTest, ThePopupMenuRunsTheSameCommands) {
  TTextEditView* view = OpenOnText("Hello");
  ASSERT_NE(view, nullptr);
  view->RichEdit()->selectAll();
  QAction* italic = nullptr;
  for (QAction* menu : view->PopupMenu()->actions())
    if (menu->menu())
      for (QAction* action : menu->menu()->actions())
        if (action->text() == QString::fromUtf8("ｲﾀﾘｯｸ(斜体)")) italic = action;
  ASSERT_NE(italic, nullptr);
  EXPECT_EQ(italic->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
  italic->trigger();
  TRichText stored;
  ASSERT_TRUE(ReadStored(part, stored));
  EXPECT_TRUE(stored.Format(0, 0).Italic);
  TextEditF().Close();
}

TEST_F(TextEditViewTest, TheWindowOpensBesideThePartAndPageDownFromEmptyTurnsTheBoard) {
  // A second page gives PageDown a page to turn to, so PagePos can reach 1.
  board->Pages.push_back(TPageEntry{});
  // The rect reads as left, top, right, bottom: centre x (300+400)/2 = 350, and the frame top is
  // 140 + 32 = 172.
  TextEditF().PartScreenRect = {300, 100, 400, 140};
  TTextEditView* view = OpenOn(new TObj(board, "T", kKindText, 0));
  ASSERT_NE(view, nullptr);
  // The window's frame stands below the part, centred on it, 32 pixels
  // away (give or take the frame's border, unknown before it first shows).
  const QRect frame = view->frameGeometry();
  EXPECT_NEAR(frame.center().x(), 350, 4);
  EXPECT_NEAR(frame.top(), 172, 4);
  QTest::keyClick(view->RichEdit(), Qt::Key_PageDown);
  EXPECT_DOUBLE_EQ(board->PagePos, 1);
  // Turning the board leaves the empty text empty.
  EXPECT_TRUE(view->RichEdit()->toPlainText().isEmpty());
  TextEditF().Close();
}

}  // namespace
