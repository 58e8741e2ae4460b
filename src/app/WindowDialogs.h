#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "app/MainFeature.h"

struct TFileDialogAnswer;
struct TFileDialogRequest;

// The window's common dialogs and the small items of its menus: file
// dialogs while the window knows one is open, folders made for the editing
// program, the version box and the colour dialog's palette.
class TWindowDialogs : private TMainFeature {
 public:
  explicit TWindowDialogs(TMainForRunF& main);

  // Makes the folder (asking first unless quiet) for an editable board of
  // the program itself; true only when it was made now.
  bool EnsureFolder(const std::string& path, bool quiet);
  // Runs a common dialog (its Execute) while the window knows that a file
  // dialog is open; true when the user confirmed.
  bool ExecuteDialog(const std::function<bool()>& execute);
  // A file dialog through ExecuteDialog, with the hourglass shown while it
  // runs when busy; the answer is not accepted when it was cancelled.
  TFileDialogAnswer AskFileDialog(const TFileDialogRequest& request, bool busy);
  // A common file dialog is open: the board window stays behind it.
  bool FileDialogOpen() const { return DialogOpen; }
  // The program's name and version in an information box.
  void VersionMItemClick();
  void SaveAVIFileMItemClick();
  // The 256 colours of the index palette, for the colour dialog.
  std::array<std::uint32_t, 256>& ColourSamples() { return Palette; }

 private:
  bool DialogOpen = false;
  std::array<std::uint32_t, 256> Palette{};
};
