// The teaching-page builder over the engine's board: a page whose answers
// are covered by hiding parts becomes a fill-in quiz or a step drill on a
// new page after it. Covers, pictures, statements, places and what the
// change hub hears are checked here; the quiz running under the pointer is
// checked in ActionPageRun_test.cpp.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/StatementsTest.h"
#include "app/ProgramHosts.h"
#include "app/CommandQueue.h"
#include "model/ObjPageState.h"
#include "parts/ImageObjData.h"
#include "platform/ModalResult.h"
#include "script/CommandHandlers.h"
#include "script/ExecDM.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "storage/ContainerFormat.h"
#include "storage/ImgRawStream.h"
#include "ui/editors/ActionPageF.h"
#include "ui/panels/TmNewF.h"

namespace {

// The board colour is set without alpha; kPaperPixel is the same colour with full alpha, which is
// how the blanks' fill reads back from their pictures.
constexpr std::uint32_t kPaper = 0x00336699;
constexpr std::uint32_t kPaperPixel = 0xFF336699;
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kGreen = 0xFF00FF00;
constexpr std::uint32_t kBlackPixel = 0xFF000000;

// The hub, counting the parts reported as created.
class TCreatedWatch : public TCommToBLinkF {
 public:
  // Registering in the constructor means the board and every part made after it are reported here,
  // because watch is built before the fixture's constructor body runs.
  TCreatedWatch() { SetChangeHub(this); }
  // Only a replacement with no old part and a new one counts as a creation; the call still goes on
  // to the base so the hub's own handling runs as usual.
  void NotifyPartReplace(TObj* oldPart, TObj* newPart, int page, TObj* source) override {
    if (!oldPart && newPart) ++Created[newPart];
    TCommToBLinkF::NotifyPartReplace(oldPart, newPart, page, source);
  }
  // Keyed by the part's address, so operator[] on a part never reported yields 0, and "reported
  // exactly once" can be checked as == 1.
  std::map<const TObj*, int> Created;
};

// Each test starts on a fresh 800 x 600 board in kPaper. Cover builds hiding parts over red
// answers, Quiz drives the builder form, and the helpers read back pictures, button labels and
// which page holds a part.
class ActionPage : public StatementsTest {
 protected:
  ActionPage() {
    board = Board(800, 600);
    ContainerFormat::SetBoardColour(*board->GetPFile(), kPaper);
  }

  // The picture goes through a local copy because SetFrameImage takes a non-const pointer.
  static void SetPicture(TObj* part, int page, const TImg& picture) {
    TImg copy(picture);
    part->TypeData->SetFrameImage(page, &copy, nullptr);
  }
  // A part with no image data, or no frame on that page, gives back the empty picture of the
  // part's size as constructed.
  static TImg Picture(TObj* part, int page) {
    TImg picture(part->Width, part->Height);
    TImageObjData* data = part->GetTypeData<TImageObjData>();
    if (TVFile* frame = data ? data->GetFramePixels(page, false) : nullptr)
      ReadRawArea(picture, frame, picture.Bounds);
    return picture;
  }
  // Coordinates are taken from the picture's top-left, so (0, 0) is its corner whatever origin its
  // Bounds have.
  static std::uint32_t Pixel(const TImg& picture, int x, int y) {
    return GetImagePixel(picture, picture.Bounds.left + x, picture.Bounds.top + y);
  }

  // A red answer under a cover of w x h at (x, y), as the hiding pen
  // leaves them: the cover on page 0, nothing on page 1.
  TObj* Cover(const std::string& name, int x, int y, int w, int h, const TImg& cover) {
    // The answer is its own image part of the same size and place, filled red so a card can later
    // be checked for showing it.
    TObj* answer = new TObj(board, name + "Answer", kKindImage, 0);
    answer->SetSize(w, h, nullptr);
    TImg red(w, h);
    red.Fill(kRed);
    SetPicture(answer, 0, red);
    answer->SetX(x);
    answer->SetY(y);
    TObj* part = new TObj(board, name, kKindImage, 0);
    part->SetSize(w, h, nullptr);
    // Page 0 first gets an empty picture; InsertPage(0, ...) then pushes it to page 1 and the
    // cover goes onto the new page 0.
    SetPicture(part, 0, TImg(w, h));
    part->InsertPage(0, "", part->NewPageId());
    SetPicture(part, 0, cover);
    // A blank made from this cover is later checked to have both of these at 0.
    part->AutoZeroPage = 1;
    part->MouseModes = 1;
    part->SetX(x);
    part->SetY(y);
    // Showing page 0, the cover, hides the answer when the builder runs.
    part->SetPagePosition(0);
    return part;
  }
  TObj* Cover(const std::string& name, int x, int y, int w, int h, std::uint32_t colour = kGreen) {
    TImg cover(w, h);
    cover.Fill(colour);
    return Cover(name, x, y, w, h, cover);
  }
  void ThreeCovers() {
    // Three 60 x 30 covers in one row at y 100, 200 units apart, the middle one at x 0.
    covers = {Cover("Q1", -200, 100, 60, 30), Cover("Q2", 0, 100, 60, 30), Cover("Q3", 200, 100, 60, 30)};
  }

