// Pages of a part: names, times and page-effect words.

#include <algorithm>
#include <limits>

#include "core/Img.h"
#include "model/Obj.h"
#include "model/PartTreeEdits.h"
#include "model/PartTreeHosts.h"
#include "model/RunState.h"
#include "storage/DrawData.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

namespace {

// Per-page lists are made from the defaults when first needed, and a list
// shorter than the pages is lengthened with the values of a fresh page.
void EnsurePageTimes(TObj& part) {
  if (!part.PageTimes) part.PageTimes.emplace(part.Pages.size(), part.DefaultPageTime);
  if (part.PageTimes->size() < part.Pages.size()) part.PageTimes->resize(part.Pages.size(), 1000);
}

void EnsurePageEffects(TObj& part, std::uint32_t fill) {
  if (!part.PageEffects) part.PageEffects.emplace(part.Pages.size(), fill);
  if (part.PageEffects->size() < part.Pages.size()) part.PageEffects->resize(part.Pages.size(), 0);
}

// The drawing layer of a deleted board page goes, and those of the later
// pages move down one page with their pages.
void DropDrawLayer(TPFile& file, int page, int pageCount) {
  const std::string name = DrawDataStreamName(page);
  if (file.Exists(name)) TVFile(&file, name).Clear();
  for (int i = page; i + 1 < pageCount; ++i) file.RenameStream(DrawDataStreamName(i + 1), DrawDataStreamName(i));
}

template <class T>
void MoveElement(std::vector<T>& list, std::size_t from, std::size_t to) {
  if (from >= list.size() || to >= list.size() || from == to) return;
  NotePartTreeEdit();
  T element = std::move(list[from]);
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(to), std::move(element));
}

template <class T>
void EraseAt(std::optional<std::vector<T>>& list, std::size_t i) {
  if (list && i < list->size()) list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
}

bool IsImageKind(int kind) { return kind == kKindImage || kind == kKindImageCompressed; }

}  // namespace

std::string TObj::GetPageName(int page) const {
  if (page < 0 || page >= PageCount()) return {};
  const std::string& text = Pages[page].Text;
  const std::size_t tab = text.find('\t');
  return tab == std::string::npos ? text : text.substr(tab + 1);
}

void TObj::SetPageName(int page, const std::string& name) {
  if (page < 0 || page >= PageCount()) return;
  std::string& text = Pages[page].Text;
  const std::size_t tab = text.find('\t');
  text = tab == std::string::npos ? name : text.substr(0, tab + 1) + name;
  FireEvent(TChangeCode::PageName);
}

void TObj::SetPageTime(int page, int ms) {
  if (page < 0 || page >= PageCount()) return;
  EnsurePageTimes(*this);
  if ((*PageTimes)[page] == ms) return;
  SetChangeFlags(ChangeFlags | kChangedAll);
  (*PageTimes)[page] = ms;
}

void TObj::SetPageEffect(int page, std::uint32_t word) {
  if (page < 0 || page >= PageCount()) return;
  if (PageCount() == 1) {
    if (DefaultPageEffect != word) {
      SetChangeFlags(ChangeFlags | kChangedAll);
      DefaultPageEffect = word;
    }
    PageEffects.reset();
    return;
  }
  EnsurePageEffects(*this, DefaultPageEffect);
  if ((*PageEffects)[page] == word) return;
  SetChangeFlags(ChangeFlags | kChangedAll);
  (*PageEffects)[page] = word;
}

void TObj::ChangePageEffect(std::uint32_t word, TObj* source, int page) {
  if (page == -1) page = CurPage;
  if (page < 0 || page >= PageCount()) return;
  std::uint32_t old = 0;
  if (PageEffects) {
    EnsurePageEffects(*this, DefaultPageEffect);
    old = (*PageEffects)[page];
    if (old == word) return;
    (*PageEffects)[page] = word;
  } else {
    old = DefaultPageEffect;
    if (old == word) return;
    if (PageCount() == 1) {
      DefaultPageEffect = word;
    } else {
      EnsurePageEffects(*this, old);
      (*PageEffects)[page] = word;
    }
  }
  PartChangeReports().NotifyChange(this, TChangeCode::AnimEffectData, source, static_cast<std::int32_t>(old), page);
}

void TObj::SetPageBackground(int kind, TObj* source) {
  if (CurPage < 0 || CurPage >= PageCount()) return;
  const std::uint32_t current = GetPageEffect();
  EnsurePageEffects(*this, current);
  const std::uint32_t word = (current & ~0x0F000000u) | (static_cast<std::uint32_t>(kind & 0xF) << 24);
  TObjRef self = this;
  ChangePageEffect(word, source, -1);
  if (self && PageEffects && static_cast<std::size_t>(CurPage) < PageEffects->size()) (*PageEffects)[CurPage] = word;
}

