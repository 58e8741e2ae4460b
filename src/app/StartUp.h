#pragma once

#include <cstdint>
#include <string>

#include "app/MainFeature.h"

// The start-up sequence: the window's state once the global modules exist,
// the start timer's ticks that open the board named on the command line (or
// the last saved one, or a new one), the board header's switches, the
// board's password and the window's first place.
class TStartUp : private TMainFeature {
 public:
  using TMainFeature::TMainFeature;

  // Once the global modules exist: the state the window starts with, the
  // temporary folder and the start timer.
  void FormCreate();
  // The start timer's tick: on the third tick after the engine exists, opens
  // the board named on the command line (or the last saved one, or a new
  // one), applies its settings, places and scales the window and attaches
  // the engine.
  void StartTimerTimer();
  // The start timer runs (a board opens at its third tick).
  bool StartTimerEnabled() const { return TimerOn; }
  void SetStartTimerEnabled(bool on) { TimerOn = on; }
  std::uint8_t StartTicks() const { return Ticks; }
  // The process should end (a refused start); read by the window.
  bool QuitRequested() const { return Quit; }
  // The "*****" argument asked for a new board of its own size and name.
  bool FiveStarStart() const { return FiveStars; }
  // The board asks for its password until it was given.
  bool PasswordRequired() const { return PasswordOn; }
  // A board that asks for its password: true once it was given (or need not
  // be: the "/P" switch's text, or a password remembered on this computer);
  // false when the user cancelled (the program then ends).
  bool AskBoardPassword();
  // The password a board's header keeps (CP932 in the file, UTF-8 here).
  std::string BoardPassword() const;
  // Asks the desktop's colour depth question when the screen shows fewer
  // than 24 bits; false when the user chose to fix the display (the
  // program then ends).
  bool CheckColourDepth(int depth);

  // The board's configuration reaches the window: statement errors shown
  // or not, paging by the Space key, the hint level.
  void TakeBoardSwitches(bool hideRunErrors, bool showCalcErrors, bool noSpaceKeyPaging, int hintLevel);
  bool HideRunErrorsCopy() const { return HideRunErrors; }
  bool NoSpaceKeyPagingCopy() const { return NoSpaceKeyPaging; }

 private:
  // Copies the board container header's flag words into the window's
  // features.
  void ApplyBoardHeaderFlags();
  // Places and sizes the window for the board that starts.
  void PlaceStartWindow();
  // The start ends here: the window closes and the program with it.
  void RefuseStart();

  bool TimerArmed = false;
  bool TimerOn = false;
  std::uint8_t Ticks = 0;
  std::int32_t BoardFlags = 0;
  bool PasswordOn = false;
  bool FiveStars = false;
  bool Quit = false;
  bool HideRunErrors = false;
  // Named for the header bit it mirrors, which is set when errors show.
  bool HideCalcErrors = false;
  bool NoSpaceKeyPaging = false;
};
