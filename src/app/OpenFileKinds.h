#pragma once

#include <memory>
#include <string>
#include <vector>

class TImg;
class TObj;

// The detached parts a file becomes, one maker a kind (OpenFileByTypeKinds.cpp).
// Each answers none when the file gives no such part; failed is set where the
// user has been told and nothing else may be tried.

// The busy cursor's mouse capture let go while a question is asked during
// an open, so that the question's buttons take clicks; back afterwards.
class TBusyPause {
 public:
  TBusyPause();
  ~TBusyPause();
  TBusyPause(const TBusyPause&) = delete;
  TBusyPause& operator=(const TBusyPause&) = delete;
};

// A presentation of the kinds shown as a page background.
bool IsPowerPointFile(const std::string& path);
// The file name with its extension, without folder.
std::string FileNameOf(const std::string& path);
// The text as one command-line argument between double quotes.
std::string QuotedArgument(const std::string& text);
// The file name without folder and extension.
std::string PartNameOf(const std::string& path);
// Whether the lower-case extension is one of the picture kinds read page by page.
bool IsPageImageKey(const std::string& key);
// One picture by the kind key; false when it cannot be read. incomplete:
// the file ended or broke off before the picture did, and what was read is
// all there is of it.
bool ReadPictureFile(TImg& image, const std::string& path, const std::string& key, bool& incomplete);
// The message of a picture read only in part, and then what is done with
// what was read.
std::string IncompletePictureMessage(const std::string& path, const std::string& then);
// The message of a picture that cannot be read.
std::string PictureErrorMessage(const std::string& path, const std::string& key);
// An image part with one page a file of list (read by the first file's key),
// later pictures centred on the first one's size.
std::unique_ptr<TObj> MakeImagePages(const std::vector<std::string>& list, const std::string& name,
                                     const std::string& key, bool& failed);
// An image part from an icon, or from a bitmap under the icon's extension.
std::unique_ptr<TObj> MakeIconPart(const std::string& path, const std::string& name, bool& failed);
// A table part filled from a CSV file: 100 units a column, 31.25 a row.
std::unique_ptr<TObj> MakeTablePart(const std::string& path, const std::string& name);
// An illustration part holding the metafile at its own size.
std::unique_ptr<TObj> MakeMetafilePart(const std::string& path, const std::string& name);
// An image part of the GIF's frames.
std::unique_ptr<TObj> MakeGifPart(const std::string& path, const std::string& name);
// A text part from a text or RTF file, in the form of the model text part.
std::unique_ptr<TObj> MakeTextFilePart(const std::string& path, const std::string& name, TObj* model);
// An executable part that opens the file (label: under its picture; empty
// gives the file's name), compiled.
std::unique_ptr<TObj> MakeLauncherPart(const std::string& path, const std::string& name, const std::string& label);
// A board from the file, asking for its password unless the remember file
// beside it holds this computer's code; none when it is no board or the
// password was not given.
std::unique_ptr<TObj> OpenBoardChecked(const std::string& path, bool checkPassword, bool& failed);
// The part just inserted for a file, replaced by a launcher of the file at
// its place showing its picture with the shortcut mark and the label below;
// flags make the picture's background see-through (kBackgroundColorToAlpha,
// kBackgroundClearOutside). Answers the launcher.
TObj* MakeShortcutLauncher(TObj* placed, const std::string& path, const std::string& label, int flags);
