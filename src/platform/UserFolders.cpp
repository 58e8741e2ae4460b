/*
 * Finds the user's documents and desktop folders. UserFolder reads at most kMaxUserDirsBytes of
 * user-dirs.dirs from the config folder and lets FolderFromUserDirs pick the key's value out of
 * it. It falls back to a folder under $HOME and trims trailing slashes.
 */
#include "platform/UserFolders.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string ReadUserDirs(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::string text(kMaxUserDirsBytes, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A missing or unreadable file reads nothing, so the text is empty and the fallback is used.
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

std::string UserFolder(const std::string& key, const std::string& fallback) {
  const std::string home = Env("HOME");
  std::string config = Env("XDG_CONFIG_HOME");
  if (config.empty()) config = home + "/.config";
  std::string folder = FolderFromUserDirs(ReadUserDirs(config + "/user-dirs.dirs"), key, home);
  if (folder.empty()) folder = home + "/" + fallback;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace

std::string FolderFromUserDirs(std::string_view text, std::string_view key, const std::string& home) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // The key must begin the line and be followed directly by =", so a line with leading blanks or
    // spaces around = does not match.
    if (line.size() < key.size() + 2 || line.substr(0, key.size()) != key || line.substr(key.size(), 2) != "=\"")
      continue;
    const std::string_view quoted = line.substr(key.size() + 2);
    const std::size_t close = quoted.find('"');
    // The first line carrying the key decides; later lines with the same key are not tried.
    if (close == std::string_view::npos) return "";
    std::string value(quoted.substr(0, close));
    // With home "/home/a", "$HOME/Docs" becomes "/home/a/Docs".
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    const bool control = std::any_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    if (value.empty() || value[0] != '/' || control) return "";
    return value;
  }
  return "";
}

std::string UserDocumentsFolder() { return UserFolder("XDG_DOCUMENTS_DIR", "Documents"); }

std::string UserDesktopFolder() { return UserFolder("XDG_DESKTOP_DIR", "Desktop"); }
