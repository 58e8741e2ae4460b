// Page insert, delete, move and the page edit operations of the board, with
// the drawing stream of every page following its page.
//
// A page's drawing is the stream "DrawData.<page index>", so every change of
// the page order renames streams. A page without drawing may have no stream
// at all: a rename from a missing stream must leave the target without
// drawing too, or the target would keep the drawing of another page.
#include <algorithm>
#include <random>

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "journal/CommToBLink.h"
#include "media/camera/CaptureImageF.h"
#include "model/Obj.h"
#include "model/PartTreeEdits.h"
#include "platform/Desktop.h"
#include "script/PartAnimation.h"
#include "storage/DrawData.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

namespace {

constexpr int kMaxPages = 1000;
// Of the sharing options: a page the next-page button adds starts blank,
// without the background of the page before it.
constexpr std::int32_t kNewPageWithoutBackground = 1 << 10;
constexpr int kCameraBackground = 3;

bool PageHoldsTextParts(const TObj& part, int page) {
  if (const TStateList* states = part.StatesOf(page))
    for (const auto& state : *states)
      if (state->Child && state->Child->Kind == kKindText) return true;
  return false;
}

std::string Aside(int page) { return DrawDataStreamName(page) + "*"; }

// The drawing under `from` takes the name `to`.
void MoveStream(TPFile& file, const std::string& from, const std::string& to) { MoveStreamNamed(file, from, to); }

void MoveDrawing(TPFile& file, int from, int to) { MoveStream(file, DrawDataStreamName(from), DrawDataStreamName(to)); }

void CopyDrawing(TPFile& source, int from, TPFile& target, int to) {
  const std::string name = DrawDataStreamName(to);
  if (!source.Exists(DrawDataStreamName(from))) {
    if (target.Exists(name)) TVFile(&target, name).Clear();
    return;
  }
  TVFile in(&source, DrawDataStreamName(from));
  TVFile out(&target, name);
  in.CopyTo(out);
}

// The streams of the block of pages from..from + count - 1 go to start at
// to, the pages between shifting over to make room; the same move as the
// pages themselves make.
void MoveDrawingBlock(TPFile& file, int from, int count, int to) {
  if (count <= 0 || from == to) return;
  for (int i = 0; i < count; ++i) MoveStream(file, DrawDataStreamName(from + i), Aside(from + i));
  if (to > from) {
    for (int m = from + count; m < to + count; ++m) MoveDrawing(file, m, m - count);
  } else {
    for (int m = from - 1; m >= to; --m) MoveDrawing(file, m, m + count);
  }
  for (int i = 0; i < count; ++i) MoveStream(file, Aside(from + i), DrawDataStreamName(to + i));
}

bool IsImageKind(int kind) { return kind == kKindImage || kind == kKindImageCompressed; }

std::unique_ptr<TStateList> CopyStates(const TStateList* states, bool (*keep)(const TObj&)) {
  auto list = std::make_unique<TStateList>();
  if (states)
    for (const auto& state : *states)
      if (!keep || keep(*state->Child)) list->push_back(std::make_unique<TObjPageState>(*state));
  return list;
}

bool IsFigureStroke(const TObj& child) { return child.Kind == kKindPen || child.Kind == kKindPaint; }

// Drag modes 5 and 6: a part moved with the background, or fixed in it.
bool IsBackgroundPart(const TObj& child) {
  const int mode = child.MouseFlags & 0x0F;
  return mode == 5 || mode == 6;
}

std::mt19937& ShuffleSource() {
  static std::mt19937 source{std::random_device{}()};
  return source;
}

}  // namespace

void TTmExeDM::SaveAndFreeDrawDataCaches() {
  SaveAllDrawData();
  FreeDrawDataCaches(false);
  // The snapshot holds a page whose number is about to change.
  InvalidateSnapshot();
}

