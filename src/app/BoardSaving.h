#pragma once

#include <cstdint>
#include <string>

#include "app/MainFeature.h"

class TObj;

// Saving the board: over its own file, under a name the teacher gives or the
// day gives, as a copy kept by the day, save-as in each of its kinds, and
// whether anything changed since the last save.
class TBoardSaving : private TMainFeature {
 public:
  // Registers the save command (8).
  explicit TBoardSaving(TMainForRunF& main);

  // Saves the board under the document's path; the path written, or empty.
  std::string SaveOverwrite();
  // SaveOverwrite, naming an unnamed board by the day first; a board whose
  // file's form cannot be written here is kept as a dated copy, and the
  // teacher is told where. False (and the name as it was) when nothing was
  // saved.
  bool SaveNamed();
  // The board saved under the folder and name of the day, its own name
  // unchanged; the path written, or empty.
  std::string KeepDatedCopy();
  // The board is about to go without a question (the session ends, another
  // board replaces it): edits are saved as the configuration's AutoSaveMode
  // says, or kept as a dated copy where it would ask. When that fails (a
  // full disk) the copy goes to the temporary or the runtime folder, and the
  // message of the failure names where.
  void KeepEditedBoard();
  // A board from another board is about to take the shown board's place,
  // whatever the exit settings say: an edited board, or one that came from
  // another board itself and may be the only copy of its lesson, is kept as
  // a dated copy first, named by a line in the message window. False when it
  // could not be kept (the save said why): the received board must not
  // replace it then.
  bool KeepBoardBeforePeerReplace();
  // The shown board came from another board and has not been saved here
  // since.
  bool BoardFromPeer() const { return FromPeer; }
  void SetBoardFromPeer() { FromPeer = true; }
  // Save-as of the part (the board root or one part) in the kind: 1 board
  // file (a part as a board of its own), 2 image, 3 self-running program, 7
  // movie, 10 a separate board. The path written, or empty (cancelled or
  // failed).
  std::string SaveAs(int kind, TObj* part);
  // The self-running program at path (".exe" forced); an update board left
  // beside it is offered for deletion first. 0 when written.
  int SaveAsRunTimeExe(const std::string& path);
  // The save dialog's default extension for its filter entry.
  static std::string SaveDialogTypeChange(const std::string& filter, int filterIndex);
  // The board as a JPEG board at path; the path, or empty when it failed.
  std::string WriteJpegBoard(const std::string& path);
  // The picture export dialog for the part, proposing path; true when it
  // wrote the pictures.
  bool ExportPictures(const std::string& path, TObj* part);
  // A folder setting as a path: empty means the desktop, a leading "." the
  // data folder.
  std::string ResolveFolderSetting(const std::string& text) const;
  // A folder setting the program writes in. A board from another board
  // brought its settings with it, and the sender never chooses where this
  // computer writes: its boards go to the fallback until saved here.
  std::string WriteFolderSetting(const std::string& text, const std::string& fallback) const;

  // The user changed the board (its parts, pages, drawings or settings)
  // since it was opened or last saved: only then does closing save or ask.
  // Turning pages, zooming and moving the window change nothing.
  bool BoardChangedSinceSave() const;
  // The board as it is now counts as saved.
  void MarkBoardSaved();

 private:
  // The name dialog of a board without a usable name: the root's name and
  // the time in the data folder. Empty when cancelled.
  std::string AskSaveName();
  // The exit command and the end of the session give an unnamed board a
  // name in a folder of the day under the folder (the save folder as a
  // rule); a name already taken gets a number (" (2)") before its extension.
  bool MakeDatedName(const std::string& folder, std::string& path);
  std::string KeepDatedCopyIn(const std::string& folder);
  // The save folder's disk is full or gone, and nobody may be there to do
  // anything about it: the board goes to the program's temporary folder or
  // the session's runtime folder, and the teacher is told where.
  void KeepSpareCopy();
  std::string SaveFolder() const;
  // The export dialog on its image panel or its movie panel; true when it
  // wrote its files.
  bool ShowExportDialog(const std::string& path, TObj* part, bool moviePanel);

  // The change hub's count of the user's edits when the board was opened or
  // last saved.
  std::uint64_t EditsAtLastSave = 0;
  bool FromPeer = false;
};