std::uint32_t TObj::GetPageEffect() const { return GetPageEffectAt(CurPage); }

std::uint32_t TObj::GetPageEffectAt(int page) const {
  if (page == -1) page = CurPage;
  if (!PageEffects) return DefaultPageEffect;
  // Entries missing at the end of a short list read as they would be filled.
  return page >= 0 && static_cast<std::size_t>(page) < PageEffects->size() ? (*PageEffects)[page] : 0;
}

std::uint32_t TObj::GetActivePageEffect() const {
  const bool image = Kind == kKindImage || Kind == kKindImageCompressed;
  if (!image && Kind != kKindText && Kind != kKindTable && Kind != kKindIllustration) return 0;
  const std::uint32_t effect = GetPageEffect();
  const std::uint32_t transition = (effect >> 16) & 0xFF;
  if (transition == 0) return 0;
  if (transition != 4) return effect;
  // Class 4 shows only where an image really changes from frame to frame.
  if (image && PageCount() > 1 && TypeData && !TypeData->IsSameAsNextFrame(CurPage)) return effect;
  return 0;
}

int TObj::GetPageBackground(int page) const {
  if (ShareHost().IsClient()) return 0;
  return GetPageBackgroundRaw(page);
}

int TObj::GetPageBackgroundRaw(int page) const { return static_cast<int>((GetPageEffectAt(page) >> 24) & 0xF); }

// ---- Inserting, deleting and moving pages ----

namespace {

void InsertPageWithFrame(TObj& part, int page, const std::string& name, int id, int sourceFrame) {
  if (page < 0 || page > part.PageCount()) return;
  EnsurePageTimes(part);
  EnsurePageEffects(part, part.DefaultPageEffect);
  if (!part.PageIds) part.RebuildPageIds();
  if (id == -1) id = part.NewPageId();
  const auto at = static_cast<std::ptrdiff_t>(page);
  part.Pages.insert(part.Pages.begin() + at, TPageEntry{std::to_string(id) + '\t' + name, nullptr});
  NotePartTreeEdit();
  if (!part.PageIds) part.PageIds.emplace();
  auto& ids = *part.PageIds;
  ids.insert(ids.begin() + std::min<std::ptrdiff_t>(at, static_cast<std::ptrdiff_t>(ids.size())), id);
  part.PageTimes->insert(part.PageTimes->begin() + at, part.DefaultPageTime);
  part.PageEffects->insert(part.PageEffects->begin() + at, part.DefaultPageEffect);
  if (IsImageKind(part.Kind)) {
    if (part.TypeData) part.TypeData->InsertFrame(sourceFrame, page);
  }
  part.RenumberJumpPages(-1, page);
}

}  // namespace

void TObj::InsertPage(int page, const std::string& name, int id) { InsertPageWithFrame(*this, page, name, id, -1); }

void TObj::InsertPageCopyImage(int page, const std::string& name, int id) {
  InsertPageWithFrame(*this, page, name, id, page - 1);
}

void TObj::RenumberJumpPages(int oldPage, int newPage) {
  for (TObj* child : Children) {
    const int j = child->JumpPage;
    if (j < 0) continue;
    int k = j;
    if (oldPage == -1) {
      if (j >= newPage) k = j + 1;
    } else if (newPage == -1) {
      if (j > oldPage) k = j - 1;
    } else if (oldPage < newPage) {
      if (j == oldPage) k = newPage;
      else if (j > oldPage && j <= newPage) k = j - 1;
    } else if (newPage < oldPage) {
      if (j == oldPage) k = newPage;
      else if (j >= newPage && j < oldPage) k = j + 1;
    }
    child->JumpPage = static_cast<std::int16_t>(std::min(k, static_cast<int>(std::numeric_limits<std::int16_t>::max())));
  }
  FireEvent(TChangeCode::PageCount);
}