void TTmExeDM::InsertPage(TObj* part, bool copy, bool goTo, bool keepBackground) {
  if (!part) part = BoardPart;
  if (!part || part->PageCount() >= kMaxPages) return;
  TObjRef self = part;
  const int n = std::clamp(part->CurPage, 0, part->PageCount() - 1);
  if (!copy && !keepBackground && !IsImageKind(part->Kind)) part->ConvertToType(kKindImage, nullptr);
  if (!self) return;
  const int id = part->NewPageId();
  if (CommToBLinkF) CommToBLinkF->BeforePageOrderChange(part, kNoPage, id, nullptr);
  part->RefreshRecordParts(false);
  if (!self) return;

  const bool board = part == BoardPart;
  TPFile* file = board ? part->GetPFile() : nullptr;
  if (board) {
    SaveAndFreeDrawDataCaches();
    if (file)
      for (int i = part->PageCount() - 1; i >= n + 1; --i) MoveDrawing(*file, i, i + 1);
  }

  if (CommToBLinkF) CommToBLinkF->BeforePartInfoChange(part, nullptr);
  if (!self) return;
  std::unique_ptr<TStateList> states;
  if (copy) {
    if (file) CopyDrawing(*file, n, *file, n + 1);
    states = CopyStates(part->StatesOf(n), nullptr);
    part->InsertPageCopyImage(n + 1, "", id);
  } else {
    // A figure's pen and paint strokes are part of every page of it; a page
    // that keeps the background keeps the parts laid into it as well.
    const bool figure = part->Kind == kKindFigure;
    if (figure && keepBackground)
      states = CopyStates(part->StatesOf(n), [](const TObj& c) { return IsFigureStroke(c) || IsBackgroundPart(c); });
    else if (figure)
      states = CopyStates(part->StatesOf(n), IsFigureStroke);
    else if (keepBackground)
      states = CopyStates(part->StatesOf(n), IsBackgroundPart);
    if (keepBackground)
      part->InsertPageCopyImage(n + 1, "", id);
    else
      part->InsertPage(n + 1, "", id);
  }
  if (n + 1 >= part->PageCount()) return;
  if (states && !states->empty()) part->Pages[static_cast<std::size_t>(n + 1)].States = std::move(states);
  NotePartTreeEdit();
  part->SetPageTime(n + 1, copy ? part->GetPageTime(n) : 1000);
  part->SetPageEffect(n + 1, part->GetPageEffectAt(n));
  if (copy) part->SavePageState(n + 1);
  if (CommToBLinkF) CommToBLinkF->AfterPageOrderChange(part, kNoPage, id, nullptr);
  if (self && CommToBLinkF) CommToBLinkF->AfterPartInfoChange(part, nullptr);
  if (!self) return;
  // Turned as a click on a page is, so that boards sharing this one follow.
  if (goTo) part->SetPagePositionFrom(nullptr, -1, n + 1);
  if (!self) return;
  SelectPageDrawData();
  part->SetChangeFlags(part->ChangeFlags | kChangedAll);
  part->FirePageCountEvent();
}

void TTmExeDM::MakeRoomForPageDrawings(int from, int count) {
  TObj* board = BoardPart;
  TPFile* file = board ? board->GetPFile() : nullptr;
  if (!file || count <= 0 || from < 0) return;
  SaveAndFreeDrawDataCaches();
  for (int i = board->PageCount() - 1; i >= from; --i) MoveDrawing(*file, i, i + count);
}

void TTmExeDM::NextPage() {
  if (!BoardPart || CurrentDesktop().MainFormDisabled()) return;
  const int page = BoardPart->CurPage;
  // On a camera page the button switches the camera between live and still,
  // reconnecting it when its server went away.
  if (BoardPart->GetPageBackgroundRaw(page) == kCameraBackground && !PageHoldsTextParts(*BoardPart, page) &&
      BoardPresenter().BoardCameraPart() && CaptureImageF) {
    CaptureImageF->ReconnectBoardCamera(false);
    if (TObj* shown = BoardPresenter().ShownBoard()) shown->SetChangeFlags(shown->ChangeFlags | kChangedAll);
    return;
  }
  if (page < BoardPart->PageCount() - 1) {
    PartAnimation().StepPartPage(BoardPart, 1, nullptr);
    return;
  }
  InsertPage(BoardPart, false, true, (NetOptionBits & kNewPageWithoutBackground) == 0);
  if (BoardPart && BoardPart->GetPageBackground(BoardPart->CurPage) == kCameraBackground)
    EngineCommandQueue().PostCommand(nullptr, nullptr, TCommandCode::StartBoardCamera);
}