  // Options are set only when a setter is given, and Use2PageAnserCBoxClick then runs so the
  // dialog's enabled states follow them before the variant button is pressed.
  void Quiz(TQuizVariant variant, const std::function<void(TActionPageF&)>& set = {}) {
    form.FormShow();
    if (set) {
      set(form);
      form.Use2PageAnserCBoxClick();
    }
    form.BoxAnser1BtnClick(variant);
  }
  std::vector<std::string> ButtonLabels() const {
    std::vector<std::string> labels;
    // An empty reference gives an empty label, so the vector keeps one entry per slot and its size
    // is the button count.
    for (const TObjRef& button : form.Buttons) labels.push_back(button ? LabelOf(button.Get()) : std::string());
    return labels;
  }
  static std::string LabelOf(TObj* button) {
    for (TObj* child : button->Children)
      if (child->Name == "BtnLabel") return child->Text.empty() ? TextOf(child) : child->Text;
    return {};
  }
  // Defined after TextObjData.h is included.
  static std::string TextOf(TObj* part);
  TObj* Named(const std::string& label) const {
    for (const TObjRef& button : form.Buttons)
      if (button && LabelOf(button.Get()) == label) return button.Get();
    return nullptr;
  }
  // A page without a state list counts as not holding the part.
  bool OnPage(const TObj* part, int page) const {
    const TStateList* states = board->StatesOf(page);
    return states && std::any_of(states->begin(), states->end(), [&](const auto& s) { return s->Child == part; });
  }

  TExecDM exec;
  TCreatedWatch watch;
  TObj* board = nullptr;
  std::vector<TObj*> covers;
  // The form is built from dm before the constructor body makes the board.
  TActionPageF form{dm};
};

}  // namespace

#include "parts/TextObjData.h"

