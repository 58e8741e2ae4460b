// Keys while a board runs: a table under the pointer first, then zoom and
// nudging keys, the key statements of the parts, and the page keys.

#include <cmath>
#include <string>

#include "model/ChangeHub.h"
#include "model/Obj.h"
#include "model/ObjPageState.h"
#include "model/TypeData.h"
#include "platform/VirtualKeys.h"
#include "script/ExecDM.h"
#include "script/RunLoopHost.h"
#include "script/RunServices.h"
#include "script/run/SimMain.h"

namespace {

// Cause codes of key events in a part's event table; HasCause treats 20 to 22 as a range.
enum : int {
  kCauseKeyDown = 20,
  kCauseKeyPress = 21,
  kCauseKeyUp = 22,
};

// Keys with no name in the platform's table.
enum : int {
  // Key codes compared against the numpad plus and minus in the zoom keys.
  kKeyAdd = 107,
  kKeySubtract = 109,
};


// How many pages Shift with a page key jumps.
constexpr int kPageJump = 5;

// Phase numbers passed to a table's KeyInput.
enum class TKeyPhase : int { Down = 0, Character = 1, Up = 2 };

// Any entry in the range counts, even one whose statement is invalid.
bool HasCause(const TObj* part, int from, int to) {
  for (const TEventEntry& entry : part->EventTable)
    if (entry.Code >= from && entry.Code <= to) return true;
  return false;
}

// Index of the last page, or 0 when the part has no pages.
int LastPage(const TObj* part) { return part->PageCount() > 0 ? part->PageCount() - 1 : 0; }

// Fires the key event at the part that takes the keys (the selected one
// while a run is on), first with text as it stands, then again with it
// "-1"; text is "-1" after. Answers that part, which the events may have
// deleted.
TObjRef FireAtKeyTarget(TSimMainF& engine, TObj* part, std::string& text,
                        void (TSimMainF::*fire)(TObj*, bool, const std::string&)) {
  // Runs the fire twice: once with text as the caller set it, once with "-1". The second pass
  // happens only while the target ref is still live.
  TObjRef target = engine.RunInProgress && engine.SelectedPart ? engine.SelectedPart : part;
  if (target) {
    (engine.*fire)(target.Get(), false, std::string());
    text = "-1";
    if (target) (engine.*fire)(target.Get(), false, std::string());
  }
  text = "-1";
  return target;
}

}  // namespace

std::string TSimMainF::KeyName(int code) {
  static const struct {
    int Code;
    const char* Name;
  } kNames[] = {
      {8, "BACKSPACE"},  {13, "ENTER"},     {16, "SHIFT"},     {17, "CONTROL"},    {18, "ALT"},
      {19, "PAUSE"},     {27, "ESC"},       {32, " "},         {33, "PAGEUP"},     {34, "PAGEDOWN"},
      {35, "END"},       {36, "HOME"},      {37, "LEFT"},      {38, "UP"},         {39, "RIGHT"},
      {40, "DOWN"},      {45, "INSERT"},    {46, "DELETE"},    {106, "MULTIPLY"},  {107, "ADD"},
      {108, "SEPARATOR"}, {109, "SUBTRACT"}, {110, "DECIMAL"},  {111, "DIVIDE"},    {144, "NUMLOCK"},
      {145, "SCROLLLOCK"}, {188, ","},      {189, "-"},        {190, "."},         {191, "/"},
  };
  for (const auto& entry : kNames)
    if (entry.Code == code) return entry.Name;
  // Keys 96 to 105 become NUMPAD0 to NUMPAD9, and 112 to 123 become F1 to F12 (115 gives F4).
  if (code >= 96 && code <= 105) return "NUMPAD" + std::to_string(code - 96);
  if (code >= 112 && code <= 123) return "F" + std::to_string(code - 111);
  // The rest print as the character of their low seven bits (186 ":", 192
  // "@", 220 the backslash).
  return std::string(1, static_cast<char>(code & 0x7F));
}

// Looks through the part and, recursively, each visible child (Alpha not 0) on its current page.
bool TSimMainF::HasKeyHandlers(const TObj* part) const {
  if (!part) return false;
  if (HasCause(part, kCauseKeyDown, kCauseKeyUp)) return true;
  if (const TStateList* states = part->StatesOf(part->CurPage))
    for (const auto& state : *states)
      if (state->Child && state->Alpha != 0 && HasKeyHandlers(state->Child)) return true;
  return false;
}