void TTmExeDM::DeleteCurrentPage() {
  TObj* board = BoardPart;
  if (!board) return;
  SaveAndFreeDrawDataCaches();
  TObjRef self = board;
  // The page delete drops the page's stream and renumbers the later ones.
  board->DeletePage(board->CurPage, nullptr);
  if (!self) return;
  SelectPageDrawData();
  board->SetChangeFlags(board->ChangeFlags | kChangedAll);
  board->FirePageCountEvent();
}

void TTmExeDM::MoveCurrentPage(bool forward, int target) {
  TObj* board = BoardPart;
  if (!board || board->PageCount() == 0) return;
  const int c = board->CurPage, last = board->PageCount() - 1;
  if (c < 0 || c > last) return;
  if (target < 0) target = forward ? c + 1 : c - 1;
  target = std::min(target, last);
  if (target < 0) return;
  SaveAndFreeDrawDataCaches();
  if (TPFile* file = board->GetPFile()) MoveDrawingBlock(*file, c, 1, target);
  TObjRef self = board;
  board->MovePage(c, target, nullptr);
  if (!self) return;
  board->SetPagePosition(target);
  if (!self) return;
  SelectPageDrawData();
  board->SetChangeFlags(board->ChangeFlags | kChangedAll);
}

void TTmExeDM::ApplyPageEdit(int operation, int first, int last, int third) {
  TObj* board = BoardPart;
  if (!board || board->PageCount() == 0 || operation < 0 || operation > 2) return;
  const int lastPage = board->PageCount() - 1;
  const int f = std::clamp(first, 0, lastPage);
  const int l = std::clamp(std::max(last, f), f, lastPage);
  const int group = std::max(third, 1);
  int t = std::clamp(third, 0, lastPage);
  SaveAndFreeDrawDataCaches();
  TPFile* file = board->GetPFile();
  TObjRef self = board;

  if (operation == 0) {
    // The moved pages end at the last page at the latest.
    t = std::min(t, lastPage - (l - f));
    const int d = t - f;
    if (d < 0) {
      if (file) MoveDrawingBlock(*file, f, l - f + 1, t);
      for (int m = f; m <= l && self; ++m) board->MovePage(m, m + d, nullptr);
    } else if (d > 0) {
      if (file) MoveDrawingBlock(*file, f, l - f + 1, t);
      for (int m = l; m >= f && self; --m) board->MovePage(m, m + d, nullptr);
    }
  } else if (operation == 1) {
    for (int s = f; s < l - group && self; s += group) {
      const int count = board->PageCount();
      const int k = (count - s) / group;
      if (k == 0) continue;
      const int r = k == 1 ? 1 : 1 + std::uniform_int_distribution<int>(0, k - 2)(ShuffleSource());
      const int p = s + group * r;
      if (s >= p || p + group > count) continue;
      if (file) MoveDrawingBlock(*file, s, group, p);
      for (int i = group - 1; i >= 0 && self; --i) board->MovePage(s + i, p + i, nullptr);
    }
  } else {
    for (int m = l; m >= f && self; --m) board->DeletePage(m, nullptr);
  }
  if (!self) return;

  SelectPageDrawData();
  const int current = board->CurPage;
  board->SetPagePosition(current + 0.1);
  if (self) board->SetPagePosition(current);
  if (self) board->SetChangeFlags(board->ChangeFlags | kChangedAll);
}

