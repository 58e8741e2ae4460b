// The tablet module: pen and touch contacts become the main window's pointer
// events. Which device drives the pointer is decided by a small state machine
// (InputSource), so that a pen, a finger and the mouse never draw the same
// stroke twice and a second finger turns a stroke into a pinch.

#include "app/StylusDM.h"

#include <algorithm>
#include <cmath>

#include "app/MainForRun.h"
#include "app/PointerRouting.h"
#include "board/TmExeDM.h"
#include "script/PointerState.h"
#include "script/RunControl.h"
#include "script/RunPointer.h"

TStylusDM* StylusDM = nullptr;

namespace {

// This caps how many devices TabletIndex remembers. Once 32 are known, each new device reports
// index 0 and shares it with the first tablet.
constexpr std::size_t kMaxTablets = 32;

// Stylus input counts as on while no TmExeDM exists; only an explicit zero turns it off. Pinch
// zoom instead needs TmExeDM and a nonzero flag.
bool UseStylus() { return !TmExeDM || TmExeDM->UseStylus != 0; }
bool PinchZoomOn() { return TmExeDM && TmExeDM->PinchZoom != 0; }

// The pen the eraser end gives back: the last pen slot, or the first.
ToolButtonCode LastPen() { return IsPenSlot(TmExeDM->LastPenSlot) ? TmExeDM->LastPenSlot : ToolButtonCode::Pen0; }

// The main window's record of a contact, made when missing.
TPenContact* ContactOf(std::int64_t cursor) {
  // With no main window there is no record, so every caller must accept null.
  if (!MainForRunF) return nullptr;
  auto& contacts = MainForRunF->Pointer().PenContacts();
  auto found = std::find_if(contacts.begin(), contacts.end(), [cursor](const TPenContact& c) { return c.Cursor == cursor; });
  if (found != contacts.end()) return &*found;
  // A new record starts at (0,0) and not down; callers fill it in. The vector may reallocate here,
  // so a pointer from an earlier call is valid only until the next insertion.
  contacts.push_back(TPenContact{cursor, 0, 0, false});
  return &contacts.back();
}

// A contact of a two-finger gesture, handed to the run engine with a
// pointer state of its own (made at its first event).
void GestureContact(std::int64_t cursor, std::int32_t events, double x, double y) {
  if (!MainForRunF || !RunControl().IsRunStarted()) return;
  auto& states = MainForRunF->Pointer().PenStates();
  auto found = std::find_if(states.begin(), states.end(), [cursor](const auto& s) { return s && s->PointerId == cursor; });
  TPointerState* state = nullptr;
  if (found != states.end()) {
    state = found->get();
  } else {
    // A contact first seen on a move or an up gets no state and is dropped; only a down creates
    // one.
    if (!(events & kPenEventDown)) return;
    states.push_back(std::make_unique<TPointerState>());
    state = states.back().get();
    // The state takes the shown board and the viewport scales as they are at the contact's first
    // event.
    InitPointerState(*state, cursor, MainForRunF->ShownBoard(), MainForRunF->Viewport().BoardScaleX,
                     MainForRunF->Viewport().BoardScaleY);
  }
  RunPointer().HandlePenContact(state, events, x, y);
}

}  // namespace

TStylusDM::TStylusDM() {
  // Only the first instance registers itself, and only the registered one clears the pointer when
  // destroyed.
  if (!StylusDM) StylusDM = this;
}

TStylusDM::~TStylusDM() {
  if (StylusDM == this) StylusDM = nullptr;
}

void TStylusDM::EnableRealTimeStylus(bool on) {
  if (!UseStylus()) on = false;
  // Turning input on clears RtsDelivering, so the window's mouse events keep counting until the
  // first contact packet sets it again.
  RtsDelivering = !on;
  RtsEnabled = on;
}

void TStylusDM::ResetInputSource() {
  InputSource = kSourceUndecided;
  // The switch state is zeroed directly, not through SetPressureSwitch, so no tool changes.
  PressureSwitchState = 0;
}

int TStylusDM::TabletIndex(const TStylusPacket& packet) {
  // Contacts without a usable pressure range get -1 and are never recorded as tablets.
  if (!(packet.MaxPressure > 0) || !std::isfinite(packet.MaxPressure)) return kContactWithoutPressure;
  const auto found = std::find(Tablets.begin(), Tablets.end(), packet.Context);
  // For example, device A gets 0 and device B gets 1; A seen again gets 0 again.
  if (found != Tablets.end()) return static_cast<int>(found - Tablets.begin());
  if (Tablets.size() >= kMaxTablets) return 0;
  Tablets.push_back(packet.Context);
  return static_cast<int>(Tablets.size() - 1);
}