namespace {

// One family of key events: the cause, the text field statements read and
// the running-part field.
void FireKeyFamily(TSimMainF& engine, TObj* part, bool replace, const std::string& text, int cause,
                   std::string& field, TObj*& running) {
  if (!part) return;
  // The ref detects whether a handler deleted the part.
  TObjRef self = part;
  std::string saved;
  // Replace mode swaps text into the field only for this part's handlers, then restores it and
  // does not visit children.
  if (replace) {
    saved = field;
    field = text;
  }
  bool told = false;
  for (std::size_t i = 0; self && i < part->EventTable.size(); ++i) {
    // The entry is copied because handlers may change the event table while it is being walked.
    const TEventEntry entry = part->EventTable[i];
    if (entry.Code != cause || entry.Statement < 0) continue;
    TObj* handler = entry.Handler.Get();
    // A missing handler or an out-of-range statement is reported and skipped; the remaining
    // entries still run.
    if (!handler || static_cast<std::size_t>(entry.Statement) >= handler->Code.size()) {
      PrintPartMessage(handler ? handler : part, "関係式の呼び出しｴﾗｰが発生しました。");
      continue;
    }
    // The change report goes out once, before the first handler that can run, and the loop stops
    // if that report deleted the part.
    if (!told) {
      told = true;
      PartChangeReports().NotifyChange(part, static_cast<TChangeCode>(cause), nullptr, TOldValue(), -1);
      if (!self) break;
    }
    // The running-part field is set only while a handler runs.
    running = part;
    ProgramHost().Run(handler, entry.Statement, engine.RunRoot, cause);
    running = nullptr;
  }
  if (replace) {
    field = saved;
    return;
  }
  if (!self) return;
  // Children are gathered as refs first, so handlers that change the state list or delete children
  // cannot break the walk. The recursion goes depth first.
  std::vector<TObjRef> children;
  if (const TStateList* states = part->StatesOf(part->CurPage))
    for (const auto& state : *states)
      if (state->Child && state->Alpha != 0) children.emplace_back(state->Child);
  for (const TObjRef& child : children)
    if (child) FireKeyFamily(engine, child.Get(), false, text, cause, field, running);
}

}  // namespace

// Each wrapper binds one cause with its own text and running-part fields.
void TSimMainF::FireKeyDown(TObj* part, bool replace, const std::string& text) {
  FireKeyFamily(*this, part, replace, text, kCauseKeyDown, KeyDownText, KeyDownPart);
}

void TSimMainF::FireKeyPress(TObj* part, bool replace, const std::string& text) {
  FireKeyFamily(*this, part, replace, text, kCauseKeyPress, KeyPressText, KeyPressPart);
}

void TSimMainF::FireKeyUp(TObj* part, bool replace, const std::string& text) {
  FireKeyFamily(*this, part, replace, text, kCauseKeyUp, KeyUpText, KeyUpPart);
}

namespace {

// The table under the active pointer that may take a key, with the pointer
// in its frame.
TObj* TableUnderPointer(TSimMainF& engine, TObj* target, double& lx, double& ly) {
  // Only during a run, and only for a hovered table with type data. A selection other than the
  // target blocks it.
  if (!engine.RunInProgress) return nullptr;
  const TPointerState& s = *engine.ActivePointer();
  TObj* hovered = s.HoveredPart.Get();
  if (!hovered || hovered->Kind != kKindTable || !hovered->TypeData) return nullptr;
  if (engine.SelectedPart && engine.SelectedPart != target) return nullptr;
  TPartTransform map;
  // CalcBounds fills the inverse map that takes the pointer into the table's frame.
  hovered->CalcBounds(s.FrameObject.Get(), s.ScaleX, s.ScaleY, &map);
  lx = map.ia * s.PointerX + map.ib * s.PointerY + map.ic;
  ly = map.id * s.PointerX + map.ie * s.PointerY + map.if_;
  return hovered;
}

// SnapDown moves one step below the floored multiple, and SnapUp one step above the ceiled one.
// With step 1, 3 goes to 2 and 4; with step 5, 10 goes to 5 and 15.
double SnapDown(double v, double step) { return std::floor((v - step) / step) * step; }
double SnapUp(double v, double step) { return std::ceil((v + step) / step) * step; }

}  // namespace

