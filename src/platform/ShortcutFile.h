#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Shortcut files. What the program writes are freedesktop desktop entries
// (".desktop" files, launchers of a program or links to a file); what it
// reads besides those are the Windows shell links (".lnk") that arrive with
// boards from other machines, whose paths are returned as stored there.
struct TShortcutFile {
  std::string Path;         // target file, folder or program
  std::string Arguments;    // command-line arguments
  std::string Description;  // the shortcut's comment
  std::int32_t IconIndex = 0;
  std::string IconFile;
  std::string WorkFolder;
  std::int32_t ShowCommand = 0;
  std::string DesktopFolder;    // filled by GetDesktopFolderPath
  std::string DocumentsFolder;  // filled by GetDocumentsFolderPath

  // Empties what a shortcut file sets, before one is read; the two folders
  // stay as they were found.
  void ClearLink();
};

// Writes the shortcut as a desktop entry at fileName: a launcher when Path is
// a program or arguments are given, else a link to Path. With update, the
// entries of an existing file that are not set here (names in other
// languages, categories, ...) are kept. True when the file was saved.
bool CreateShortcutFile(const TShortcutFile& record, const std::string& fileName, bool update);

// Fills the shortcut fields from a desktop entry or a shell link. A file that
// is neither (or missing) leaves them empty and still answers true: callers
// test Path.
bool ReadShortcutFile(TShortcutFile& record, const std::string& fileName);

// The fields of the desktop entry group of a desktop file's text; false when
// it has none. Any text is read: ReadShortcutFile tries every file that is
// not a shell link as one.
bool ParseDesktopEntry(const std::string& text, TShortcutFile& record);

// The fields of a shell link held in memory; false, with the fields empty,
// when the bytes are not one.
bool ParseShellLink(const std::uint8_t* bytes, std::size_t size, TShortcutFile& record);

// The target of an internet shortcut's (".url") text: after the first
// "URL=", else "url=", else "=", up to the first control character, without
// blanks at its ends; empty without "=".
std::string ReadInternetShortcutTarget(const std::string& text);

const std::string& GetDesktopFolderPath(TShortcutFile& record);
// A launcher for record, named name, on the user's desktop, whose folder is
// made first where the session never had one; false when it cannot be
// written.
bool CreateDesktopShortcut(TShortcutFile& record, const std::string& name);
const std::string& GetDocumentsFolderPath(TShortcutFile& record);
