/*
 * Creates, links and destroys board-tree nodes, and answers path, lookup and tree queries on them.
 * The constructor checks the page, links the part into its parent's Children, gives it a name
 * unique among its siblings, adds its state to the chosen parent page, then sets up its own pages
 * by kind and creates its type data. The destructor undoes this: it clears the shared Life cell so
 * every TObjRef reads none, tells the journal and run engine, frees connectors, page states,
 * children and type data, then unlinks from the parent. SetChangeFlags pushes change bits up the
 * parent chain.
 */
#include "model/Obj.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <stdexcept>

#include "core/PartName.h"
#include "core/TextRules.h"
#include "model/EquationData.h"
#include "model/PartTreeEdits.h"
#include "model/PartTreeHosts.h"
#include "model/RunState.h"
#include "model/ValData.h"
#include "platform/PosixFile.h"
#include "storage/FileM.h"

// The reference shares the part's Life cell; a null part leaves Cell empty, so it reads as none.
TObjRef::TObjRef(const TObj* part) {
  if (part) Cell = part->Life;
}

// Life points back at this node until the destructor writes nullptr into it.
TObj::TObj() : Life(std::make_shared<TObj*>(this)) {
  NotePartTreeEdit();
  Root = this;
  Pages.push_back(TPageEntry{});
}

std::unique_ptr<TObj> TObj::CreateBlank() { return std::unique_ptr<TObj>(new TObj()); }

TObj::TObj(TObj* parent, const std::string& name, int kind, int page) : Life(std::make_shared<TObj*>(this)) {
  NotePartTreeEdit();
  Root = this;
  Parent = parent;
  Kind = static_cast<std::int8_t>(kind);
  // Blank nodes skip the page check and the naming below; they are linked into Children but get no
  // page state and share the parent's root.
  if (parent && kind != kKindBlank) {
    // The page must be one of the parent's; checked before the part is linked
    // so that a refused page leaves the parent as it was.
    if (page & 0x8000) page = parent->CurPage;
    if (page < 0 || page >= parent->PageCount()) throw std::out_of_range("TObj: page outside the parent's pages");
  }
  if (parent) parent->Children.push_back(this);
  if (kind == kKindBlank) {
    if (parent) Root = parent->Root;
    return;
  }

  const std::string cleaned = SanitizePartName(name, false);
  if (!parent) {
    if (FileM) {
      // The container is opened with an empty name and pointed back at this root.
      PFile = FileM->OpenPFile("");
      PFile->Root = this;
    }
    Name = cleaned;
  } else {
    Root = parent->Root;
    // The name is made unique before PlaceChildByName sorts Children by it.
    Name = MakeUniqueName(cleaned, false);
    parent->PlaceChildByName(this);
    std::unique_ptr<TStateList>& states = parent->Pages[page].States;
    // A page's state list exists only while some child stands on it, so it is made on first use.
    if (!states) states = std::make_unique<TStateList>();
    auto state = std::make_unique<TObjPageState>();
    state->Child = this;
    states->push_back(std::move(state));
  }

  // Sound, MIDI and record parts get two pages, the second with entry text "PLAY". Page 0 gets
  // time -1 and page 1 gets 20 ms for records or 200 ms otherwise. Every other kind gets one page.
  if (kind == kKindSound || kind == kKindMidi || kind == kKindRecord) {
    Width = Height = 64;
    Pages.push_back(TPageEntry{});
    Pages.push_back(TPageEntry{"PLAY", nullptr});
    AnimCount = 1;
    SetPageTime(0, -1);
    SetPageTime(1, kind == kKindRecord ? 20 : 200);
    if (kind == kKindRecord) MouseModes = 3;
  } else {
    Pages.push_back(TPageEntry{});
  }
  PagePos = 0;
  CurPage = 0;
  // Type data is created last, once the kind, size and pages are set.
  CreateTypeData();
}