void TSimMainF::KeyDown(TObj* part, int& key, std::uint16_t shift) {
  // Key input is ignored while there is no active pointer.
  if (!ActivePointer()) return;
  const bool shiftOn = (shift & kShiftKey) != 0;
  const bool altOn = (shift & kAltKey) != 0;
  const bool ctrlOn = (shift & kCtrlKey) != 0;

  // Shift+Enter alone during a run builds a calculation from the selected part and consumes the
  // key.
  if (RunInProgress && key == kVkReturn && shiftOn && !altOn && !ctrlOn) {
    MakeCalculationFromText(SelectedPart);
    key = 0;
    return;
  }
  double lx = 0, ly = 0;
  // Reset on every key down, so the flag reflects only this key.
  TableTookKey = false;
  if (TObj* table = TableUnderPointer(*this, SelectedPart ? SelectedPart : part, lx, ly)) {
    if (table->TypeData->KeyInput(static_cast<int>(TKeyPhase::Down), key, shift, lx, ly)) {
      TableTookKey = true;
      key = 0;
      return;
    }
  }

  // Editor-mode zoom: Shift with Home, PageUp or PageDown, or Ctrl with 0, plus or minus. Plus and
  // minus are also matched on the low seven bits, so codes with bit 7 set can match. The key
  // becomes 0, so the page keys below skip it.
  if (RunKeyActions().EditorMode()) {
    int zoom = -1;
    const int low = key & 0x7F;
    if (shiftOn && !ctrlOn) {
      if (key == kVkHome) zoom = 0;
      if (key == kVkPageUp) zoom = 1;
      if (key == kVkPageDown) zoom = 2;
    } else if (ctrlOn && !shiftOn) {
      if (key == kVk0 || key == kVkNumpad0) zoom = 0;
      if (low == 59 || key == kKeyAdd) zoom = 1;
      if (low == 45 || low == 61 || key == kKeySubtract) zoom = 2;
    }
    if (zoom >= 0) {
      RunKeyActions().ZoomKey(zoom);
      key = 0;
    }
  }

  // During a run, the arrows edit the selected part: Ctrl scales, Ctrl+Shift rotates or restacks,
  // and no Ctrl moves. Shift uses a step of 5 instead of 1.
  if (RunInProgress && SelectedPart) {
    TObjRef target = SelectedPart;
    const double step = shiftOn ? 5 : 1;
    TObj* p = target.Get();
    if (ctrlOn && !shiftOn) {
      const bool horizontal = key == kVkLeft || key == kVkRight;
      const bool vertical = key == kVkUp || key == kVkDown;
      // A part of no width or height moves but has nothing to scale.
      if (horizontal && p->Width != 0) {
        // The shown size is changed by one step and rounded to a multiple of step, and the scale
        // is chosen to match it. For example, width 40 at scale 1 with Right gives 41, so the
        // scale becomes 1.025.
        const double shown = p->Width * p->ScaleX + (key == kVkRight ? step : -step);
        const double old = p->ScaleX;
        p->SetScaleX(std::floor(shown / step + 0.5) * step / p->Width);
        p->NotifyScaleXChange(nullptr, old);
      } else if (vertical && p->Height != 0) {
        const double shown = p->Height * p->ScaleY + (key == kVkUp ? step : -step);
        const double old = p->ScaleY;
        p->SetScaleY(std::floor(shown / step + 0.5) * step / p->Height);
        p->NotifyScaleYChange(nullptr, old);
      }
    } else if (ctrlOn && shiftOn) {
      if (key == kVkLeft || key == kVkRight) {
        // The angle is stored in radians with the opposite sign. It is rounded to whole degrees
        // and then moved by one degree.
        double degrees = std::floor(-p->Angle * 180 / M_PI + 0.5);
        degrees += key == kVkRight ? 1 : -1;
        const double old = p->Angle;
        p->SetAngle(-degrees * M_PI / 180);
        p->NotifyAngleChange(nullptr, old);
      } else if (p->Parent && (key == kVkUp || key == kVkDown || key == kVkHome || key == kVkEnd)) {
        const int page = p->Parent->CurPage;
        const int at = p->GetZOrder(page);
        // Up and Down move the part one place in z-order, Home sends it to 0 and End asks for
        // 32000.
        const int to = key == kVkUp ? at - 1 : key == kVkDown ? at + 1 : key == kVkHome ? 0 : 32000;
        p->SetZOrder(page, to, nullptr);
      }
    } else if (!ctrlOn) {
      if (key == kVkLeft || key == kVkRight) {
        const double old = p->X;
        p->SetX(key == kVkLeft ? SnapDown(p->X, step) : SnapUp(p->X, step));
        // KeyNudgedPart is set only while the change is being reported.
        KeyNudgedPart = p;
        p->NotifyXChange(nullptr, old);
        KeyNudgedPart = nullptr;
      } else if (key == kVkUp || key == kVkDown) {
        const double old = p->Y;
        // Snapping works on -Y, so Up lowers -Y and raises Y.
        const double up = -p->Y;
        p->SetY(-(key == kVkUp ? SnapDown(up, step) : SnapUp(up, step)));
        KeyNudgedPart = p;
        p->NotifyYChange(nullptr, old);
        KeyNudgedPart = nullptr;
      }
    }
  }

  KeyDownText = KeyName(key);
  // The flag is cleared before the events run; if it comes back set, the key is consumed.
  KeyConsumed = false;
  FireAtKeyTarget(*this, part, KeyDownText, &TSimMainF::FireKeyDown);
  if (KeyConsumed) {
    KeyConsumed = false;
    key = 0;
    return;
  }
  // Page keys are skipped when turned off or when the key was already consumed.
  if (PageKeysOff || key == 0) return;

  TObj* pager = part;
  // Ctrl without Shift pages the selected part instead of the given one.
  if (ctrlOn && !shiftOn && SelectedPart) pager = SelectedPart;
  if (!pager) return;
  const bool plain = !shiftOn && !altOn && !ctrlOn;
  const bool noSelection = !SelectedPart;
  const bool root = pager == pager->Root;
  if (key == kVkHome && !shiftOn) {
    StopPageMove(pager);
    pager->SetPagePositionFrom(nullptr, -1, 0);
  } else if (key == kVkEnd && !shiftOn) {
    StopPageMove(pager);
    pager->SetPagePositionFrom(nullptr, -1, LastPage(pager));
  } else if (key == kVkPageDown || (key == kVkSpace && noSelection) || (key == kVkReturn && plain && noSelection)) {
    if (pager->CurPage >= LastPage(pager)) {
      if (root && RunKeyActions().EditorMode()) {
        RunKeyActions().PostLastPageCommand();
      } else if (root) {
        StopPageMove(pager);
        pager->SetPagePositionFrom(nullptr, -1, 0);
      }
    } else if (shiftOn) {
      pager->SetPagePositionFrom(nullptr, -1, std::min(pager->CurPage + kPageJump, LastPage(pager)));
    } else {
      StepPartPage(pager, 1, nullptr);
    }
  } else if (key == kVkPageUp || (key == kVkBack && noSelection)) {
    // Shift jumps five pages back from the rounded-up position, but not below 0. At the first
    // page, only a play-only root still steps back.
    if (pager->PagePos > 0) {
      if (shiftOn)
        pager->SetPagePositionFrom(nullptr, -1, std::max(0.0, std::ceil(pager->PagePos) - kPageJump));
      else
        StepPartPage(pager, -1, nullptr);
    } else if (root && RunKeyActions().PlayOnly()) {
      StepPartPage(pager, -1, nullptr);
    }
  } else if ((key == kVkSpace || key == kVkReturn) && SelectedPart && SelectedPart->Kind != kKindText) {
    SelectPart(nullptr);
  }
}

