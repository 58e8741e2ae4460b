#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The user's documents folder: XDG_DOCUMENTS_DIR from user-dirs.dirs under
// $XDG_CONFIG_HOME (or ~/.config), else ~/Documents. No trailing separator.
std::string UserDocumentsFolder();
// The user's desktop folder: XDG_DESKTOP_DIR the same way, else ~/Desktop.
std::string UserDesktopFolder();

// The most of user-dirs.dirs that is read: the file is a dozen short lines,
// and one that never ends (a link to a device) must not fill the memory.
inline constexpr std::size_t kMaxUserDirsBytes = 65536;

// The folder that a line key="$HOME/..." or key="/..." of user-dirs.dirs
// text names, $HOME standing for home; empty when no line names one, or
// when the named path is not absolute or holds a control character (a path
// with a zero byte would be cut short where the system is handed it).
std::string FolderFromUserDirs(std::string_view text, std::string_view key, const std::string& home);