TObj::~TObj() {
  // References read as none from here on, also inside the reports below.
  *Life = nullptr;
  NotePartTreeEdit();
  // The journal is told only while a run is in progress; the run engine is always told.
  if (RunInProgress()) JournalForgetting().ForgetPart(this);
  RunEngineHost().ForgetPartInEngine(this);

  // Connectors leave their partners' link lists as they go.
  Connectors.clear();
  // The page states go before the children, so that nothing reached from a
  // child's destruction finds records of children already freed.
  FreePageStates();
  DestroyChildren();
  DeleteTypeData();

  // When the parent is destroying its children, DestroyChildren has already set Parent to null, so
  // this unlinking is skipped.
  if (Parent) {
    auto& siblings = Parent->Children;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it != siblings.end()) {
      siblings.erase(it);
      // Resetting OrderedCount makes the next PlaceChildByName check the whole order again.
      Parent->OrderedCount = 0;
      for (TPageEntry& entry : Parent->Pages) {
        if (!entry.States) continue;
        std::erase_if(*entry.States, [this](const auto& state) { return state->Child == this; });
        // An emptied list is dropped, so StatesOf then answers none for that page.
        if (entry.States->empty()) entry.States.reset();
      }
    }
  }
}

void TObj::DestroyChildren() {
  while (!Children.empty()) {
    TObj* child = Children.back();
    // The child leaves the vector and loses its Parent before delete, so its destructor does not
    // search the list being emptied.
    Children.pop_back();
    child->Parent = nullptr;
    delete child;
  }
  OrderedCount = 0;
}

void TObj::FreePageStates() {
  NotePartTreeEdit();
  for (TPageEntry& entry : Pages) entry.States.reset();
}

// An index outside the pages gives null rather than throwing.
TStateList* TObj::StatesOf(int page) const {
  if (page < 0 || page >= PageCount()) return nullptr;
  return Pages[page].States.get();
}

// ---- Paths ----

std::string TObj::GetPath() const {
  // Includes the root's name, e.g. root "B", child "a", grandchild "c" gives "B/a/c".
  std::string path = Name;
  for (const TObj* node = Parent; node; node = node->Parent) path = node->Name + "/" + path;
  return path;
}

std::string TObj::GetPathBelowRoot() const { return GetPathFrom(nullptr); }

std::string TObj::GetFolderPath() const { return GetFolderPathFrom(nullptr); }

std::string TObj::GetFolderPathFrom(const TObj* ancestor) const {
  std::string path;
  // Every name is followed by "/" and the root's name is left out, e.g. "a/c/" for the grandchild.
  // The walk stops at the ancestor or at the root.
  for (const TObj* node = this; node != ancestor && node->Parent; node = node->Parent) path = node->Name + "/" + path;
  return path;
}

std::string TObj::GetPathFrom(const TObj* ancestor) const {
  std::string path;
  for (const TObj* node = this; node != ancestor && node->Parent; node = node->Parent)
    path = path.empty() ? node->Name : node->Name + "/" + path;
  return path;
}

// ---- Lookup ----

namespace {

// Children are searched in order, so of two siblings with the same name only the first is found.
TObj* FirstChildNamed(const TObj* part, std::string_view name) {
  for (TObj* child : part->Children)
    if (child->Name == name) return child;
  return nullptr;
}

}  // namespace

TObj* TObj::FindChild(const std::string& path) const {
  const std::size_t slash = path.find('/');
  if (slash == std::string::npos) return FirstChildNamed(this, path);
  TObj* child = FirstChildNamed(this, std::string_view(path).substr(0, slash));
  return child ? child->FindChild(path.substr(slash + 1)) : nullptr;
}

