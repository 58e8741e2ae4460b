// Placement attributes of a part and their page states.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "model/Obj.h"
#include "model/PartTreeEdits.h"
#include "model/PartTreeHosts.h"
#include "model/TextEditorHook.h"

namespace {

// Scales are held within ±10000; an infinite scale therefore becomes ±10000 rather than being
// refused.
constexpr double kScaleLimit = 10000.0;

double ClampScale(double scale) { return std::clamp(scale, -kScaleLimit, kScaleLimit); }

// A stored opacity from a solved or blended value: truncated toward zero and
// limited to 0..255 before the conversion, so that no value can overflow it.
std::int16_t OpacityFrom(double value) {
  // NaN fails the comparison, so it gives 0 along with zero and negatives.
  if (!(value > 0)) return 0;
  return static_cast<std::int16_t>(std::min(value, 255.0));
}

// The page after the shown one: the target page while it is a valid other
// page, else the next page, wrapping after the last.
int NextPageOf(const TObj* parent) {
  const int count = parent->PageCount();
  // Unlike GetPageStateAt, a target equal to the shown page is passed over here, so the result is
  // a different page whenever there is more than one. With 3 pages, CurPage 2 and no target, the
  // next page is 3, which wraps to 0.
  if (parent->TargetPage >= 0 && parent->TargetPage < count && parent->TargetPage != parent->CurPage)
    return parent->TargetPage;
  const int next = parent->CurPage + 1;
  return next < count ? next : 0;
}

// WriteBack gets this index by casting its TStateField, so the enum must keep the order X, Y,
// ScaleX, ScaleY, Angle. Any other index selects PagePos.
double& FieldOf(TObjPageState& state, int field) {
  switch (field) {
    case 0: return state.X;
    case 1: return state.Y;
    case 2: return state.ScaleX;
    case 3: return state.ScaleY;
    case 4: return state.Angle;
    default: return state.PagePos;
  }
}

void Report(TObj* part, TChangeCode code, TObj* source, const TOldValue& oldValue) {
  PartChangeReports().NotifyChange(part, code, source, oldValue, -1);
}

template <class T>
TOldValue OldOf(const std::optional<T>& value) {
  // An empty old value becomes a default TOldValue.
  return value ? TOldValue(*value) : TOldValue();
}

using TApply = void (TObj::*)(bool fire, TObj* source);

// A setter: a new value is stored and applied, firing the part's event.
template <class T>
void SetAttribute(TObj* part, T& attribute, const T& value, TApply apply) {
  // An equal value stores nothing and fires nothing. A changed one is applied with fire set and no
  // source.
  if (value == attribute) return;
  attribute = value;
  (part->*apply)(true, nullptr);
}

// A notifier: unless the value is the old one, it is applied, the event
// fires and the change is reported, as long as the part lives.
template <class T, class TOld>
void NotifyAttribute(TObj* part, const T& attribute, const std::optional<TOld>& oldValue, TApply apply,
                     TChangeCode event, TObj* source) {
  // Only a present old value equal to the current one stops the call, so an empty old value always
  // applies. The applier runs without firing, so the event fires once, here.
  if (oldValue && *oldValue == attribute) return;
  // The applier or the event handlers can end the part. self is checked after each of them, and
  // both the event and the report are skipped once the part is gone.
  TObjRef self = part;
  (part->*apply)(false, source);
  if (self) part->FireEvent(event);
  if (self) Report(part, event, source, OldOf(oldValue));
}

}  // namespace

// ---- State lookup ----

TObjPageState* TObj::GetPageState(int page) {
  if (!Parent) return nullptr;
  TStateList* list = Parent->StatesOf(page);
  if (!list) return nullptr;
  // The cache keeps, for each page, where this part last sat in the parent's list. Records can
  // move, for example through SetZOrder, so a hit counts only if that slot still holds this part.
  // Otherwise the list is searched again.
  if (StateIndexCache.size() <= static_cast<std::size_t>(page)) StateIndexCache.resize(page + 1, -1);
  std::int32_t& cached = StateIndexCache[page];
  if (cached >= 0 && static_cast<std::size_t>(cached) < list->size() && (*list)[cached]->Child == this)
    return (*list)[cached].get();
  cached = -1;
  for (std::size_t i = 0; i < list->size(); ++i) {
    if ((*list)[i]->Child == this) {
      cached = static_cast<std::int32_t>(i);
      return (*list)[i].get();
    }
  }
  return nullptr;
}