namespace {

std::string ActionPage::TextOf(TObj* part) {
  const TTextObjData* text = part->GetTypeData<TTextObjData>();
  // A part without text data gives an empty string.
  return text ? text->GetText() : std::string();
}

TEST_F(ActionPage, AQuizWithTheDefaultsMakesFramedBoardColouredBlanksCardsAndThreeButtons) {
  ThreeCovers();
  Quiz(TQuizVariant::FilledFramed);
  // The quiz adds exactly one page after page 0 and makes it current.
  ASSERT_EQ(board->PageCount(), 2);
  EXPECT_EQ(board->CurPage, 1);
  // The page it was made from keeps its covers; the new page has none.
  for (TObj* cover : covers) {
    EXPECT_TRUE(OnPage(cover, 0));
    EXPECT_FALSE(OnPage(cover, 1));
    EXPECT_TRUE(IsHidingPart(*cover));
  }

  ASSERT_EQ(form.Blanks.size(), 3u);
  ASSERT_EQ(form.Cards.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    TObj* blank = form.Blanks[i].Get();
    ASSERT_NE(blank, nullptr);
    EXPECT_TRUE(OnPage(blank, 1));
    // Two pages, showing page 0, with mouse handling and auto-zero off, unlike the cover it stands
    // for.
    EXPECT_EQ(blank->PageCount(), 2);
    EXPECT_EQ(blank->PagePos, 0);
    EXPECT_EQ(blank->MouseModes, 0);
    EXPECT_EQ(blank->AutoZeroPage, 0);
    EXPECT_EQ(blank->StepAnim, 0);
    // Its name is its key, and it shows it as its text.
    EXPECT_EQ(blank->Text, blank->Name);
    for (int page : {0, 1}) {
      const TImg picture = Picture(blank, page);
      // The frame: the corner pixel is left transparent, (1,1) and (2,2) are black, and from (3,3)
      // inward the blank is board colour, on both pages for FilledFramed.
      EXPECT_EQ(Pixel(picture, 0, 0), 0u) << page;
      EXPECT_EQ(Pixel(picture, 1, 1), kBlackPixel) << page;
      EXPECT_EQ(Pixel(picture, 2, 2), kBlackPixel) << page;
      EXPECT_EQ(Pixel(picture, 3, 3), kPaperPixel) << page;
      EXPECT_EQ(Pixel(picture, 30, 15), kPaperPixel) << page;
    }
    TObj* card = form.Cards[i].Get();
    ASSERT_NE(card, nullptr);
    // rfind(prefix, 0) == 0 is a starts-with test.
    EXPECT_EQ(card->Name.rfind("Image", 0), 0u);
    EXPECT_EQ(card->Text, "BoxAnser_" + blank->Name);
    EXPECT_EQ(card->MouseModes, 1);
    // The card's script names the same BoxAnser_ key as its text, which ties it to its blank.
    EXPECT_EQ(card->Source, "@r,@t=\"BoxAnser_" + blank->Name +
                                "\";\r\nif(@r){@@Set(\"Card\",\"Show\");}else{@@Set(\"Card\",\"Hide\");}\r\n");
    // The card shows what the cover hid.
    const TImg shown = Picture(card, 0);
    // A red centre shows the card carries the picture of the answer that lay under the cover.
    EXPECT_EQ(Pixel(shown, card->Width / 2, card->Height / 2), kRed);
  }

  EXPECT_EQ(ButtonLabels(), (std::vector<std::string>{"答え", "もう一度", "シャッフル"}));
  TObj* shuffle = Named("シャッフル");
  TObj* answer = Named("答え");
  TObj* again = Named("もう一度");
  ASSERT_TRUE(shuffle && answer && again);
  EXPECT_EQ(answer->Source, "if(@d){@@Set(\"Card\",\"Anser\");}\r\n");
  EXPECT_EQ(again->Source, "@@Set(\"Card\",\"Move\"!!@d);\r\n");
  EXPECT_EQ(shuffle->Source, "if(@d){@@Set(\"Card\",\"Shuffle\");}\r\n");
  // Right-aligned in the order shuffle, answer, again, five units apart,
  // standing on the tool bar.
  const int bar = dm.ButtonSizeInBoardUnits();
  // X - Width/2 is the left edge, so adding Width gives the right edge; on the 800-wide board
  // centred at 0 the row ends 10 units inside 400, at 390.
  EXPECT_EQ(again->X - again->Width / 2 + again->Width, 400 - 10);
  EXPECT_LT(shuffle->X, answer->X);
  EXPECT_LT(answer->X, again->X);
  for (TObj* button : {shuffle, answer, again}) {
    EXPECT_EQ(button->Kind, kKindTable);
    EXPECT_EQ(button->Name.rfind("Btn", 0), 0u);
    EXPECT_EQ(button->Alpha, TActionPageF::kButtonAlpha);
    EXPECT_EQ(button->MouseModes, 2);
    EXPECT_EQ(button->MouseFlags & 0x0F, 0);
    // Y - Height/2 lands bar units in from the board's edge at -300.
    EXPECT_EQ(button->Y, bar + button->Height / 2 - 300);
  }
  // The cards stand left of the row, their bottoms level with the buttons'.
  std::vector<double> xs;
  for (const TObjRef& card : form.Cards) {
    EXPECT_LT(card->X, shuffle->X - shuffle->Width / 2);
    // Compared through Y - Height/2, the same edge the buttons are placed by.
    EXPECT_EQ(card->Y - card->Height / 2, answer->Y - answer->Height / 2);
    xs.push_back(card->X);
  }
  std::sort(xs.begin(), xs.end());
  // After sorting, no equal neighbours means every card has its own X.
  EXPECT_TRUE(std::adjacent_find(xs.begin(), xs.end()) == xs.end());

  // Every part made is reported once as created.
  for (const std::vector<TObjRef>* made : {&form.Buttons, &form.Blanks, &form.Cards})
    for (const TObjRef& part : *made) EXPECT_EQ(watch.Created[part.Get()], 1) << part->Name;
  EXPECT_FALSE(dm.OffscreenRender);
  EXPECT_TRUE(form.CloseRequested);
}

// filled decides whether the blank's inside is board colour or the green cover showing through;
// framed and secondFramed decide whether (1,1) is black on page 0 and page 1.
TEST_F(ActionPage, EachQuizVariantFillsFramesAndTurnsItsBlanksAsItsButtonSays) {
  const struct {
    TQuizVariant variant;
    bool filled;
    bool framed;
    bool secondFramed;
  } cases[] = {
      {TQuizVariant::FilledFramed, true, true, true},  {TQuizVariant::FilledFrameClears, true, true, false},
      {TQuizVariant::Filled, true, false, false},      {TQuizVariant::Framed, false, true, true},
      {TQuizVariant::FrameClears, false, true, false}, {TQuizVariant::Plain, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.variant));
    // A fresh board and form per case, so blanks from earlier cases are not counted here.
    board = Board(800, 600);
    ContainerFormat::SetBoardColour(*board->GetPFile(), kPaper);
    Cover("Q", 0, 0, 40, 20);
    TActionPageF quiz(dm);
    quiz.FormShow();
    quiz.BoxAnser1BtnClick(c.variant);
    ASSERT_EQ(quiz.Blanks.size(), 1u);
    TObj* blank = quiz.Blanks[0].Get();
    const std::uint32_t inside = c.filled ? kPaperPixel : kGreen;
    const TImg first = Picture(blank, 0), second = Picture(blank, 1);
    EXPECT_EQ(Pixel(first, 20, 10), inside);
    EXPECT_EQ(Pixel(first, 1, 1), c.framed ? kBlackPixel : inside);
    EXPECT_EQ(Pixel(second, 1, 1), c.secondFramed ? kBlackPixel : inside);
    EXPECT_EQ(Pixel(second, 20, 10), inside);
  }
}