void TObj::DeletePage(int page, TObj* source) {
  if (page < 0 || page >= PageCount()) return;
  TObjRef self = this;

  // 1. The parts on the page: removed from it, or deleted when it was their
  // only page. Statements run by the deletions may put parts back, so the
  // page is emptied until it stays empty.
  for (int round = 0; round < 8; ++round) {
    const TStateList* states = StatesOf(page);
    if (!states || states->empty()) break;
    std::vector<TObjRef> parts;
    for (std::size_t i = states->size(); i-- > 0;) parts.emplace_back((*states)[i]->Child);
    for (const TObjRef& ref : parts) {
      TObj* child = ref.Get();
      if (!child || child->Parent != this) continue;
      child->DeleteFromPage(child->IsOnOtherPage(page) ? page : -1, source);
      if (!self) return;
      if (page >= PageCount()) return;
    }
  }
  if (!self || page >= PageCount()) return;

  // 2. The journals learn which page goes.
  const int id = GetPageId(page);
  ChangeBrackets().BeforePageOrderChange(this, id, kNoPage, source);
  if (!self || page >= PageCount()) return;

  // 3. Only a board root has drawing layers, one a page.
  if (TPFile* file = GetPFile(); file && !Parent) DropDrawLayer(*file, page, PageCount());

  // 4. The last page is emptied instead of removed; an image part's frame
  // becomes transparent.
  if (PageCount() == 1) {
    if (TTypeData* image = IsImageKind(Kind) ? TypeData.get() : nullptr) {
      TImg blank(Width, Height);
      image->SetFrameImage(0, &blank, source);
    }
    while (!Children.empty()) {
      Children.back()->DeleteFromPage(-1, source);
      if (!self) return;
    }
    std::string& text = Pages[0].Text;
    const std::size_t tab = text.find('\t');
    text = tab == std::string::npos ? std::string() : text.substr(0, tab + 1);
    RebuildPageIds();
    SetPageTime(0, 1000);
    SetChangeFlags(ChangeFlags | kChangedAll);
    if (!self) return;
    RenumberJumpPages(page, -1);
    if (self) ChangeBrackets().AfterPageOrderChange(this, id, kNoPage, source);
    return;
  }

  // 5. A page at or before the shown one moves the shown page back by one;
  // deleting page 0 while it is shown shows the new page 0.
  const int oldPage = CurPage;
  const bool newCurrent = page <= CurPage;
  const int newPage = std::max(CurPage - 1, 0);
  if ((IsImageKind(Kind) || Kind == kKindText) && TypeData) TypeData->DeleteFrame(page);
  RenumberJumpPages(page, -1);
  if (!self || page >= PageCount() || PageCount() < 2) return;

  // 6.-7. The entry goes with everything kept for it.
  const auto at = static_cast<std::size_t>(page);
  Pages.erase(Pages.begin() + static_cast<std::ptrdiff_t>(at));
  NotePartTreeEdit();
  EraseAt(PageIds, at);
  EraseAt(PageTimes, at);
  EraseAt(PageEffects, at);
  if (newCurrent) {
    SetPagePositionQuiet(newPage);
    CurPage = static_cast<std::int32_t>(PagePos);
  }

  // 8. The new page is shown. The engine hears which page the user saw, as
  // the pages are numbered now: the same page one place back, or none when
  // it was the page deleted (a page that no longer exists is left by nobody).
  if (newCurrent) {
    if (RunEngineHost().RunRoot() == this && source) RunEngineHost().SelectPart(nullptr);
    RunEngineHost().ChangePartPage(this, page < oldPage ? oldPage - 1 : -1);
    ApplyPagePosition(1, source);
    if (!self) return;
    UpdateConnectorsOnPage(source);
    if (!self) return;
  }

  // 9. In a run the page controls follow the new page count.
  if (RunInProgress()) {
    UpdatePageControls(false, false, source);
    if (!self) return;
  }

  // 10.
  ChangeBrackets().AfterPageOrderChange(this, id, kNoPage, source);
  if (!self) return;
  FirePageCountEvent();
  if (self) SetChangeFlags(ChangeFlags | kChangedAll);
}

void TObj::MovePage(int from, int to, TObj* source) {
  if (from < 0 || to < 0 || from >= PageCount() || to >= PageCount()) return;
  TObjRef self = this;
  const int a = GetPageId(from);
  const int b = GetPageId(to);
  ChangeBrackets().BeforePageOrderChange(this, a, b, source);
  if (!self) return;
  RenumberJumpPages(from, to);
  // Statements run by the page-count event may have changed the pages.
  if (!self || from >= PageCount() || to >= PageCount()) return;
  if (IsImageKind(Kind)) {
    if (TypeData) TypeData->MoveFrame(from, to);
  }
  const auto f = static_cast<std::size_t>(from), t = static_cast<std::size_t>(to);
  MoveElement(Pages, f, t);
  if (PageIds) MoveElement(*PageIds, f, t);
  if (PageTimes) MoveElement(*PageTimes, f, t);
  if (PageEffects) MoveElement(*PageEffects, f, t);
  ChangeBrackets().AfterPageOrderChange(this, a, b, source);
}

void TObj::SwapPages(int a, int b, TObj* source) {
  if (a == b) return;
  const int lo = std::min(a, b), hi = std::max(a, b);
  TObjRef self = this;
  MovePage(lo, hi, source);
  if (self) MovePage(hi - 1, lo, source);
}

void TObj::SetJumpPage(int page, TObj* source) {
  if (page < std::numeric_limits<std::int16_t>::min() || page > std::numeric_limits<std::int16_t>::max()) return;
  if (page == JumpPage) return;
  const std::int32_t old = JumpPage;
  JumpPage = static_cast<std::int16_t>(page);
  PartChangeReports().NotifyChange(this, TChangeCode::AnimJumpPageNo, source, old, -1);
}