std::int32_t TStylusDM::ScaledPressure(const TStylusPacket& packet) const {
  // A device without a pressure range reports no pressure; a range of zero
  // must never become a divisor.
  if (!(packet.MaxPressure > 0) || !std::isfinite(packet.MaxPressure) || !std::isfinite(packet.Pressure)) return -1;
  // For example, 512 of a 1024 range gives 2048. Readings above the range clamp to 4096, and
  // negative ones to 0.
  const double scaled = packet.Pressure * 4096 / packet.MaxPressure;
  return static_cast<std::int32_t>(std::clamp(scaled, 0.0, 4096.0));
}

// ---- The input source ----

void TStylusDM::UpdateSourceOnPress(int tablet, const TStylusPacket* packet) {
  // With stylus input off, every press fixes the source as disabled.
  if (!UseStylus()) {
    InputSource = kSourceDisabled;
    return;
  }
  if (InputSource == kSourceDisabled) return;
  // A null packet counts as the mouse, so packet is read only on the non-mouse paths.
  const bool mouse = tablet == kMouseEvent || !packet;
  if (InputSource == kSourceGesture) {
    // During a gesture, mouse presses and presses on the gesture's own device are ignored. A press
    // from another device finishes the gesture, which leaves the source undecided before the
    // checks below.
    if (mouse || packet->Context == ActiveContext) return;
    EndTwoContact(true);
  }
  if (mouse) {
    // The mouse claims the source only while it is undecided and real-time input is off.
    if (InputSource == kSourceUndecided && !RtsEnabled) InputSource = kSourceMouse;
    return;
  }
  // A second contact is another cursor on the device already in use.
  const auto secondContact = [&] { return packet->Context == ActiveContext && packet->Cursor != PrimaryCursor; };
  const auto makePrimary = [&] {
    PrimaryCursor = packet->Cursor;
    ActiveContext = packet->Context;
  };
  if (tablet == kContactWithoutPressure) {
    if (InputSource == kSourceUndecided || InputSource == kSourceMouse) {
      InputSource = kSourceTouch;
      makePrimary();
    } else if (InputSource == kSourcePen || InputSource == kSourceTouch) {
      // StartTwoContact does nothing unless a stroke is down, pinch zoom is on and the device
      // matches.
      if (secondContact()) StartTwoContact(*packet);
      // With no stroke in progress, the newest contact becomes the primary one.
      if (!PenDown) makePrimary();
      // A gesture that has just started keeps its source.
      if (InputSource == kSourcePen) InputSource = kSourceTouch;
    }
  } else {
    // A contact with pressure takes over from touch or the mouse at once, even while a touch
    // stroke is down.
    if (InputSource == kSourceUndecided || InputSource == kSourceTouch || InputSource == kSourceMouse) {
      InputSource = kSourcePen;
      makePrimary();
    } else if (InputSource == kSourcePen) {
      if (secondContact()) StartTwoContact(*packet);
      if (!PenDown) makePrimary();
    }
  }
  // The pen source turns the pressure switch on. Touch or gesture turns it off if it was on; the
  // mouse leaves it as it is.
  if (InputSource == kSourcePen) {
    if (PressureSwitchState != 1) SetPressureSwitch(true);
  } else if (InputSource != kSourceMouse && PressureSwitchState == 1) {
    SetPressureSwitch(false);
  }
}

void TStylusDM::UpdateSourceOnPacket(int tablet) {
  if (!UseStylus()) {
    // While a stroke is down the source is not disabled, so that stroke can finish.
    if (!PenDown) InputSource = kSourceDisabled;
    return;
  }
  if (InputSource == kSourceDisabled) return;
  const bool mouse = tablet == kMouseEvent;
  // Packets never end a gesture; only a press from elsewhere, a mouse enter or the last lift does.
  if (InputSource == kSourceGesture) return;
  if (mouse) {
    if (InputSource == kSourceUndecided && !RtsEnabled) InputSource = kSourceMouse;
    return;
  }
  // Between pen and touch, a packet switches the source only when no stroke is down. Packets never
  // change the primary contact.
  if (tablet == kContactWithoutPressure) {
    if (InputSource == kSourceUndecided || InputSource == kSourceMouse || (InputSource == kSourcePen && !PenDown))
      InputSource = kSourceTouch;
  } else if (InputSource == kSourceUndecided || InputSource == kSourceMouse ||
             (InputSource == kSourceTouch && !PenDown)) {
    InputSource = kSourcePen;
  }
  // Packets can only turn the switch on, never off.
  if (InputSource == kSourcePen && PressureSwitchState != 1) SetPressureSwitch(true);
}

