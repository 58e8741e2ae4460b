// The fill-in quiz of the teaching-page builder: every cover of the page
// becomes a blank, and what it covered becomes a card to drag onto it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include "board/TmExeDM.h"
#include "board/ValueObjF.h"
#include "core/Img.h"
#include "core/TextRules.h"
#include "model/Obj.h"
#include "model/PartTransform.h"
#include "model/TypeData.h"
#include "script/Builtins.h"
#include "script/RunSelection.h"
#include "script/run/SimMain.h"
#include "storage/ContainerFormat.h"
#include "ui/editors/ActionPageF.h"

namespace {

constexpr const char* kNoHidingPartsForQuiz =
    "穴埋め問題になる隠す部品が見つかりません。\r隠すペンや透明ペンで答えを隠す部品を作成して下さい。\r"
    "操作ボタンのみを作成します。";
constexpr const char* kAnswerStatements = "if(@d){@@Set(\"Card\",\"Anser\");}\r\n";
constexpr const char* kAgainStatements = "@@Set(\"Card\",\"Move\"!!@d);\r\n";
constexpr const char* kShuffleStatements = "if(@d){@@Set(\"Card\",\"Shuffle\");}\r\n";
constexpr const char* kShowHideStatements = "if(@r){@@Set(\"Card\",\"Show\");}else{@@Set(\"Card\",\"Hide\");}\r\n";

constexpr std::uint32_t kOpaque = 0xFF000000u;
constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;
constexpr std::uint32_t kColourBits = 0x00FFFFFFu;
// A card is dragged (mode 1 of its first mouse byte: a click turns its page).
constexpr std::uint8_t kCardMouseModes = 1;

bool IsImageKind(int kind) { return kind == kKindImage || kind == kKindImageCompressed; }

bool Filled(TQuizVariant v) {
  return v == TQuizVariant::FilledFramed || v == TQuizVariant::FilledFrameClears || v == TQuizVariant::Filled;
}
bool Framed(TQuizVariant v) { return v != TQuizVariant::Filled && v != TQuizVariant::Plain; }
// The frame disappears when the blank turns to its second page.
bool FrameClears(TQuizVariant v) { return v == TQuizVariant::FilledFrameClears || v == TQuizVariant::FrameClears; }

// The picture's origin moved to its centre, as a part's frame is kept.
void Recentre(TImg& picture) { picture.Bounds = picture.Area = CentredBox(picture.Width, picture.Height); }

// The part's content drawn alone into picture, whose bounds are drawing
// coordinates of ancestor at scale 1.
void DrawAlone(TObj* part, TObj* ancestor, TImg& picture) {
  TPartTransform transform;
  part->CalcBounds(ancestor, 1, 1, &transform);
  part->DrawPart(picture, picture.Bounds, transform, ancestor, 1, 1);
}

// The colour a cover was drawn in, from the pixel at the centre of its
// picture; none (0) when that pixel is transparent or black.
std::uint32_t GroupColour(const TImg& cover) {
  const TRect& r = cover.Bounds;
  const std::uint32_t pixel = GetImagePixel(cover, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  return (pixel >> 24) == 0 ? 0 : pixel & kColourBits;
}

// The page picture cut to the cover's shape: the card shows only what the
// cover hid. A fully transparent cover keeps the whole rectangle.
void MaskByCover(TImg& page, const TImg& cover) {
  if (!page.HasPixels() || !cover.HasPixels() || IsImageTransparent(cover)) return;
  const std::int64_t count = std::int64_t{page.Width} * page.Height;
  for (std::int64_t i = 0; i < count; ++i)
    if ((cover.Pixels[i] >> 24) == 0) page.Pixels[i] = 0;
}

// A side length of a picture: truncated, held to what a picture can be.
std::int32_t Side(double length) {
  return std::isfinite(length) ? static_cast<std::int32_t>(std::clamp(std::abs(length), 0.0, 1e6)) : 0;
}

// The masked picture of a turned blank, turned back into the blank's own
// unturned box at scale 1: the card carries the blank's angle itself.
std::unique_ptr<TImg> Unturned(const TImg& page, const TObj& blank, const TPartTransform& t) {
  const double sx = blank.ScaleX, sy = blank.ScaleY;
  auto picture = std::make_unique<TImg>(Side(blank.Width * sx), Side(blank.Height * sy));
  if (!picture->HasPixels() || sx == 0 || sy == 0) return picture;
  // A point of the card's frame is a point of the blank's frame at the
  // blank's scale; the blank's map takes it to the page picture.
  const double m[6] = {t.fa / sx, t.fb / sy, t.fc, t.fd / sx, t.fe / sy, t.ff};
  page.DrawTransformedTo(*picture, picture->Bounds, m, 255, 0, 0);
  return picture;
}

}  // namespace

void TActionPageF::MakeQuizButtons(TObjRef& shuffle, TObjRef& answer, TObjRef& again) {
  answer = MakeOperationButton("答え", kAnswerStatements);
  again = MakeOperationButton("もう一度", kAgainStatements);
  if (AddShuffleBtnCBox) shuffle = MakeOperationButton("シャッフル", kShuffleStatements);
  // Out of the card pictures until the page is built.
  for (TObjRef* button : {&shuffle, &answer, &again})
    if (*button) (*button)->SetAlpha(0);
}

void TActionPageF::MakeCard(TObj* blank) {
  TObjRef alive = blank;
  TPartTransform transform;
  const TRect r = blank->CalcBounds(Board, 1, 1, &transform);
  if (r.IsEmpty()) return;
  TImg page(r);
  Board->Draw(Board, page, -1, 1, 1);
  if (!alive) return;
  blank->SetPagePosition(0);
  if (!alive) return;
  TImg cover(r);
  DrawAlone(blank, Board, cover);
  const std::uint32_t group = UseGroupCBox ? GroupColour(cover) : 0;

  TObjRef card = new TObj(Board, "Image", kKindImage, -1);
  card->SetX(blank->X);
  if (card) card->SetY(blank->Y);
  if (card) card->SetAngle(blank->Angle);
  if (!card || !alive) return;
  card->MouseModes = kCardMouseModes;
  std::string statements = "@r,@t=\"BoxAnser_" + EscapeText(blank->Name) + "\";\r\n";
  if (group != 0) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%x", group);
    statements += std::string("Group=") + hex + ";\r\n";
  }
  statements += kShowHideStatements;
  CompileStatements(card.Get(), statements, true);
  if (!card || !alive) return;
  Cards.push_back(card);