// A path without a leading "/" must begin with this part's name followed by "/" or the end. For
// example "B/a" on B continues as "/a", while "Bx" fails.
TObj* TObj::FindByPath(const std::string& path) const {
  if (path.empty() || path[0] != '/') {
    if (path.compare(0, Name.size(), Name) != 0) return nullptr;
    if (path.size() == Name.size()) return const_cast<TObj*>(this);
    if (path[Name.size()] != '/') return nullptr;
    return FindByPath(path.substr(Name.size()));
  }
  const std::size_t next = path.find('/', 1);
  const std::string_view segment =
      std::string_view(path).substr(1, next == std::string::npos ? std::string::npos : next - 1);
  TObj* child = FirstChildNamed(this, segment);
  if (!child || next == std::string::npos) return child;
  return child->FindByPath(path.substr(next));
}

TObj* TObj::FindDescendant(const std::string& path) const {
  // An empty path, or the empty segment after a trailing "/", ends the walk at the current part.
  if (path.empty()) return const_cast<TObj*>(this);
  const std::size_t slash = path.find('/');
  TObj* child = FirstChildNamed(this, std::string_view(path).substr(0, slash));
  if (!child) return nullptr;
  return slash == std::string::npos ? child : child->FindDescendant(path.substr(slash + 1));
}

TObj* TObj::FindDescendantOrSelf(const std::string& path) const {
  // A segment starting with '@' also ends the walk, e.g. "a/@x" gives child a.
  if (path.empty() || path[0] == '@') return const_cast<TObj*>(this);
  const std::size_t slash = path.find('/');
  TObj* child = FirstChildNamed(this, std::string_view(path).substr(0, slash));
  if (!child) return nullptr;
  return slash == std::string::npos ? child : child->FindDescendantOrSelf(path.substr(slash + 1));
}

// ---- Tree queries ----

bool TObj::Contains(const TObj* other) const {
  if (!other) return false;
  // Only the root asks the run engine, and a part queued there for deletion counts as not
  // contained.
  if (!Parent && RunEngineHost().IsQueuedForDeletion(other)) return false;
  if (other == this) return true;
  return std::any_of(Children.begin(), Children.end(), [other](const TObj* child) { return child->Contains(other); });
}

bool TObj::IsAncestorOf(const TObj* other) const {
  // The walk starts at other itself, so a part counts as its own ancestor.
  for (const TObj* node = other; node; node = node->Parent)
    if (node == this) return true;
  return false;
}

bool TObj::HasKind(int kind) const {
  if (Kind == kind) return true;
  return std::any_of(Children.begin(), Children.end(), [kind](const TObj* child) { return child->HasKind(kind); });
}

int TObj::GetNameNumber() const {
  const std::string base = StripTrailingDigits(Name);
  // A name with no trailing digits gives 0; "part12" gives 12.
  if (base.size() >= Name.size()) return 0;
  int number = 0;
  const char* first = Name.data() + base.size();
  const char* last = Name.data() + Name.size();
  const auto result = std::from_chars(first, last, number);
  // A number too long for an int is no number.
  return result.ec == std::errc() ? number : 0;
}

std::string TObj::GetBoardFolder() const {
  std::string file;
  if (const TPFile* container = GetPFile()) {
    file = container->FileName;
    // A board read from a memory image, or an old JPEG board whose data were
    // unpacked, reads from a temp file of the program: its own file is the
    // one it was opened from, if any.
    const std::string temp = ProgramTempFolder();
    if (!temp.empty() && file.compare(0, temp.size() + 1, temp + "/") == 0) file = container->SourcePath;
  }
  // With no container, or a file name without a slash, the user's data folder is used, with a
  // trailing "/" ensured.
  const std::size_t slash = file.rfind('/');
  if (slash != std::string::npos) return file.substr(0, slash + 1);
  std::string data = BoardHost().DataFolder();
  if (!data.empty() && data.back() != '/') data += '/';
  return data;
}

