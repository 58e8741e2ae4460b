/*
 * Translates Qt key events into the board's virtual-key codes, and Qt modifier and button flags
 * into its shift state bits. VirtualKeyFromQt checks the scan-code table first, so Japanese
 * punctuation keys map by position whatever Qt key they report. Letters, digits and function keys
 * then map by offset, the named keys by table, and any other key gives 0.
 */
#include "app/qt/KeyCodes.h"

#include <Qt>

#include <array>
#include <utility>

#include "app/PointerInput.h"

namespace {

// X11 key codes of the punctuation keys of a Japanese keyboard and their
// virtual keys.
constexpr std::array<std::pair<std::uint32_t, int>, 12> kJapanesePunctuation{{
    {20, 0xBD},   // - =
    {21, 0xDE},   // ^ ~
    {34, 0xC0},   // @ `
    {35, 0xDB},   // [ {
    {47, 0xBB},   // ; +
    {48, 0xBA},   // : *
    {51, 0xDD},   // ] }
    {59, 0xBC},   // , <
    {60, 0xBE},   // . >
    {61, 0xBF},   // / ?
    {97, 0xE2},   // \ _ (ro)
    {132, 0xDC},  // yen |
}};

// Tab and Backtab both give kVkTab, Return and Enter both kVkReturn; punctuation codes repeat here
// for keys whose scan code is not in the table above.
constexpr std::array<std::pair<int, int>, 39> kNamedKeys{{
    {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, kVkTab},         {Qt::Key_Backtab, kVkTab},
    {Qt::Key_Return, kVkReturn}, {Qt::Key_Enter, kVkReturn},  {Qt::Key_Shift, 0x10},
    {Qt::Key_Control, 0x11},   {Qt::Key_Alt, 0x12},           {Qt::Key_Pause, kVkPause},
    {Qt::Key_CapsLock, 0x14},  {Qt::Key_Escape, 0x1B},        {Qt::Key_Space, 0x20},
    {Qt::Key_PageUp, kVkPageUp}, {Qt::Key_PageDown, kVkPageDown}, {Qt::Key_End, 0x23},
    {Qt::Key_Home, 0x24},      {Qt::Key_Left, kVkLeft},       {Qt::Key_Up, kVkUp},
    {Qt::Key_Right, kVkRight}, {Qt::Key_Down, kVkDown},       {Qt::Key_Print, 0x2C},
    {Qt::Key_Insert, 0x2D},    {Qt::Key_Delete, 0x2E},        {Qt::Key_Menu, 0x5D},
    {Qt::Key_NumLock, 0x90},   {Qt::Key_ScrollLock, 0x91},    {Qt::Key_Minus, 0xBD},
    {Qt::Key_Comma, 0xBC},     {Qt::Key_Period, 0xBE},        {Qt::Key_Slash, 0xBF},
    {Qt::Key_Semicolon, 0xBB}, {Qt::Key_Colon, 0xBA},         {Qt::Key_At, 0xC0},
    {Qt::Key_BracketLeft, 0xDB}, {Qt::Key_BracketRight, 0xDD}, {Qt::Key_AsciiCircum, 0xDE},
    {Qt::Key_yen, 0xDC},       {Qt::Key_Backslash, 0xE2},     {Qt::Key_Muhenkan, 0x1D},
}};

}  // namespace

int VirtualKeyFromQt(int qtKey, std::uint32_t nativeScanCode) {
  // Scan code 20 gives 0xBD whether Qt reports the minus or the equals sign.
  for (const auto& [code, vk] : kJapanesePunctuation)
    if (code == nativeScanCode) return vk;
  // Letters map to uppercase ASCII with or without Shift: Qt::Key_C gives 'A' + 2, that is 'C'.
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + (qtKey - Qt::Key_0);
  // Function keys count up from kVkF1: Qt::Key_F5 gives kVkF1 + 4.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return kVkF1 + (qtKey - Qt::Key_F1);
  for (const auto& [key, vk] : kNamedKeys)
    if (key == qtKey) return vk;
  // 0 tells the caller the board does not know the key.
  return 0;
}

std::uint16_t ShiftStateFromQt(int modifiers, int buttons) {
  // Each flag sets its own bit: Shift held with the left button gives kShiftKey | kLeftButtonHeld.
  std::uint16_t shift = 0;
  if (modifiers & Qt::ShiftModifier) shift |= kShiftKey;
  if (modifiers & Qt::AltModifier) shift |= kAltKey;
  if (modifiers & Qt::ControlModifier) shift |= kCtrlKey;
  if (buttons & Qt::LeftButton) shift |= kLeftButtonHeld;
  if (buttons & Qt::RightButton) shift |= kRightButtonHeld;
  if (buttons & Qt::MiddleButton) shift |= kMiddleButtonHeld;
  return shift;
}