  MaskByCover(page, cover);
  std::unique_ptr<TImg> turned;
  if (blank->Angle != 0) turned = Unturned(page, *blank, transform);
  TImg& picture = turned ? *turned : page;
  if (!picture.HasPixels()) return;
  Recentre(picture);
  card->SetSize(picture.Width, picture.Height, nullptr);
  if (card && card->TypeData) card->TypeData->SetFrameImage(0, &picture, nullptr);
}

void TActionPageF::FinishBlank(TObj* blank, TQuizVariant variant) {
  TObjRef alive = blank;
  blank->BakeTransform(true, nullptr);
  if (!alive) return;
  TImg cover(blank->Width, blank->Height);
  if (cover.HasPixels()) DrawAlone(blank, blank, cover);
  if (!IsImageKind(blank->Kind)) blank->ConvertToType(kKindImage, nullptr);
  for (int page = alive ? blank->PageCount() - 1 : 0; alive && page >= 1; --page) blank->DeletePage(page, nullptr);
  if (!alive) return;
  blank->AutoZeroPage = 0;
  blank->MouseModes = 0;
  if (!cover.HasPixels() || !blank->TypeData) return;

  if (Filled(variant)) {
    const std::uint32_t paper = ContainerFormat::BoardColour(Board->GetPFile()) | kOpaque;
    const bool empty = IsImageTransparent(cover);
    const std::int64_t count = std::int64_t{cover.Width} * cover.Height;
    for (std::int64_t i = 0; i < count; ++i)
      if (empty || (cover.Pixels[i] >> 24) != 0) cover.Pixels[i] = paper;
  }
  TImg plain(cover);
  if (Framed(variant)) {
    // A two-pixel black frame inset by one pixel.
    TRect ring = cover.Bounds;
    DrawImageRectFrame(cover, ring, 0);
    for (int i = 0; i < 2; ++i) {
      ring = {ring.left + 1, ring.top + 1, ring.right - 1, ring.bottom - 1};
      DrawImageRectFrame(cover, ring, kOpaqueBlack);
    }
  }
  TImg first(cover);
  blank->TypeData->SetFrameImage(0, &first, nullptr);
  if (!alive || !Use2PageAnserCBox) return;
  blank->InsertPage(1, "", blank->NewPageId());
  if (!alive || !blank->TypeData) return;
  TImg second(FrameClears(variant) ? plain : cover);
  blank->TypeData->SetFrameImage(1, &second, nullptr);
  if (!alive) return;
  blank->AutoZeroPage = AutoMoveAnserObjCBox ? 1 : 0;
  blank->StepAnim = Use2PageAnserAffertAllCBox ? 1 : 0;
}