int TObj::GetEffectiveAlpha(const TObj* ancestor) const {
  std::int64_t a = 255;
  if (!RunInProgress()) {
    // Outside a run, each node up to the ancestor multiplies in its Alpha. A Local node halves
    // first, unless it is a pen or paint part or a Clip part directly under the ancestor. For
    // example, a Local part with Alpha 128 gives 255/2 = 127, then 127 * 128 / 255 = 63.
    for (const TObj* node = this; node && node != ancestor; node = node->Parent) {
      const bool penOrPaint = node->Kind == kKindPen || node->Kind == kKindPaint;
      if (node->Local && !penOrPaint && !(node->Clip && node->Parent == ancestor)) a /= 2;
      a = a * node->Alpha / 255;
    }
    return static_cast<int>(a);
  }
  const TObj* selected = RunEngineHost().SelectedPart();
  // During a run only the part's own Local flag counts. The part is invisible (0) unless the tool
  // shows local parts or the selected part contains it.
  if (Local && !Clip) {
    const bool shownByTool = BoardHost().LocalPartsShown();
    if (!shownByTool && !(selected && selected->Contains(this))) return 0;
    a /= 2;
  }
  for (const TObj* node = this; node && node != ancestor; node = node->Parent) {
    a = a * node->Alpha / 255;
    // Reaching the selected part stops the walk and dims by 224/256, e.g. 255 becomes 223.
    if (node == selected) return static_cast<int>(a * 224 / 256);
  }
  return static_cast<int>(a);
}

std::string TObj::GetVariableText(const std::string& name) const {
  for (const TVariableEntry& entry : Variables) {
    // Only entries with relation 1 (own variables) that hold a value are read.
    if (((entry.Key >> 20) & 0xF) != 1 || entry.Name != name || !entry.Value) continue;
    const TValData& value = *entry.Value;
    char text[32];
    switch (value.Type) {
      case kValueText:
        return value.Values.Texts.empty() ? std::string() : value.Values.Texts.front();
      case kValueReal:
        // Empty number lists and other types fall through to later entries of the same name. An
        // empty text list, by contrast, returns "" at once.
        if (value.Values.Reals.empty()) continue;
        // Reals are written with 15 significant digits, e.g. 0.1 gives "0.1".
        std::snprintf(text, sizeof text, "%.15g", value.Values.Reals.front());
        return text;
      case kValueInteger:
        if (value.Values.Integers.empty()) continue;
        return std::to_string(value.Values.Integers.front());
      default:
        continue;
    }
  }
  return {};
}

void TObj::SetChangeFlags(std::uint8_t flags) {
  NotePartTreeEdit();
  ChangeFlags = flags;
  // The high nibble (content, icon, since-frame) is ORed into every ancestor. The part's own flags
  // are replaced outright.
  const std::uint8_t high = flags & 0xF0;
  if (!(flags & kChangedLook)) {
    for (TObj* node = Parent; node; node = node->Parent) node->ChangeFlags |= high;
    return;
  }
  BoardHost().SetPending();
  // The parents whose look depends on the part's are marked as well. A table
  // that refreshes may report changes of its own, so the walk keeps references.
  TObjRef node = this;
  // The walk uses references because OnPartChanged may delete parts. A destroyed node reads as
  // none and ends the loop.
  while (node && node->Parent) {
    TObj* part = node.Get();
    TObjRef parent = part->Parent;
    const int parentKind = parent->Kind;
    // A figure redraws when one of its pen or paint children changes.
    if (parentKind == kKindFigure && (part->Kind == kKindPen || part->Kind == kKindPaint)) {
      parent->ChangeFlags |= kChangedLook | kChangedScreen;
    } else if (parentKind == kKindTable || parentKind == kKindText) {
      TTypeData* data = parent->TypeData.get();
      if (data && data->OnPartChanged(part)) {
        // The parent may have been freed by its own refresh; then the walk stops.
        if (!parent) return;
        parent->ChangeFlags |= kChangedLook | kChangedScreen;
      }
    }
    parent->ChangeFlags |= high;
    node = parent;
  }
}
