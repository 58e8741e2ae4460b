#pragma once

#include <cstdint>

#include "app/MainFeature.h"

// Keys and wheel of the main window. Keys go, in a fixed order, to the
// window's own keys, the board engine and the parts; a key set to 0 is
// consumed and goes no further. Dialogs forward their keys here with a source
// of their own, which keeps them away from the parts.
class TKeyRouting : private TMainFeature {
 public:
  using TMainFeature::TMainFeature;

  // Virtual-key codes; a key set to 0 was consumed.
  void FormKeyDown(int& key, std::uint16_t shift);
  void FormKeyUp(int& key, std::uint16_t shift);
  void FormKeyPress(char32_t& key);
  // Keys forwarded by dialogs and tool windows (source 4 with the flag, else
  // 3); they never reach the parts.
  void ForwardDialogKeyDown(int& key, bool flag, std::uint16_t shift);
  void ForwardDialogKeyPress(char32_t& key, bool flag);
  // One wheel notch at a client point; answers whether it was handled.
  bool FormMouseWheelDown(std::uint16_t shift, std::int32_t x, std::int32_t y);
  bool FormMouseWheelUp(std::uint16_t shift, std::int32_t x, std::int32_t y);

  // A key from a source: 0 the main window itself, 3 and 4 a dialog.
  void HandleKeyDown(int& key, std::uint16_t shift, int source);
  void HandleKeyUp(int& key, std::uint16_t shift, int source);
  char32_t HandleKeyPress(char32_t key, int source);

 private:
  // One wheel notch: while the board is edited it zooms (or turns pages, as
  // the wheel mode says) and the pointer's hover follows the view; the
  // file-list board turns its pages.
  bool WheelNotch(bool in, std::int32_t x, std::int32_t y);
  bool Editing() const;
  bool InputTaken() const;

};
