// One page of a part as a board of its own and back, a part on every page of
// its parent, and page times lengthened for exports.

#include <algorithm>

#include "core/Img.h"
#include "core/Messages.h"
#include "core/TextRules.h"
#include "model/Obj.h"
#include "model/PartTreeEdits.h"
#include "model/PartTreeHosts.h"
#include "storage/DrawData.h"
#include "storage/ImgRawStream.h"
#include "storage/VFile.h"

namespace {

// The drawing layer of a board page, when the stream exists and is not empty.
bool HasDrawLayer(TPFile* file, int page) {
  // Nothing is found when there is no file.
  const std::string name = DrawDataStreamName(page);
  return file && file->Exists(name) && TVFile(file, name).Size() > 0;
}

void CopyDrawLayer(TPFile* from, int fromPage, TPFile* to, int toPage) {
  TVFile in(from, DrawDataStreamName(fromPage));
  TVFile out(to, DrawDataStreamName(toPage));
  in.CopyTo(out);
}

// The state's placement, keeping the part it belongs to.
void TakeState(TObjPageState& state, const TObjPageState& from) {
  // The whole state is overwritten, so the part it belongs to is saved first and put back.
  TObj* child = state.Child;
  state = from;
  state.Child = child;
}

// Frame from of an image part stored as frame to of another.
void CopyFrame(TObj* from, int fromFrame, TObj* to, int toFrame) {
  TTypeData* target = to->TypeData.get();
  TVFile* pixels = from->TypeData ? from->TypeData->GetFramePixels(fromFrame, false) : nullptr;
  if (!pixels || !target) return;
  // The picture takes the source part's box size; nothing is stored when the source has no pixels
  // for that frame or the target has no type data.
  TImg picture(from->Width, from->Height);
  ReadRawArea(picture, pixels, picture.Bounds);
  target->SetFrameImage(toFrame, &picture, nullptr);
}

}  // namespace

std::unique_ptr<TObj> TObj::ExtractPage(int n) {
  // An out-of-range page is pulled to the nearest one: with 3 pages, 7 becomes 2 and -1 becomes 0.
  // With no pages n is 0 and the single page gets an empty text.
  n = std::clamp(n, 0, std::max(PageCount() - 1, 0));
  auto part = std::make_unique<TObj>(nullptr, Name, Kind, 0);
  part->SetSize(Width, Height, nullptr);
  part->X = X;
  part->Y = Y;
  part->ScaleX = ScaleX;
  part->ScaleY = ScaleY;
  part->Angle = Angle;
  part->Alpha = Alpha;
  CopyFrame(this, n, part.get(), 0);
  part->Pages.clear();
  NotePartTreeEdit();
  part->Pages.push_back(TPageEntry{n < PageCount() ? Pages[static_cast<std::size_t>(n)].Text : std::string(), nullptr});
  // The fresh part's per-page lists were made for the pages it had.
  part->PageTimes.reset();
  part->PageEffects.reset();
  part->RebuildPageIds();

  if (const TStateList* states = StatesOf(n)) {
    // The copies are compiled as parts of the run engine's board.
    struct TRunRootScope {
      // The previous run root is restored when the scope ends, even if a copy throws.
      TObj* Saved = RunEngineHost().RunRoot();
      explicit TRunRootScope(TObj* root) {
        RunEngineHost().SetRunRoot(root);
      }
      ~TRunRootScope() {
        RunEngineHost().SetRunRoot(Saved);
      }
    } scope(part.get());
    // Children and states are taken first as references, so a child that goes away while earlier
    // ones are copied is skipped.
    std::vector<std::pair<TObjRef, TObjPageState>> children;
    for (const auto& state : *states) children.emplace_back(state->Child, *state);
    for (const auto& [child, state] : children) {
      if (!child) continue;
      TObj* copy = CreateCopy(part.get(), child.Get(), true, -1);
      if (TObjPageState* copied = copy ? copy->GetPageState(0) : nullptr) TakeState(*copied, state);
    }
  }
  // Only a root has board drawing layers; the page's layer becomes page 0 of the new part's file.
  if (!Parent && HasDrawLayer(GetPFile(), n)) CopyDrawLayer(GetPFile(), n, part->GetPFile(), 0);

  part->CopySettingsBlock(*this);
  // The page's own time and effect become the defaults of the one-page part.
  if (PageTimes && static_cast<std::size_t>(n) < PageTimes->size()) part->DefaultPageTime = (*PageTimes)[n];
  if (PageEffects && static_cast<std::size_t>(n) < PageEffects->size()) part->DefaultPageEffect = (*PageEffects)[n];
  part->Source = Source;
  ProgramHost().CompilePart(part.get(), false);
  return part;
}