std::unique_ptr<TObj> TTmExeDM::CopyPagesAsBoard(int first, int last) {
  TObj* board = BoardPart;
  if (!board || board->PageCount() == 0) return nullptr;
  const int lastPage = board->PageCount() - 1;
  const int f = std::clamp(first, 0, lastPage);
  const int l = std::clamp(std::max(last, f), f, lastPage);
  SaveAndFreeDrawDataCaches();
  std::unique_ptr<TObj> copy(TObj::CreateCopy(nullptr, board, false, -1));
  if (!copy) return nullptr;
  for (int m = copy->PageCount() - 1; m > l; --m) copy->DeletePage(m, nullptr);
  for (int m = f - 1; m >= 0; --m) copy->DeletePage(m, nullptr);
  TPFile* from = board->GetPFile();
  TPFile* to = copy->GetPFile();
  if (from && to)
    for (int m = f; m <= l; ++m) CopyDrawing(*from, m, *to, m - f);
  SelectPageDrawData();
  return copy;
}

void TTmExeDM::RebuildFromPageList(const std::vector<int>& pages) {
  TObj* board = BoardPart;
  if (!board || pages.empty()) return;
  const int old = board->PageCount();
  for (int p : pages)
    if (p < 0 || p >= old) return;
  if (static_cast<int>(pages.size()) > kMaxPages) return;
  SaveAndFreeDrawDataCaches();
  TPFile* file = board->GetPFile();
  TObjRef self = board;
  for (std::size_t k = 0; k < pages.size() && self; ++k) {
    const int p = pages[k];
    const int at = old + static_cast<int>(k);
    // The copy is made beside its page, which gives it the page's picture,
    // and then goes to the end; the pages between come back to their places.
    board->InsertPageCopyImage(p + 1, board->GetPageName(p), -1);
    if (!self || board->PageCount() != at + 1) return;
    board->MovePage(p + 1, at, nullptr);
    if (!self) return;
    if (file) CopyDrawing(*file, p, *file, at);
    if (auto states = CopyStates(board->StatesOf(p), nullptr); !states->empty())
      board->Pages[static_cast<std::size_t>(at)].States = std::move(states);
    NotePartTreeEdit();
    board->SetPageTime(at, board->GetPageTime(p));
    board->SetPageEffect(at, board->GetPageEffectAt(p));
  }
  // The old pages go from the last: each delete moves the later drawings
  // down with their pages.
  for (int m = old - 1; m >= 0 && self; --m) board->DeletePage(m, nullptr);
  if (!self) return;
  board->RebuildPageIds();
  board->SetPagePositionQuiet(std::clamp(board->CurPage, 0, board->PageCount() - 1));
  board->ApplyPagePosition(1, nullptr);
  if (!self) return;
  SelectPageDrawData();
  // The position was set without a page change the engine hears of: the
  // page-number button would keep showing the page that was shown before.
  RefreshPageNumberButton();
  board->SetChangeFlags(board->ChangeFlags | kChangedAll);
  board->FirePageCountEvent();
}

void TTmExeDM::ShufflePagesFrom(int first) {
  TObj* board = BoardPart;
  if (!board) return;
  const int a = std::max(first, 0);
  const int m = board->PageCount() - a;
  if (m < 2) return;
  SaveAndFreeDrawDataCaches();
  TPFile* file = board->GetPFile();
  TObjRef self = board;
  for (int j = 0; j + 2 <= m && self; ++j) {
    const int c = std::uniform_int_distribution<int>(0, m - 2)(ShuffleSource());
    const int target = (j + c + 1) % m + a;
    if (target == a + j) continue;
    if (file) {
      MoveStream(*file, DrawDataStreamName(a + j), Aside(a + j));
      MoveDrawing(*file, target, a + j);
      MoveStream(*file, Aside(a + j), DrawDataStreamName(target));
    }
    board->SwapPages(a + j, target, nullptr);
  }
  if (!self) return;
  board->RebuildPageIds();
  SelectPageDrawData();
  board->SetChangeFlags(board->ChangeFlags | kChangedAll);
}
