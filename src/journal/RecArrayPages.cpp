// A part's page order as a journal datum (change code 95): the page to
// delete, the page to insert (with its content), the page position and the
// wanted order of page ids. The board's drawing streams follow their pages.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "journal/JournalHost.h"
#include "journal/JournalWords.h"
#include "journal/RecArrayData.h"
#include "model/Obj.h"
#include "storage/DrawData.h"
#include "storage/MemoryStream.h"
#include "storage/PFile.h"

namespace {

// The fields of the page-list text before the wanted order.
constexpr std::size_t kHeadFields = 3;
// Ints of a page-list datum: the payload's size and the text's, then the
// length of the inserted page's snapshot at the payload's start.
constexpr std::size_t kSnapshotLengthInt = 2;

struct TPageListText {
  int Removed = kNoPageId;
  int Inserted = kNoPageId;
  int PositionId = kNoPageId;
  double Fraction = 0;
  std::vector<int> Order;
};

// The index of the part's page with the id; -1 for none.
int PageOf(TObj& part, int id) {
  const int page = part.FindPageById(id);
  return page >= 0 && page < part.PageCount() ? page : -1;
}

bool ReadInt(const std::string& field, int& value) {
  const char* end = field.data() + field.size();
  const auto [at, error] = std::from_chars(field.data(), end, value);
  return error == std::errc() && at == end;
}

bool ParsePageList(const std::string& text, TPageListText& list) {
  std::vector<std::string> fields;
  std::size_t from = 0;
  while (true) {
    const std::size_t comma = text.find(',', from);
    fields.push_back(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  if (fields.size() < kHeadFields || !ReadInt(fields[0], list.Removed) || !ReadInt(fields[1], list.Inserted))
    return false;
  double position = 0;
  const std::string& p = fields[2];
  const auto [at, error] = std::from_chars(p.data(), p.data() + p.size(), position);
  if (error != std::errc() || at != p.data() + p.size() || !std::isfinite(position) || position < 0 ||
      position > kNoPageId)
    return false;
  list.PositionId = static_cast<int>(position);
  list.Fraction = position - list.PositionId;
  for (std::size_t i = kHeadFields; i < fields.size(); ++i) {
    int id = 0;
    if (!ReadInt(fields[i], id)) return false;
    list.Order.push_back(id);
  }
  return true;
}

std::string PageListText(TObj& part, int removedId, int insertedId) {
  const int current = part.PageCount() > 0 ? std::clamp(part.CurPage, 0, part.PageCount() - 1) : 0;
  const double fraction = part.PagePos - std::floor(part.PagePos);
  std::string text = std::to_string(removedId) + "," + std::to_string(insertedId) + ",";
  char position[40];
  const auto [end, error] = std::to_chars(position, position + sizeof position,
                                          part.PageCount() > 0 ? part.GetPageId(current) + fraction : 0.0);
  text.append(position, error == std::errc() ? end : position);
  for (int i = 0; i < part.PageCount(); ++i) text += "," + std::to_string(part.GetPageId(i));
  return text;
}

// The board's drawing stream from takes the name to; a missing stream
// counts as an empty page.
void MoveDrawStream(TPFile& file, int from, int to) {
  MoveStreamNamed(file, DrawDataStreamName(from), DrawDataStreamName(to));
}

// Page from of the part goes to index to, its drawing with it: the drawing
// is set aside under a free name and the ones between close up from the gap.
void MovePageWithDrawing(TObj& part, int from, int to, TObj* source) {
  TPFile* file = part.Parent ? nullptr : part.GetPFile();
  if (file && from != to) {
    const std::string aside = DrawDataStreamName(from) + "*";
    MoveStreamNamed(*file, DrawDataStreamName(from), aside);
    if (from > to)
      for (int m = from - 1; m >= to; --m) MoveDrawStream(*file, m, m + 1);
    else
      for (int m = from + 1; m <= to; ++m) MoveDrawStream(*file, m, m - 1);
    MoveStreamNamed(*file, aside, DrawDataStreamName(to));
  }
  part.MovePage(from, to, source);
}

// The page read from the snapshot goes in at index at with its id, its
// drawing and its time and effect; the later drawings move up first.
bool InsertPageSnapshot(TObj& part, std::span<const std::uint8_t> snapshot, int id, int at) {
  TMemoryStream image(std::vector<std::uint8_t>(snapshot.begin(), snapshot.end()));
  std::unique_ptr<TObj> page = TObj::OpenFromStream(image);
  if (!page || page->Kind == 0 || page->PageCount() < 1) return false;
  TObjRef self = &part;
  const int count = part.PageCount();
  if (TPFile* file = part.Parent ? nullptr : part.GetPFile())
    for (int m = count - 1; m >= at; --m) MoveDrawStream(*file, m, m + 1);
  part.InsertPage(at, page->GetPageName(0), id);
  if (!self || PageOf(part, id) != at) return false;
  part.InsertPageFrom(page.get(), at);
  if (!self) return false;
  part.SetPageTime(at, page->DefaultPageTime);
  part.SetPageEffect(at, page->DefaultPageEffect);
  return true;
}

// A page the part still has takes back the name, time and effect the
// snapshot kept: a part's only page is emptied rather than removed, and
// undoing that puts back what the page held (its parts come back by their
// own entries).
void RestorePageSnapshot(TObj& part, std::span<const std::uint8_t> snapshot, int at) {
  TMemoryStream image(std::vector<std::uint8_t>(snapshot.begin(), snapshot.end()));
  std::unique_ptr<TObj> page = TObj::OpenFromStream(image);
  if (!page || page->Kind == 0 || page->PageCount() < 1) return;
  TObjRef self = &part;
  part.SetPageName(at, page->GetPageName(0));
  if (!self || at >= part.PageCount()) return;
  part.SetPageTime(at, page->DefaultPageTime);
  part.SetPageEffect(at, page->DefaultPageEffect);
}

// The engine writes back and drops its page drawings while they are renamed,
// and takes up the current page's again afterwards, on every way out.
struct TDrawingsMoving {
  TDrawingsMoving() { JournalHost().BeforePageDrawingsMove(); }
  ~TDrawingsMoving() { JournalHost().AfterPageDrawingsMove(); }
  TDrawingsMoving(const TDrawingsMoving&) = delete;
  TDrawingsMoving& operator=(const TDrawingsMoving&) = delete;
};

}  // namespace

bool TRecArrayData::BuildPageList(TObj& part, int removedId, int insertedId) {
  std::vector<std::uint8_t> snapshot;
  const int page = insertedId == kNoPageId ? -1 : PageOf(part, insertedId);
  if (removedId == kNoPageId && page >= 0) {
    // The extracted page is a board of its own, its drawing in its first
    // page's stream: saved whole, without the copy a part snapshot makes.
    std::unique_ptr<TObj> extracted = part.ExtractPage(page);
    TMemoryStream image;
    if (extracted && extracted->SaveToMemory(image, -1) == 0) {
      const std::span<const std::uint8_t> bytes = image.Bytes();
      snapshot.assign(bytes.begin(), bytes.end());
    }
  }
  SetPayload(TRecArrayKind::PageList, snapshot, PageListText(part, removedId, insertedId));
  Ints.push_back(static_cast<std::int32_t>(snapshot.size()));
  return true;
}

bool TRecArrayData::ApplyPageList(TObj* part, TObj* source, bool swap) {
  if (!part || Kind != TRecArrayKind::PageList || Ints.size() <= kSnapshotLengthInt) return false;
  TPageListText list;
  if (!ParsePageList(Path(), list)) return false;
  const std::span<const std::uint8_t> payload = Payload();
  const std::int32_t snapshotLength = Ints[kSnapshotLengthInt];
  if (snapshotLength < 0 || static_cast<std::size_t>(snapshotLength) > payload.size()) return false;
  const std::span<const std::uint8_t> snapshot = payload.first(static_cast<std::size_t>(snapshotLength));

  TRecArrayData present;
  if (swap) present.BuildPageList(*part, list.Inserted, list.Removed);

  TObjRef self = part;
  {
    TDrawingsMoving moving;
    const int kept = list.Inserted == kNoPageId ? -1 : PageOf(*part, list.Inserted);
    if (list.Removed == kNoPageId && kept >= 0) {
      if (!snapshot.empty()) RestorePageSnapshot(*part, snapshot, kept);
    } else if (list.Removed == kNoPageId && list.Inserted != kNoPageId) {
      if (snapshot.empty()) return false;
      // Its place: after the page that comes before it in the wanted order.
      int at = 0;
      for (std::size_t k = 0; k < list.Order.size() && list.Order[k] != list.Inserted; ++k)
        if (const int before = PageOf(*part, list.Order[k]); before >= 0) at = before + 1;
      if (!InsertPageSnapshot(*part, snapshot, list.Inserted, std::min(at, part->PageCount()))) return false;
    } else if (list.Removed != kNoPageId && list.Inserted == kNoPageId) {
      if (const int page = PageOf(*part, list.Removed); page >= 0) part->DeletePage(page, source);
    }
    // The pages that are still there take their places in the wanted order.
    int placed = 0;
    for (int id : list.Order) {
      if (!self) return false;
      const int page = PageOf(*part, id);
      if (page < 0) continue;
      if (page != placed) MovePageWithDrawing(*part, page, placed, source);
      ++placed;
    }
    if (!self) return false;
  }
  if (const int page = PageOf(*part, list.PositionId); page >= 0)
    part->SetPagePositionFrom(source, -1, page + list.Fraction);
  if (!self) return false;
  part->FirePageCountEvent();
  if (swap && self) *this = std::move(present);
  return true;
}