void TObj::InsertPageFrom(TObj* part, int n) {
  if (!part || n < 0 || n >= PageCount()) return;
  TObjRef self = this;
  SetPageName(n, part->GetPageName(0));
  // Each step may delete this part or its pages, so both are checked again before the next.
  if (!self || n >= PageCount()) return;
  CopyFrame(part, 0, this, n);
  if (!self || n >= PageCount()) return;

  if (const TStateList* states = part->StatesOf(0)) {
    std::vector<std::pair<TObjRef, TObjPageState>> children;
    for (const auto& state : *states) children.emplace_back(state->Child, *state);
    for (const auto& [child, state] : children) {
      if (!child || !self || n >= PageCount()) continue;
      TObj* target = nullptr;
      // A child already here with the same name, ignoring case, takes the state instead of a new
      // copy made on page n.
      for (TObj* own : Children)
        if (SameTextIgnoringCase(own->Name, child->Name)) {
          target = own;
          break;
        }
      if (!target) target = CreateCopy(this, child.Get(), true, n);
      if (target && self && n < PageCount() && target->Parent == this) TakeState(StateOnParentPage(target, n), state);
    }
  }
  if (self && !Parent && HasDrawLayer(part->GetPFile(), 0)) CopyDrawLayer(part->GetPFile(), 0, GetPFile(), n);
}

void TObj::PlaceOnAllPages() {
  if (!Parent) return;
  TObjRef self = this;
  TObj* parent = Parent;
  for (int p = 0; self && Parent == parent && p < parent->PageCount(); ++p) {
    // With 4 parent pages the progress reads 0, 25, 50 and 75.
    UpdateProgress("", p * 100 / parent->PageCount());
    if (!self || Parent != parent || p >= parent->PageCount()) return;
    // Pages where the part already stands keep their placement.
    if (GetPageState(p)) continue;
    TakePlacement(StateOnParentPage(this, p), this);
  }
  if (self && Parent) Parent->SetChangeFlags(Parent->ChangeFlags | kChangedAll);
}

void TObj::GetPageTimesForExport(std::vector<std::int32_t>& times) {
  if (!PageTimes) PageTimes.emplace();
  // Missing times are padded with the default, so times receives one value per page for
  // RestorePageTimes.
  if (PageTimes->size() < Pages.size()) PageTimes->resize(Pages.size(), DefaultPageTime);
  times.assign(PageTimes->begin(), PageTimes->end());
  for (int p = 0; p < PageCount(); ++p) {
    std::int32_t& time = (*PageTimes)[static_cast<std::size_t>(p)];
    if (const TStateList* states = StatesOf(p)) {
      for (const auto& state : *states) {
        TTypeData* record = state->Child->TypeData.get();
        if (!record || state->Child->Kind != kKindRecord) continue;
        // A record part shrunk to a negative scale is kept out of exports.
        if (state->ScaleX < 0 || state->ScaleY < 0) continue;
        // Each page lasts at least as long as its longest shown record and at least 10 ms: a page
        // of 0 ms with a 1500 ms record becomes 1500, and one of 3 ms without records becomes 10.
        time = std::max(time, record->GetRecordLengthMs());
      }
    }
    time = std::max(time, 10);
  }
}

void TObj::RestorePageTimes(const std::vector<std::int32_t>& times) {
  // If the page count changed since the export, the lengthened times stay.
  if (times.size() != Pages.size()) return;
  PageTimes = times;
}