TEST_F(ActionPage, CoversOfOneColourMakeAGroupBlackAndHollowCoversNone) {
  TImg hollow(40, 20);
  DrawImageRectFrame(hollow, hollow.Bounds, kGreen);
  // 0xFF00FF00 is kGreen, so the two green covers share a colour and the black one is alone in its
  // own.
  Cover("Green1", -300, 0, 40, 20, 0xFF00FF00);
  Cover("Green2", -100, 0, 40, 20, 0xFF00FF00);
  Cover("Black", 100, 0, 40, 20, kBlackPixel);
  Cover("Hollow", 300, 0, 40, 20, hollow);
  Quiz(TQuizVariant::FilledFramed, [](TActionPageF& f) { f.UseGroupCBox = true; });
  ASSERT_EQ(form.Cards.size(), 4u);
  const std::string showHide = "if(@r){@@Set(\"Card\",\"Show\");}else{@@Set(\"Card\",\"Hide\");}\r\n";
  std::map<std::string, std::string> sources;
  for (const TObjRef& card : form.Cards) sources[card->Text] = card->Source;
  for (const TObjRef& blank : form.Blanks) {
    const std::string key = "BoxAnser_" + blank->Name;
    const bool green = blank->Name.rfind("Green", 0) == 0;
    // Only the green blanks' cards get a Group line; the lone black cover and the hollow one get
    // none.
    EXPECT_EQ(sources[key], "@r,@t=\"" + key + "\";\r\n" + (green ? "Group=0xff00;\r\n" : "") + showHide) << key;
  }
  // Either green card is right on either green blank.
  for (const TObjRef& card : form.Cards) {
    if (card->Text.find("Green") == std::string::npos) continue;
    // The 0xff00 written in the script reads back in decimal as 65280.
    EXPECT_EQ(card->GetVariableText("Group"), "65280");
  }
}

TEST_F(ActionPage, WithoutTheShuffleOptionTheRowHoldsTwoButtons) {
  ThreeCovers();
  Quiz(TQuizVariant::Plain, [](TActionPageF& f) { f.AddShuffleBtnCBox = false; });
  EXPECT_EQ(ButtonLabels(), (std::vector<std::string>{"答え", "もう一度"}));
  TObj* answer = Named("答え");
  TObj* again = Named("もう一度");
  ASSERT_TRUE(answer && again);
  // Without the shuffle button, again starts 5 units past answer's right edge.
  EXPECT_EQ(again->X - again->Width / 2, answer->X - answer->Width / 2 + answer->Width + 5);
  for (const TObjRef& card : form.Cards) EXPECT_LT(card->X, answer->X - answer->Width / 2);
}