void TActionPageF::PlaceCards(int freeWidth, const TObj* answer) {
  std::vector<TObjRef> cards;
  for (const TObjRef& card : Cards)
    if (card) cards.push_back(card);
  const int n = static_cast<int>(cards.size());
  if (n == 0) return;
  // A random order: each card draws a start slot and takes the first free
  // slot from there on.
  SeedRandom();
  std::vector<int> slotOf(static_cast<std::size_t>(n), -1);
  std::vector<bool> taken(static_cast<std::size_t>(n), false);
  for (int i = 0; i < n; ++i) {
    int s = static_cast<int>(RandomBelow(static_cast<std::uint32_t>(n)));
    while (taken[static_cast<std::size_t>(s)]) s = (s + 1) % n;
    taken[static_cast<std::size_t>(s)] = true;
    slotOf[static_cast<std::size_t>(i)] = s;
  }
  const int W = Board->Width;
  const std::int64_t answerBottom = answer ? static_cast<std::int64_t>(answer->Y) - answer->Height / 2 : 0;
  for (int i = 0; i < n; ++i) {
    TObj* card = cards[static_cast<std::size_t>(i)].Get();
    if (!card) continue;
    const std::int64_t s = slotOf[static_cast<std::size_t>(i)];
    card->SetX(static_cast<double>((s + 1) * freeWidth / (n + 1) - W / 2));
    if (cards[static_cast<std::size_t>(i)]) card->SetY(static_cast<double>(answerBottom + card->Height / 2));
  }
}

void TActionPageF::BoxAnser1BtnClick(TQuizVariant variant) {
  CloseRequested = true;
  Buttons.clear(), Blanks.clear(), Cards.clear();
  if ((variant == TQuizVariant::FilledFrameClears && !BoxAnser15Enabled) ||
      (variant == TQuizVariant::FrameClears && !BoxAnser35Enabled))
    return;
  Board = Engine.BoardPart;
  if (!Board) return;
  TObjRef board = Board;
  struct TOffscreen {
    TTmExeDM& Engine;
    bool Saved;
    ~TOffscreen() { Engine.Window().SetOffscreenRender(Saved); }
  } offscreen{Engine, Engine.Window().SetOffscreenRender(true)};

  std::vector<TObjRef> hiding = FindHidingParts(kNoHidingPartsForQuiz);
  if (!board || !InsertExercisePage()) return;
  // Handwritten answers become parts, so that the cards can show them.
  Engine.ConvertDrawingToPart(false);
  if (!board) return;
  SelectPart(nullptr);
  const int page = Board->CurPage;
  for (const TObjRef& cover : hiding) {
    if (!cover || !board) continue;
    TObjRef blank;
    try {
      blank = TObj::CreateCopy(Board, cover.Get(), true, -1);
    } catch (const std::out_of_range&) {
      continue;
    }
    if (!blank) continue;
    blank->SetPagePosition(1.0);
    if (blank) Blanks.push_back(blank);
  }
  for (const TObjRef& cover : hiding)
    if (cover && board) cover->DeleteFromPage(page, nullptr);
  if (!board) return;

  TObjRef shuffle, answer, again;
  MakeQuizButtons(shuffle, answer, again);
  if (!board) return;
  // Right-aligned at the bottom, when the row fits the board.
  const int rest = Board->Width - RowWidth({shuffle, answer, again});
  if (rest >= 0) PlaceRow({shuffle, answer, again}, rest - Board->Width / 2);
  for (const TObjRef& button : {answer, again, shuffle})
    if (button) Buttons.push_back(button);

  for (const TObjRef& blank : Blanks)
    if (blank && board) MakeCard(blank.Get());
  for (const TObjRef& blank : Blanks)
    if (blank && board) FinishBlank(blank.Get(), variant);
  if (!board) return;
  // A row wider than the board leaves no room beside it: the cards spread
  // over the whole width instead of off the board.
  PlaceCards(rest >= 0 ? rest : Board->Width, answer.Get());
  if (SimMainF && board) SimMainF->PrepareAnswerTargets(Board);

  Engine.Window().SetOffscreenRender(offscreen.Saved);
  for (const TObjRef& button : Buttons) {
    if (!button) continue;
    button->SetAlpha(kButtonAlpha);
    if (button && SimMainF) SimMainF->ShowPart(button.Get());
  }
  ReportCreated();
  if (SimMainF) SimMainF->StoreCardResults();
}