void TStylusDM::SetPressureSwitch(bool on) {
  const std::int8_t state = on ? 1 : 0;
  if (state == PressureSwitchState) return;
  PressureSwitchState = state;
  // The new state is recorded even when no tool changes. The tool follows it only with
  // pen-by-pressure configured, a run active and a window press seen.
  if (!TmExeDM || !TmExeDM->PenByPressure || !MainForRunF || !MainForRunF->RunActive() || !WindowPressSeen) return;
  // On brings the eraser back to the last pen. Off remembers the current pen slot and selects the
  // eraser.
  if (on) {
    if (TmExeDM->CurrentTool == ToolButtonCode::Eraser) TmExeDM->SelectTool(LastPen());
  } else if (IsPenSlot(TmExeDM->CurrentTool)) {
    TmExeDM->LastPenSlot = TmExeDM->CurrentTool;
    TmExeDM->SelectTool(ToolButtonCode::Eraser);
  }
  // The pointer is refreshed where it last was, so its cursor shows the new tool.
  MainForRunF->Pointer().RefreshPointerAt(MainForRunF->Pointer().LastPoint().x, MainForRunF->Pointer().LastPoint().y);
}

void TStylusDM::SetPenEnd(std::int32_t end) {
  const bool first = PenEnd == kPenEndUnknown;
  const bool changed = end != PenEnd;
  PenEnd = end;
  // The first report only records the end, so the starting end changes no tool. For example,
  // unknown to tip does nothing, tip to eraser selects the eraser, and eraser to tip restores the
  // last pen unless a pen slot is already chosen.
  if (first || !changed || end == kPenEndUnknown || !TmExeDM) return;
  if (end == kPenEndTip) {
    if (!IsPenSlot(TmExeDM->CurrentTool)) TmExeDM->SelectTool(LastPen());
  } else if (end == kPenEndEraser) {
    TmExeDM->SelectTool(ToolButtonCode::Eraser);
  }
  if (MainForRunF) MainForRunF->Pointer().RefreshPointerAt(MainForRunF->Pointer().LastPoint().x, MainForRunF->Pointer().LastPoint().y);
}

// ---- Two contacts ----

void TStylusDM::StartTwoContact(const TStylusPacket& packet) {
  if (!PenDown || !PinchZoomOn() || packet.Context != ActiveContext) return;
  // The stroke the first contact began is taken back: the two contacts now
  // pinch and turn the board.
  TPenContact* first = ContactOf(PrimaryCursor);
  // The first contact keeps the pen's last position, where its stroke is cancelled.
  if (first) {
    first->X = PenPositionX;
    first->Y = PenPositionY;
  }
  CancelPenPress();
  // The record is looked up again because window code ran in between, and the contacts vector may
  // have changed.
  first = ContactOf(PrimaryCursor);
  if (first) first->Down = true;
  if (TmExeDM) {
    TmExeDM->Moved = true;
    TmExeDM->MovedFar = true;
  }
  // This is set before the downs are sent, so the next packets of both contacts take the gesture
  // path.
  InputSource = kSourceGesture;
  if (first) GestureContact(PrimaryCursor, kPenEventDown, first->X, first->Y);
  GestureContact(packet.Cursor, kPenEventDown, packet.X, packet.Y);
}

void TStylusDM::CancelPenPress() {
  if (MainForRunF) MainForRunF->Pointer().CancelStaleLeftPress();
  PenDown = false;
}

void TStylusDM::EndTwoContact(bool finish) {
  if (MainForRunF) {
    // A gesture cut short settles its part and the view where they are.
    if (finish)
      for (auto& state : MainForRunF->Pointer().PenStates())
        if (state && state->Pressed) RunPointer().EndPenContact(state.get());
    // Both lists are cleared either way. Without finish, pressed states are dropped with no end
    // sent to the run engine.
    MainForRunF->Pointer().PenStates().clear();
    MainForRunF->Pointer().PenContacts().clear();
  }
  InputSource = kSourceUndecided;
}

// ---- Contacts ----

void TStylusDM::TakePosition(const TStylusPacket& packet) {
  PenPositionX = packet.X;
  PenPositionY = packet.Y;
}