TObjPageState* TObj::GetNextPageState() { return Parent ? GetPageState(NextPageOf(Parent)) : nullptr; }

TObjPageState* TObj::GetPageStateAt(double position) {
  if (!Parent) return nullptr;
  const int count = Parent->PageCount();
  // NaN, infinite and negative positions count as page 0. Position 2.7 gives whole 2.
  const double whole = std::isfinite(position) && position > 0 ? std::trunc(position) : 0;
  // The parent's target page counts only when the position lies on the page
  // the parent shows.
  if (whole == Parent->CurPage && Parent->TargetPage >= 0 && Parent->TargetPage < count)
    return GetPageState(Parent->TargetPage);
  const double next = whole + 1;
  return GetPageState(next < count ? static_cast<int>(next) : 0);
}

// ---- Write-back ----

bool TObj::WritesBackFor(const TObj* source) const { return Parent && source != Parent && source != this; }

void TObj::WriteBack(TStateField field, double value) {
  TObjPageState* shown = GetPageState(Parent->CurPage);
  if (!shown) return;
  const int index = static_cast<int>(field);
  double& s = FieldOf(*shown, index);
  // f is how far the parent has moved toward its next page, and the shown value is the blend g*s +
  // f*n. The new value is put into the state whose weight is at least one half. This keeps the
  // division from growing small.
  const double f = Parent->PagePos - Parent->CurPage;
  TObjPageState* next = f == 0 ? nullptr : GetNextPageState();
  // With one page the shown page is its own next page: the blend is the value.
  if (!next || next == shown) {
    s = value;
    return;
  }
  const double g = 1 - f;
  double& n = FieldOf(*next, index);
  if (f < 0.5) {
    // With f 0.25, n 100 and value 40, s becomes (40 − 25)/0.75 = 20. The blend 0.75*20 + 0.25*100
    // then gives 40 again.
    s = (value - f * n) / g;
  } else {
    n = (value - g * s) / f;
  }
}

void TObj::WriteBackAlpha() {
  TObjPageState* shown = GetPageState(Parent->CurPage);
  if (!shown) return;
  const double f = Parent->PagePos - Parent->CurPage;
  TObjPageState* next = f == 0 ? nullptr : GetNextPageState();
  if (!next || next == shown) {
    shown->Alpha = static_cast<std::int16_t>(Alpha);
    return;
  }
  const double g = 1 - f;
  if (f < 0.5) {
    // The added 0.5*g becomes +0.5 after the division, so the truncation in OpacityFrom rounds.
    // Alpha 100 with f 0.25 and next 200 gives 67. LoadPageState blends that back to 100.
    shown->Alpha = OpacityFrom((Alpha - f * next->Alpha + 0.5 * g) / g);
  } else {
    next->Alpha = OpacityFrom((Alpha - g * shown->Alpha + 0.5 * f) / f);
  }
}

// ---- Appliers ----

void TObj::ApplyPlacement(TStateField field, TChangeCode event, bool fire, TObj* source) {
  double* value = nullptr;
  switch (field) {
    case TStateField::X: value = &X; break;
    case TStateField::Y: value = &Y; break;
    // The clamp is applied here too, so a value stored directly and then notified is also held to
    // ±10000.
    case TStateField::ScaleX: value = &ScaleX; *value = ClampScale(*value); break;
    case TStateField::ScaleY: value = &ScaleY; *value = ClampScale(*value); break;
    default: value = &Angle; break;
  }
  TObjRef self = this;
  if (Parent) {
    // Only parts with a parent mark the change. Marking it can end the part, so the rest is
    // skipped when it does.
    SetChangeFlags(ChangeFlags | kChangedAll);
    if (!self) return;
  }
  // States are written back only for a parent, and only when the change came from neither the
  // parent nor the part itself.
  if (WritesBackFor(source)) WriteBack(field, *value);
  // Shown parts bring the parts joined to their connectors along.
  if (RunFlags & kRunShown) {
    UpdateConnectors(source);
    if (!self) return;
  }
  if (fire) FireEvent(event);
}