TEST_F(ActionPage, OnePageBlanksDisableTheVariantsWhoseFrameClears) {
  TActionPageF dialog(dm);
  dialog.FormShow();
  // All three start enabled; unchecking the two-page option and clicking it disables them
  // together.
  EXPECT_TRUE(dialog.BoxAnser15Enabled && dialog.BoxAnser35Enabled && dialog.Use2PageAnserAffertAllEnabled);
  dialog.Use2PageAnserCBox = false;
  dialog.Use2PageAnserCBoxClick();
  EXPECT_FALSE(dialog.BoxAnser15Enabled || dialog.BoxAnser35Enabled || dialog.Use2PageAnserAffertAllEnabled);

  ThreeCovers();
  Quiz(TQuizVariant::FilledFramed, [](TActionPageF& f) { f.Use2PageAnserCBox = false; });
  ASSERT_EQ(form.Blanks.size(), 3u);
  // With the two-page option off, every blank has a single page.
  for (const TObjRef& blank : form.Blanks) EXPECT_EQ(blank->PageCount(), 1);
}

TEST_F(ActionPage, TheTwoPageOptionsGoIntoTheBlanks) {
  Cover("Q", 0, 0, 40, 20);
  Quiz(TQuizVariant::FilledFramed, [](TActionPageF& f) {
    f.Use2PageAnserAffertAllCBox = true;
    f.AutoMoveAnserObjCBox = true;
  });
  ASSERT_EQ(form.Blanks.size(), 1u);
  // With both options checked the blank gets StepAnim and AutoZeroPage 1, where the defaults leave
  // both at 0.
  EXPECT_EQ(form.Blanks[0]->StepAnim, 1);
  EXPECT_EQ(form.Blanks[0]->AutoZeroPage, 1);
}

TEST_F(ActionPage, AStepDrillWithoutCoversSaysSoAndMakesSixCentredButtons) {
  form.FormShow();
  form.Flash1BtnClick();
  // With no covers a single message box appears, yet the new page and the buttons are still made.
  ASSERT_EQ(desktop.boxes().size(), 1u);
  EXPECT_EQ(desktop.boxes()[0].text,
            "隠す部品が見つかりません。\r隠すペンや透明ペンで答えを隠す部品を作成して下さい。\r操作ボタンのみを作成します。");
  EXPECT_EQ(board->PageCount(), 2);
  EXPECT_EQ(board->CurPage, 1);
  EXPECT_EQ(ButtonLabels(), (std::vector<std::string>{"0%", "20%", "40%", "60%", "80%", "100%"}));
  const char* percents[] = {"0", "20", "40", "60", "80", "100"};
  // total is the row's width: a 5-unit gap before each button plus one after the last. left
  // centres it on a board whose x runs from -400; with six 60-wide buttons total is 395 and left
  // is 405/2 - 400 = -198.
  int total = 5;
  for (const TObjRef& button : form.Buttons) total += button->Width + 5;
  int left = (800 - total) / 2 - 400;
  for (std::size_t i = 0; i < form.Buttons.size(); ++i) {
    TObj* button = form.Buttons[i].Get();
    EXPECT_EQ(button->Source, std::string("if(@d){@@Set(\"Card\",\"Step") + percents[i] + "\");}\r\n");
    // X is each button's centre, so it lies half a width right of the running left edge.
    EXPECT_EQ(button->X, left + button->Width / 2);
    EXPECT_EQ(button->Y, dm.ButtonSizeInBoardUnits() + button->Height / 2 - 300);
    EXPECT_EQ(button->Alpha, TActionPageF::kButtonAlpha);
    EXPECT_EQ(watch.Created[button], 1);
    left += button->Width + 5;
  }
}

TEST_F(ActionPage, AQuizWithoutCoversSaysSoAndMakesItsButtons) {
  Quiz(TQuizVariant::FilledFramed);
  ASSERT_EQ(desktop.boxes().size(), 1u);
  // The message is checked only by its first line.
  EXPECT_EQ(desktop.boxes()[0].text.rfind("穴埋め問題になる隠す部品が見つかりません。\r", 0), 0u);
  // Three buttons are still made, but no cards.
  EXPECT_EQ(form.Buttons.size(), 3u);
  EXPECT_TRUE(form.Cards.empty());
}

