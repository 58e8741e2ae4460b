#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BoardConfig;

// The settings dialog's controls, as data: each shows one setting of the
// engine's configuration through a conversion and writes it back through
// the inverse one. The view makes a widget of each. A memo is read-only:
// its own edit button changes it.
enum class TControlKind : std::uint8_t { Check, Choice, Text, Number, Memo };

// The tabs, in order.
enum class TSettingsTab : std::uint8_t { Basic, Options, Folders, Files, Mail, Sharing };

struct TSettingValue {
  bool Checked = false;
  int Index = 0;
  std::string Text;
  bool operator==(const TSettingValue&) const = default;
};

struct TSettingControl {
  const char* Name;
  TSettingsTab Tab;
  TControlKind Kind;
  const char* Caption;
  std::vector<std::string> Items;  // a choice's items
  int MaxLength = 0;               // a text's, 0 none
  // The setting as the control shows it, and the control written back into
  // a configuration; Store leaves a value the control cannot hold unchanged.
  TSettingValue (*Show)(const BoardConfig& config);
  void (*Store)(BoardConfig& config, const TSettingValue& value);
};

// Every control of the dialog but the size and monitor boxes, the wheel
// boxes and the window-mode and background boxes, which the dialog
// handles itself.
const std::vector<TSettingControl>& SettingControls();
const char* SettingsTabCaption(TSettingsTab tab);