void TObj::ApplyX(bool fire, TObj* source) { ApplyPlacement(TStateField::X, TChangeCode::X, fire, source); }
void TObj::ApplyY(bool fire, TObj* source) { ApplyPlacement(TStateField::Y, TChangeCode::Y, fire, source); }
void TObj::ApplyScaleX(bool fire, TObj* source) {
  ApplyPlacement(TStateField::ScaleX, TChangeCode::ScaleX, fire, source);
}
void TObj::ApplyScaleY(bool fire, TObj* source) {
  ApplyPlacement(TStateField::ScaleY, TChangeCode::ScaleY, fire, source);
}
void TObj::ApplyAngle(bool fire, TObj* source) { ApplyPlacement(TStateField::Angle, TChangeCode::Angle, fire, source); }

void TObj::ApplyAlpha(bool fire, TObj* source) {
  // Opacity is taken as its magnitude, up to 255: −40 becomes 40 and −300 becomes 255.
  Alpha = static_cast<std::int32_t>(std::min<std::int64_t>(std::llabs(Alpha), 255));
  TObjRef self = this;
  if (Parent) {
    SetChangeFlags(ChangeFlags | kChangedAll);
    if (!self) return;
  }
  if (WritesBackFor(source)) WriteBackAlpha();
  if (fire) FireEvent(TChangeCode::Alpha);
}

void TObj::ApplyText(bool fire, TObj* source) {
  TObjRef self = this;
  // Only text parts take a full change and pass the text to their type data and open editors.
  // Other kinds mark only their content as changed.
  if (Kind == kKindText) {
    SetChangeFlags(ChangeFlags | kChangedAll);
    if (!self) return;
    if (TypeData) TypeData->SetText(Text, 0, source);
    if (self) ReloadTextEditors(this);
  } else {
    SetChangeFlags(ChangeFlags | kChangedContent);
  }
  if (self && fire) FireEvent(TChangeCode::Text);
}

// ---- Setters ----

void TObj::SetX(double value) {
  // NaN and infinities are refused for positions and angle, and the call then does nothing.
  if (std::isfinite(value)) SetAttribute(this, X, value, &TObj::ApplyX);
}

void TObj::SetY(double value) {
  if (std::isfinite(value)) SetAttribute(this, Y, value, &TObj::ApplyY);
}

void TObj::SetAngle(double value) {
  if (std::isfinite(value)) SetAttribute(this, Angle, value, &TObj::ApplyAngle);
}

// Scales and opacity are limited before the comparison, so that a value that
// comes out as the current one changes and fires nothing.
void TObj::SetScaleX(double value) {
  // Only NaN is refused for scales. Infinity is clamped to ±10000 and stored.
  if (!std::isnan(value)) SetAttribute(this, ScaleX, ClampScale(value), &TObj::ApplyScaleX);
}

void TObj::SetScaleY(double value) {
  if (!std::isnan(value)) SetAttribute(this, ScaleY, ClampScale(value), &TObj::ApplyScaleY);
}

void TObj::SetAlpha(int value) {
  // The value is widened before llabs, so the smallest int gives 255 rather than overflowing.
  const auto alpha = static_cast<std::int32_t>(std::min<std::int64_t>(std::llabs(value), 255));
  SetAttribute(this, Alpha, alpha, &TObj::ApplyAlpha);
}

// Any text is taken as it is. Only an equal string is skipped.
void TObj::SetText(const std::string& value) { SetAttribute(this, Text, value, &TObj::ApplyText); }

// ---- Notifiers ----

void TObj::NotifyXChange(TObj* source, std::optional<double> oldValue) {
  // The notifiers apply a value that is already stored. They pass the source on, so write-back and
  // reports can tell where the change came from.
  NotifyAttribute(this, X, oldValue, &TObj::ApplyX, TChangeCode::X, source);
}

void TObj::NotifyYChange(TObj* source, std::optional<double> oldValue) {
  NotifyAttribute(this, Y, oldValue, &TObj::ApplyY, TChangeCode::Y, source);
}

void TObj::NotifyAlphaChange(TObj* source, std::optional<int> oldValue) {
  NotifyAttribute(this, Alpha, oldValue, &TObj::ApplyAlpha, TChangeCode::Alpha, source);
}

void TObj::NotifyScaleXChange(TObj* source, std::optional<double> oldValue) {
  NotifyAttribute(this, ScaleX, oldValue, &TObj::ApplyScaleX, TChangeCode::ScaleX, source);
}