void TSimMainF::KeyPress(TObj* part, char32_t& key) {
  if (!ActivePointer()) return;
  KeySincePress = true;
  double lx = 0, ly = 0;
  if (TObj* table = TableUnderPointer(*this, SelectedPart ? SelectedPart : part, lx, ly)) {
    // A table taking the character consumes it only for characters above 32 or Return. Other
    // characters still reach the events.
    if (table->TypeData->KeyInput(static_cast<int>(TKeyPhase::Character), static_cast<int>(key), 0, lx, ly) &&
        (key > 32 || key == kVkReturn)) {
      key = 0;
      return;
    }
  }
  KeyPressText = key < 0x80 ? std::string(1, static_cast<char>(key)) : std::string();
  // The character is encoded as UTF-8. For example, U+00E9 gives 0xC3 0xA9.
  if (key >= 0x80) {
    // The character as UTF-8, as statements compare texts.
    const auto c = static_cast<std::uint32_t>(key);
    if (c < 0x800) {
      KeyPressText += static_cast<char>(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
      KeyPressText += static_cast<char>(0xE0 | (c >> 12));
      KeyPressText += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    } else {
      KeyPressText += static_cast<char>(0xF0 | ((c >> 18) & 0x07));
      KeyPressText += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      KeyPressText += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    KeyPressText += static_cast<char>(0x80 | (c & 0x3F));
  }
  const TObjRef target = FireAtKeyTarget(*this, part, KeyPressText, &TSimMainF::FireKeyPress);
  // Typing onto the board happens only when the target has no key handlers anywhere in its visible
  // tree.
  if (RunInProgress && !HasKeyHandlers(target.Get()) && key != 0) {
    TObj* into = SelectedPart && SelectedPart->Kind == kKindText ? SelectedPart : part;
    if (into) RunBoardTyping().TypeCharOnBoard(into, key);
  }
}

void TSimMainF::KeyUp(TObj* part, int& key) {
  if (!ActivePointer()) return;
  double lx = 0, ly = 0;
  // A table that takes the key release consumes it whatever the key.
  if (TObj* table = TableUnderPointer(*this, SelectedPart ? SelectedPart : part, lx, ly)) {
    if (table->TypeData->KeyInput(static_cast<int>(TKeyPhase::Up), key, 0, lx, ly)) {
      key = 0;
      return;
    }
  }
  KeyUpText = KeyName(key);
  // Fires in the same two passes as FireAtKeyTarget: the key name, then "-1".
  TObjRef target = RunInProgress && SelectedPart ? SelectedPart : part;
  if (target) {
    FireKeyUp(target.Get(), false, std::string());
    KeyUpText = "-1";
    if (target) FireKeyUp(target.Get(), false, std::string());
  }
  KeyUpText = "-1";
}
