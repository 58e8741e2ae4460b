#pragma once

#include <cstdint>
#include <vector>

#include "app/PointerInput.h"
#include "board/PenSample.h"

// One report of a pen or touch contact, as the window layer reads it from the
// desktop's tablet and touch events.
struct TStylusPacket {
  // The device (a tablet or a touch screen) and the contact on it (a pen, or
  // one finger).
  std::int64_t Context = 0;
  std::int64_t Cursor = 0;
  // Client pixels, with their fractions.
  double X = 0;
  double Y = 0;
  // Pressure as the device reports it, and the top of its range; a range of
  // 0 or less means the contact reports no pressure.
  double Pressure = 0;
  double MaxPressure = 0;
  // The pen is held with its eraser end down.
  bool Inverted = false;
};

// Where pointer input comes from (InputSource).
enum : std::int8_t {
  kSourceUndecided = 0,
  kSourceTouch = 2,     // contacts without pressure (fingers)
  kSourcePen = 3,       // a pen with pressure
  kSourceMouse = 4,     // the mouse, tablet input off
  kSourceGesture = 5,   // two contacts: pinch and turn
  kSourceDisabled = 6,  // tablet input switched off, or a right or middle press
};

// Pen ends (PenEnd).
enum : std::int32_t { kPenEndUnknown = -1, kPenEndTip = 0, kPenEndEraser = 2 };

// The tablet module: turns pen and touch contacts into the main window's
// pointer events, adding pressure, sub-pixel position, the eraser end and
// several contacts. One instance for the whole process (`StylusDM`, null while
// none exists); the main window makes it on its first paint.
class TStylusDM {
 public:
  TStylusDM();
  ~TStylusDM();
  TStylusDM(const TStylusDM&) = delete;
  TStylusDM& operator=(const TStylusDM&) = delete;

  // Tablet and touch input on or off (off whenever the configuration turns
  // stylus input off).
  void EnableRealTimeStylus(bool on);

  // Contacts.
  void StylusDown(const TStylusPacket& packet);
  void StylusUp(const TStylusPacket& packet);
  void Packets(const TStylusPacket& packet);
  // A pen hovering over the board.
  void InAirPackets(const TStylusPacket& packet);
  // The pen left the tablet's range or the last finger was lifted: the
  // window's own mouse events count again.
  void StylusOutOfRange() { RtsDelivering = false; }

  // The main window's own mouse events, before it routes them; true when the
  // module takes the event as its own: the window then routes it once, as
  // the module's.
  bool NoticeMouseDown(std::int32_t x, std::int32_t y, TMouseButton button);
  bool NoticeMouseMove(std::int32_t x, std::int32_t y);
  bool NoticeMouseUp(std::int32_t x, std::int32_t y, TMouseButton button);
  // After the window routed a release the module took: pen and touch input
  // come back once every button is up again.
  void SettleAfterRelease();
  void NoticeMouseEnter();
  void NoticeMouseLeave();

  // Start-up: the source is decided again.
  void ResetInputSource();
  void SetPressureSwitch(bool on);
  void SetPenEnd(std::int32_t end);
  // Ends a two-contact gesture; finish lets the gesture settle instead of
  // releasing its contacts.
  void EndTwoContact(bool finish);

  bool RtsEnabled = false;
  // Contacts are arriving: the window's own mouse events are not passed on.
  bool RtsDelivering = true;
  std::int8_t PressureSwitchState = 0;
  std::int32_t PenEnd = kPenEndUnknown;
  // 0 to 4096 for the last contact with pressure; -1 none.
  std::int32_t Pressure = -1;
  double PenPositionX = 0;
  double PenPositionY = 0;
  // The module has seen a press of the window's own.
  bool WindowPressSeen = false;

  std::int8_t InputSource = kSourceUndecided;
  std::int64_t ActiveContext = 0;
  std::int64_t PrimaryCursor = 0;
  bool PenDown = false;

 private:
  // What kind of event updates the source: a contact with pressure (a tablet
  // index, 0 or more), one without (-1) or the window's mouse (-2).
  static constexpr int kContactWithoutPressure = -1;
  static constexpr int kMouseEvent = -2;
  // Index of the packet's device among the known tablets, or -1 when it
  // reports no pressure.
  int TabletIndex(const TStylusPacket& packet);
  void UpdateSourceOnPress(int tablet, const TStylusPacket* packet);
  void UpdateSourceOnPacket(int tablet);
  void StartTwoContact(const TStylusPacket& packet);
  void CancelPenPress();
  // Position of a contact or of the mouse for the next event, and the
  // sample a contact makes.
  void TakePosition(const TStylusPacket& packet);
  void TakeMousePosition(std::int32_t x, std::int32_t y);
  TPenSample SampleOf(const TStylusPacket& packet) const;
  std::int32_t ScaledPressure(const TStylusPacket& packet) const;
  // Hands a contact's event to the window.
  void SendDown(const TPenSample& sample);
  void SendMove(TPointerSender sender, const TPenSample& sample);
  void SendUp(const TPenSample& sample);

  // The devices seen, at most 32.
  std::vector<std::int64_t> Tablets;
};

extern TStylusDM* StylusDM;