TEST_F(ActionPage, ATurnedCoverGivesItsCardItsAngleAndAnUnturnedPicture) {
  TObj* cover = Cover("Q", 0, 0, 60, 20);
  cover->SetAngle(0.5);
  // The answer is turned with the cover so it still lies wholly under it.
  for (TObj* child : board->Children)
    if (child->Name == "QAnswer") child->SetAngle(0.5);
  Quiz(TQuizVariant::FilledFramed);
  ASSERT_EQ(form.Cards.size(), 1u);
  TObj* card = form.Cards[0].Get();
  // The card takes the cover's angle but keeps its unturned 60 x 20 size.
  EXPECT_DOUBLE_EQ(card->Angle, 0.5);
  EXPECT_EQ(card->Width, 60);
  EXPECT_EQ(card->Height, 20);
  // The answer lay under the whole cover: the unturned picture is red
  // from end to end along its middle.
  const TImg shown = Picture(card, 0);
  for (int x : {3, 30, 56}) EXPECT_EQ(Pixel(shown, x, 10), kRed) << x;
}

TEST_F(ActionPage, AFullyTransparentCoverHidesItsWholeBoxAndIsFilledWhole) {
  // A cover of colour 0 has zero alpha in every pixel.
  Cover("Q", 0, 0, 40, 20, 0u);
  Quiz(TQuizVariant::Filled);
  ASSERT_EQ(form.Cards.size(), 1u);
  const TImg shown = Picture(form.Cards[0].Get(), 0);
  for (int x : {0, 20, 39}) EXPECT_EQ(Pixel(shown, x, 10), kRed) << x;
  const TImg blank = Picture(form.Blanks[0].Get(), 0);
  // Filled has no frame, so even the top row at y 0 is board colour from end to end.
  for (int x : {0, 20, 39}) EXPECT_EQ(Pixel(blank, x, 0), kPaperPixel) << x;
}

TEST_F(ActionPage, ARowWiderThanTheBoardSpreadsTheCardsOverTheBoard) {
  board = Board(120, 300);
  Cover("Q1", -30, 50, 20, 10);
  Cover("Q2", 30, 50, 20, 10);
  Quiz(TQuizVariant::FilledFramed);
  ASSERT_EQ(form.Cards.size(), 2u);
  for (const TObjRef& card : form.Cards) {
    // On a board 120 wide the card centres must stay within -60 to 60.
    EXPECT_GE(card->X, -60);
    EXPECT_LE(card->X, 60);
  }
  // The buttons keep their place at the centre.
  for (const TObjRef& button : form.Buttons) EXPECT_EQ(button->X, 0);
}

TEST_F(ActionPage, CommandSeventyOpensTheBuilderAndTheNewDialogOffersIt) {
  EXPECT_TRUE(CommandHasHandler(TCommandCode::ShowActionPage));
  TTmNewF dialog;
  dialog.FormShow();
  EXPECT_TRUE(dialog.QAPageEnabled);

  ThreeCovers();
  // The reply the fake desktop gives when the builder is shown as a panel: build the three-cover
  // quiz and return OK.
  desktop.AnswerPanel<TActionPageF>([](TActionPageF& builder) {
    builder.FormShow();
    builder.BoxAnser1BtnClick(TQuizVariant::FilledFramed);
    return kModalOk;
  });
  dialog.Click(TNewButton::QAPage);
  // The click only queues the command; ProcessPending runs it and opens the builder.
  main.ProcessPending();
  ASSERT_EQ(desktop.panels().size(), 1u);
  EXPECT_EQ(desktop.panels()[0], typeid(TActionPageF));
  EXPECT_EQ(board->PageCount(), 2);

  // Cancelled, it changes nothing.
  main.Commands().PostCommand(nullptr, nullptr, TCommandCode::ShowActionPage);
  main.ProcessPending();
  // A second panel was shown, yet with no reply set the page count stays 2.
  EXPECT_EQ(desktop.panels().size(), 2u);
  EXPECT_EQ(board->PageCount(), 2);
}

}  // namespace