void TStylusDM::TakeMousePosition(std::int32_t x, std::int32_t y) {
  PenPositionX = x;
  PenPositionY = y;
}

TPenSample TStylusDM::SampleOf(const TStylusPacket& packet) const {
  // Only the pen source labels samples as pen; touch and gesture samples count as touch.
  const TPenDevice device = InputSource == kSourcePen ? TPenDevice::Pen : TPenDevice::Touch;
  return {packet.X, packet.Y, Pressure, device, 0, static_cast<std::uint32_t>(MillisecondsOfDay())};
}

void TStylusDM::SendDown(const TPenSample& sample) {
  if (MainForRunF) MainForRunF->Pointer().FormMouseDown(TPointerSender::Contact, TMouseButton::Left, MainForRunF->Pointer().SavedShift(), sample);
}

void TStylusDM::SendMove(TPointerSender sender, const TPenSample& sample) {
  if (MainForRunF) MainForRunF->Pointer().FormMouseMove(sender, MainForRunF->Pointer().SavedShift(), sample);
}

void TStylusDM::SendUp(const TPenSample& sample) {
  if (MainForRunF) MainForRunF->Pointer().FormMouseUp(TPointerSender::Contact, TMouseButton::Left, MainForRunF->Pointer().SavedShift(), sample);
}

namespace {

// A contact whose position is not a number is dropped; one far outside the
// window is brought within reach of 32-bit pixel arithmetic.
bool SanePacket(TStylusPacket& packet) {
  if (!std::isfinite(packet.X) || !std::isfinite(packet.Y)) return false;
  packet.X = std::clamp(packet.X, -kFarPointer, kFarPointer);
  packet.Y = std::clamp(packet.Y, -kFarPointer, kFarPointer);
  return true;
}

}  // namespace

void TStylusDM::StylusDown(const TStylusPacket& given) {
  TStylusPacket packet = given;
  if (!SanePacket(packet)) return;
  // Any contact marks delivery, so the window's own mouse events are refused from now on.
  RtsDelivering = true;
  const int tablet = TabletIndex(packet);
  UpdateSourceOnPress(tablet, &packet);
  // Pressure is read after the source update, so a press that switches to the pen already carries
  // pressure.
  Pressure = InputSource == kSourcePen ? ScaledPressure(packet) : -1;
  if (InputSource != kSourceTouch && InputSource != kSourcePen && InputSource != kSourceGesture) return;
  if (packet.Context != ActiveContext) return;
  TPenContact* contact = ContactOf(packet.Cursor);
  // Gesture contacts and secondary fingers are only recorded; they send no pointer event.
  if (InputSource == kSourceGesture || packet.Cursor != PrimaryCursor) {
    if (contact) *contact = TPenContact{packet.Cursor, packet.X, packet.Y, true};
    return;
  }
  PenDown = true;
  // The pen end is set before the down is sent, so the stroke starts with the matching tool.
  SetPenEnd(packet.Inverted ? kPenEndEraser : kPenEndTip);
  TakePosition(packet);
  if (contact) *contact = TPenContact{packet.Cursor, packet.X, packet.Y, true};
  SendDown(SampleOf(packet));
}

void TStylusDM::StylusUp(const TStylusPacket& given) {
  TStylusPacket packet = given;
  if (!SanePacket(packet)) return;
  RtsDelivering = true;
  // A lift neither registers a tablet nor revises the source.
  if (InputSource == kSourcePen) Pressure = ScaledPressure(packet);
  if (InputSource != kSourceTouch && InputSource != kSourcePen && InputSource != kSourceGesture) return;
  if (packet.Context != ActiveContext) return;
  TPenContact* contact = ContactOf(packet.Cursor);
  if (contact) contact->Down = false;
  if (InputSource == kSourceGesture) {
    GestureContact(packet.Cursor, kPenEventUp, packet.X, packet.Y);
    const auto& contacts = MainForRunF ? MainForRunF->Pointer().PenContacts() : std::vector<TPenContact>{};
    // The gesture ends, unfinished, once no contact is down. With no main window the list is
    // empty, so it ends at once.
    if (std::none_of(contacts.begin(), contacts.end(), [](const TPenContact& c) { return c.Down; })) EndTwoContact(false);
    return;
  }
  if (packet.Cursor != PrimaryCursor) return;
  SetPenEnd(packet.Inverted ? kPenEndEraser : kPenEndTip);
  TakePosition(packet);
  SendUp(SampleOf(packet));
  // PenDown is cleared only by the primary contact's lift.
  PenDown = false;
}