void TObj::NotifyScaleYChange(TObj* source, std::optional<double> oldValue) {
  NotifyAttribute(this, ScaleY, oldValue, &TObj::ApplyScaleY, TChangeCode::ScaleY, source);
}

void TObj::NotifyAngleChange(TObj* source, std::optional<double> oldValue) {
  NotifyAttribute(this, Angle, oldValue, &TObj::ApplyAngle, TChangeCode::Angle, source);
}

void TObj::NotifyTextChange(TObj* source, std::optional<std::string> oldValue) {
  NotifyAttribute(this, Text, oldValue, &TObj::ApplyText, TChangeCode::Text, source);
}

// ---- Page states as a whole ----

void TObj::LoadPageState(TObj* source) {
  if (!Parent) return;
  TObjPageState* shown = GetPageState(Parent->CurPage);
  if (!shown) return;
  const double f = Parent->PagePos - Parent->CurPage;
  const double g = 1 - f;
  TObjPageState* next = f != 0 ? GetNextPageState() : nullptr;
  // A NaN page position in a state is replaced by 0 in the state itself, not only in the local
  // copy.
  if (std::isnan(shown->PagePos)) shown->PagePos = 0;

  double x = shown->X, y = shown->Y, sx = shown->ScaleX, sy = shown->ScaleY, angle = shown->Angle;
  double position = shown->PagePos;
  int alpha = shown->Alpha;
  if (next) {
    if (std::isnan(next->PagePos)) next->PagePos = 0;
    // Each attribute is the weighted blend of the two pages. With f 0.25, shown X 0 and next X
    // 100, X becomes 25.
    x = g * shown->X + f * next->X;
    y = g * shown->Y + f * next->Y;
    sx = g * shown->ScaleX + f * next->ScaleX;
    sy = g * shown->ScaleY + f * next->ScaleY;
    angle = g * shown->Angle + f * next->Angle;
    // Shown 255 and next 0 at f 0.25 give 0.75*255 + 0.5 = 191.75, which is stored as 191.
    alpha = OpacityFrom(g * shown->Alpha + f * next->Alpha + 0.5);
    // While StepAnim is set, the part keeps the shown page's position instead of blending toward
    // the next one.
    if (!StepAnim) position = g * shown->PagePos + f * next->PagePos;
  } else if (f != 0) {
    // Absent from the next page: the part fades out toward it.
    alpha = OpacityFrom(g * shown->Alpha + 0.5);
  }
  const int count = PageCount();
  // The position is kept inside the part's own pages. With 3 pages, 3.2 becomes 3 − 1e-10, which
  // still truncates to page 2. With no pages it becomes 0.
  if (position < 0) position = 0;
  if (position >= count) position = count > 0 ? count - 1e-10 : 0;

  // Each attribute that changes is stored and notified, while the part lives.
  TObjRef self = this;
  // The attribute is set before its notifier runs. The notifier gets no old value, so it always
  // applies and reports. Once the part is gone, every later update is skipped.
  auto update = [&](auto& attribute, auto value, auto notify) {
    if (!self || value == attribute) return;
    attribute = value;
    (this->*notify)(source, std::nullopt);
  };
  update(X, x, &TObj::NotifyXChange);
  update(Y, y, &TObj::NotifyYChange);
  // Attributes are updated in this fixed order: X, Y, Alpha, ScaleX, ScaleY, Angle.
  update(Alpha, alpha, &TObj::NotifyAlphaChange);
  update(ScaleX, sx, &TObj::NotifyScaleXChange);
  update(ScaleY, sy, &TObj::NotifyScaleYChange);
  update(Angle, angle, &TObj::NotifyAngleChange);
  if (!self) return;
  if (position != PagePos) {
    PagePos = position;
    // A new position drops any pending target page. The page change is notified either way.
    TargetPage = -1;
  }
  NotifyPageChange(source, std::nullopt, TargetPage);
}

