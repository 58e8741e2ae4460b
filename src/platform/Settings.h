#pragma once

#include <string>

// The program's own settings, kept per user as named text values in
// $XDG_CONFIG_HOME/tarmola/settings.ini (~/.config when the variable is unset
// or not absolute). One "name=value" line each; backslash escapes keep line
// breaks and other control characters inside a value. A damaged file loses
// only its unreadable lines; a write goes to a temp file beside it first.

// Names are letters, digits, '_', '.' and '-'.
bool IsSettingName(const std::string& name);
std::string SettingsFilePath();
// The value stored under the name; empty when it, or the file, is missing.
std::string ReadSetting(const std::string& name);
// Stores the value; false when the name is no setting name or the file
// could not be written (the old file is then unchanged).
bool WriteSetting(const std::string& name, const std::string& value);