void TStylusDM::Packets(const TStylusPacket& given) {
  TStylusPacket packet = given;
  if (!SanePacket(packet)) return;
  RtsDelivering = true;
  const int tablet = TabletIndex(packet);
  // The source is revised here only while a stroke is down; hovering is handled by InAirPackets.
  if (PenDown) UpdateSourceOnPacket(tablet);
  if (InputSource != kSourceTouch && InputSource != kSourcePen && InputSource != kSourceGesture) return;
  SetPenEnd(packet.Inverted ? kPenEndEraser : kPenEndTip);
  TPenContact* contact = ContactOf(packet.Cursor);
  if (contact) {
    contact->X = packet.X;
    contact->Y = packet.Y;
  }
  // Each gesture contact's move goes to the run engine.
  if (InputSource == kSourceGesture) GestureContact(packet.Cursor, kPenEventMove, packet.X, packet.Y);
  if (InputSource == kSourceGesture || packet.Cursor != PrimaryCursor) return;
  Pressure = InputSource == kSourcePen ? ScaledPressure(packet) : -1;
  TakePosition(packet);
  SendMove(TPointerSender::Contact, SampleOf(packet));
}

void TStylusDM::InAirPackets(const TStylusPacket& given) {
  TStylusPacket packet = given;
  if (!SanePacket(packet)) return;
  RtsDelivering = true;
  // Unlike Packets, every hover packet may revise the source.
  UpdateSourceOnPacket(TabletIndex(packet));
  if (InputSource != kSourceTouch && InputSource != kSourcePen && InputSource != kSourceGesture) return;
  if (packet.Context != ActiveContext || packet.Cursor != PrimaryCursor) return;
  Pressure = -1;
  SetPenEnd(packet.Inverted ? kPenEndEraser : kPenEndTip);
  TakePosition(packet);
  // Hover moves use the Stylus sender and no pressure, which keeps them apart from moves made in
  // contact.
  SendMove(TPointerSender::Stylus, SampleOf(packet));
}

// ---- The window's own mouse events ----

bool TStylusDM::NoticeMouseDown(std::int32_t x, std::int32_t y, TMouseButton button) {
  WindowPressSeen = true;
  // A right or middle press disables the tablet sources and is always taken. SettleAfterRelease
  // lets them decide again.
  if (button != TMouseButton::Left) {
    Pressure = -1;
    InputSource = kSourceDisabled;
    return true;
  }
  UpdateSourceOnPress(kMouseEvent, nullptr);
  // While contacts are arriving and a tablet source is active or undecided, the window's own press
  // is refused, so the stroke is not drawn twice.
  if (RtsDelivering && InputSource != kSourceMouse && InputSource != kSourceDisabled) return false;
  TakeMousePosition(x, y);
  Pressure = -1;
  PenDown = true;
  return true;
}

bool TStylusDM::NoticeMouseMove(std::int32_t x, std::int32_t y) {
  UpdateSourceOnPacket(kMouseEvent);
  if (RtsDelivering && InputSource != kSourceMouse && InputSource != kSourceDisabled) return false;
  TakeMousePosition(x, y);
  Pressure = -1;
  return true;
}

bool TStylusDM::NoticeMouseUp(std::int32_t x, std::int32_t y, TMouseButton button) {
  if (button != TMouseButton::Left) {
    Pressure = -1;
    return true;
  }
  UpdateSourceOnPacket(kMouseEvent);
  // Every left release clears PenDown, taken or not.
  PenDown = false;
  if (!RtsDelivering || InputSource == kSourceMouse || InputSource == kSourceDisabled) {
    TakeMousePosition(x, y);
    Pressure = -1;
    return true;
  }
  // A refused release may already bring the source back from disabled here.
  SettleAfterRelease();
  return false;
}

void TStylusDM::SettleAfterRelease() {
  // Only the disabled source is reset, and only with stylus input on and every button up.
  if (InputSource == kSourceDisabled && UseStylus() && MainForRunF && MainForRunF->Pointer().ButtonsDown() == 0)
    InputSource = kSourceUndecided;
}

void TStylusDM::NoticeMouseEnter() {
  PenDown = false;
  // A gesture still running when the pointer comes back in is finished.
  if (UseStylus() && RtsEnabled && InputSource == kSourceGesture) EndTwoContact(true);
}

void TStylusDM::NoticeMouseLeave() {
  // Leaving resets the position to the origin.
  PenPositionX = PenPositionY = 0;
  PenDown = false;
}