void TObj::SavePageState(int page) {
  TStateList* list = StatesOf(page);
  if (!list) return;
  for (auto& state : *list) {
    const TObj* child = state->Child;
    // This copies each child's current values into this part's states for that page. Scales go
    // through GetLocalScale, so a locked child stores its scale relative to this part.
    state->Alpha = static_cast<std::int16_t>(child->Alpha);
    state->X = child->X;
    state->Y = child->Y;
    state->ScaleX = child->GetLocalScaleX();
    state->ScaleY = child->GetLocalScaleY();
    state->Angle = child->Angle;
    state->PagePos = child->PagePos;
  }
}

// The caller must give a part that has a parent and a valid page index. The state list and the
// part's record are created when absent, and only a new record is reported as a tree edit.
TObjPageState& StateOnParentPage(TObj* part, int p) {
  std::unique_ptr<TStateList>& states = part->Parent->Pages[static_cast<std::size_t>(p)].States;
  if (!states) states = std::make_unique<TStateList>();
  for (auto& state : *states)
    if (state->Child == part) return *state;
  auto state = std::make_unique<TObjPageState>();
  state->Child = part;
  states->push_back(std::move(state));
  NotePartTreeEdit();
  return *states->back();
}

// This stores the same values as SavePageState, for one part.
void TakePlacement(TObjPageState& state, const TObj* part) {
  state.Alpha = static_cast<std::int16_t>(part->Alpha);
  state.Angle = part->Angle;
  state.ScaleX = part->GetLocalScaleX();
  state.ScaleY = part->GetLocalScaleY();
  state.X = part->X;
  state.Y = part->Y;
  state.PagePos = part->PagePos;
}

// ---- Absolute scale ----

namespace {

constexpr double kSmallestScale = 1e-10;

// The parent's scale along the part's own axes.
double ParentScaleAlongX(const TObj* part) {
  // At angle 0 this is |parent ScaleX|. At a quarter turn it is |parent ScaleY|.
  const double a = -part->Angle;
  return std::hypot(std::cos(a) * part->Parent->ScaleX, std::sin(a) * part->Parent->ScaleY);
}

double ParentScaleAlongY(const TObj* part) {
  const double a = -part->Angle;
  return std::hypot(std::sin(a) * part->Parent->ScaleX, std::cos(a) * part->Parent->ScaleY);
}

}  // namespace

double TObj::GetLocalScaleX() const {
  // While Lock is set, ScaleX holds the absolute scale. Dividing by the parent's scale gives the
  // local one: ScaleX 2 under a parent scale of 4 gives 0.5.
  if (!Lock || !Parent) return ScaleX;
  const double d = Angle == 0 ? std::fabs(Parent->ScaleX) : ParentScaleAlongX(this);
  // A parent scale below 1e-10 gives 1e-10 as the result, not a quotient.
  return d < kSmallestScale ? kSmallestScale : ScaleX / d;
}

double TObj::GetLocalScaleY() const {
  if (!Lock || !Parent) return ScaleY;
  const double d = Angle == 0 ? std::fabs(Parent->ScaleY) : ParentScaleAlongY(this);
  return d < kSmallestScale ? kSmallestScale : ScaleY / d;
}

void TObj::SetAbsoluteScale(bool lock) {
  // Nothing changes when the lock already matches.
  if ((Lock != 0) == lock) return;
  TObjRef self = this;
  SetChangeFlags(ChangeFlags | kChangedAll);
  if (!self) return;
  if (!Parent) {
    Lock = lock;
    return;
  }
  // A parent scaled to nothing would turn the division into infinities.
  const double dx = std::max(ParentScaleAlongX(this), kSmallestScale);
  const double dy = std::max(ParentScaleAlongY(this), kSmallestScale);
  // Locking multiplies the scales by the parent's scale, and unlocking divides by it. With dx 2,
  // locking turns ScaleX 0.5 into 1.
  const double mx = lock ? dx : 1 / dx;
  const double my = lock ? dy : 1 / dy;
  ScaleX *= mx;
  ScaleY *= my;
  for (const TPageEntry& page : Parent->Pages) {
    if (!page.States) continue;
    for (auto& state : *page.States) {
      if (state->Child != this) continue;
      // Every page state of this part is converted the same way and then clamped.
      state->ScaleX = ClampScale(state->ScaleX * mx);
      state->ScaleY = ClampScale(state->ScaleY * my);
    }
  }
  // Lock is set before the appliers run, so they see the new mode. An axis whose factor is 1 is
  // not applied again.
  Lock = lock;
  if (dx != 1) ApplyScaleX(true, nullptr);
  if (self && dy != 1) ApplyScaleY(true, nullptr);
}

