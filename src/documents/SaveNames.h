#pragma once

#include <ctime>
#include <string>

// The names a save proposes and forces, and the save dialog's default
// extension as its file type follows the user's choice.

// The board's root name as a plain file name (PlainFileName) followed by
// " mmdd_hhmmss" of the local time, with no extension.
std::string DefaultSaveName(const std::string& rootName, const std::tm& when);

// The default extension of the filter entry index (from 1) of a dialog
// filter "description|patterns|description|patterns…": the first pattern's
// extension from its ".", up to the next ";", "|" or blank; empty when the
// entry names none.
std::string FilterDefaultExtension(const std::string& filter, int filterIndex);

// The path with its extension (the text from the last "." of its file name)
// replaced by ext, or ext appended when it has none.
std::string ChangeExtension(const std::string& path, const std::string& ext);

// The extension of the path's file name in ASCII lower case, with its dot;
// empty when it has none.
std::string LowerExtensionOf(const std::string& path);

// The board a self-running program keeps its edits in, beside it:
// "<path without extension>_update.jpeg".
std::string UpdateBoardPath(const std::string& programPath);