// ---- Stacking order ----

namespace {

// Returns −1 for an absent list or a part that is not in it.
int IndexIn(const TStateList* list, const TObj* part) {
  if (!list) return -1;
  for (std::size_t i = 0; i < list->size(); ++i)
    if ((*list)[i]->Child == part) return static_cast<int>(i);
  return -1;
}

}  // namespace

int TObj::GetZOrder(int page) const {
  if (!Parent) return 0;
  // When bit 0x8000 of the page is set, the parent's current page is used. A part not found there
  // counts as 0.
  if (page & 0x8000) page = Parent->CurPage;
  return std::max(IndexIn(Parent->StatesOf(page), this), 0);
}

bool TObj::IsTopmost() const {
  if (!Parent) return false;
  const TStateList* list = Parent->StatesOf(Parent->CurPage);
  // Topmost means the last record of the current page's list, the same order that SetZOrder's
  // index counts in.
  return list && !list->empty() && list->back()->Child == this;
}

void TObj::SetZOrder(int page, int index, TObj* source) {
  if (!Parent) return;
  int first = page, last = page;
  if (page == -1) {
    // Page −1 means the page at the parent's position, with a negative position counted as 0. Bit
    // 0x8000 covers every page.
    first = last = static_cast<int>(std::trunc(std::max(Parent->PagePos, 0.0)));
  } else if (page & 0x8000) {
    first = 0;
    last = Parent->PageCount() - 1;
  }
  TObjRef self = this;
  for (int p = first; p <= last && self && Parent; ++p) {
    // The order change is reported for each page before the move, including pages where nothing
    // then moves. The report can end the part or detach it, which stops the loop.
    PartChangeReports().NotifyTextChange(this, TChangeCode::PosZToNet, std::to_string(index), source, p, std::string());
    if (!self || !Parent) return;
    TStateList* list = Parent->StatesOf(p);
    if (!list) continue;
    // The index is clamped to the list. In a list of 4, index 9 gives 3 and −2 gives 0.
    const int target = std::clamp(index, 0, static_cast<int>(list->size()) - 1);
    const int at = IndexIn(list, this);
    if (at < 0 || at == target) continue;
    // The record is taken out and inserted again, so the records in between shift by one place
    // rather than swapping.
    auto record = std::move((*list)[at]);
    list->erase(list->begin() + at);
    list->insert(list->begin() + target, std::move(record));
    SetChangeFlags(ChangeFlags | kChangedAll);
  }
}

// ---- Visibility on pages ----

bool TObj::ContainsOnCurrentPage(const TObj* other) const {
  // The search goes down through each child's own current page, at any depth.
  if (other == this) return true;
  const TStateList* list = StatesOf(CurPage);
  if (!list) return false;
  return std::any_of(list->begin(), list->end(),
                     [other](const auto& state) { return state->Child->ContainsOnCurrentPage(other); });
}

bool TObj::ShowsAtPage(const TObj* other, double position) const {
  if (other == this) return true;
  const int count = PageCount();
  // NaN and positions outside 0 up to the page count are refused.
  if (!(position >= 0) || position >= count) return false;
  const int page = static_cast<int>(position);
  const TStateList* list = StatesOf(page);
  if (!list) return false;
  const double f = position - page;
  const int nextPage = page + 1 < count ? page + 1 : 0;
  for (const auto& state : *list) {
    TObj* child = state->Child;
    if (!child->IsAncestorOf(other)) continue;
    double at = std::isnan(state->PagePos) ? 0 : state->PagePos;
    // Between pages, a child's position is blended with its state on the next page, wrapping after
    // the last. A child absent from that page keeps its shown position.
    if (f >= 1e-10) {
      if (const TObjPageState* next = child->GetPageState(nextPage)) {
        const double n = std::isnan(next->PagePos) ? 0 : next->PagePos;
        at = (1 - f) * at + f * n;
      }
    }
    const int childCount = child->PageCount();
    if (at < 0) at = 0;
    // The child's position is kept inside its own pages before the search goes deeper, so a
    // childless end point still matches only itself.
    if (at >= childCount) at = std::max(childCount - 1, 0);
    if (child->ShowsAtPage(other, at)) return true;
  }
  return false;
}
