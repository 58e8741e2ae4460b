/*
 * Turns the program's command line into the document and settings paths handed to the main window,
 * and later applies the page switches from the same line to a loaded board. ParseCommandLine walks
 * the line word by word. Each word yields at most one candidate text, which is resolved against
 * the start-up folder. A candidate that exists becomes the document, and a .tms text becomes the
 * settings path instead. The line is kept in Line so that ApplyPageSwitches can scan it again once
 * a board exists. JoinArguments builds such a line from argv.
 */
#include <strings.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/ProgramArguments.h"

#include "app/FamilyMessages.h"
#include "app/MainForRun.h"
#include "app/MainWindowView.h"
#include "board/TmExeDM.h"
#include "documents/PageSwitches.h"
#include "model/ChangeHub.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "script/RunControl.h"
#include "script/Values.h"

namespace {

// One text read from the line, with the index of the quote or blank that ends it. When this text
// is chosen, the scan resumes one past that index.
struct TCandidate {
  std::string Text;
  std::size_t Resume = 0;
};

// Gives the extension with its dot, with ASCII letters lowered, so ".TMS" and ".tms" compare
// equal. It is empty when the path has none.
std::string LowerExtension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

// Relative texts are taken from the folder the program was started in, as a
// shell hands them over.
std::string MakeAbsolute(const std::string& text, const std::string& base) {
  // Empty texts and texts starting with '/' are kept as they are. For other texts, a '/' goes
  // between base and text only when base lacks one: base "/home/u" and "a.tm" give "/home/u/a.tm".
  if (text.empty() || text[0] == '/') return text;
  std::string folder = base;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + text;
}

// Errors land in ec, so an unreadable path counts as absent rather than throwing.
bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

// Only a regular file counts, so a folder named by the text so far does not end an unquoted word.
bool IsExistingFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// Returns empty when the current folder cannot be read; MakeAbsolute then leaves relative texts
// unchanged.
std::string CurrentFolder() {
  std::error_code ec;
  std::string folder = std::filesystem::current_path(ec).string();
  return ec ? std::string() : folder;
}

// A "/" begins a switch ("/W 2", "/EditLink*...", "/*1") unless the word is
// an absolute path, which names a folder before its next blank.
bool IsSwitch(const std::string& w, std::size_t i) {
  // Requires i < w.size(). Examples: "/W 2" has a blank and no further slash, so it is a switch.
  // "/EditLink*x" has neither, so it is a switch. "/home/u/a b" has a slash at 5 before its blank
  // at 8, so it is a path.
  if (w[i] != '/') return false;
  const std::size_t blank = w.find(' ', i);
  const std::size_t slash = w.find('/', i + 1);
  return slash == std::string::npos || (blank != std::string::npos && blank < slash);
}

// Pages a page list may make.
constexpr std::size_t kMaxListedPages = 1000;

// This is the existence test given to ScanPageSwitches; errors count as not existing.
bool NamesExistingPath(const std::string& word) {
  std::error_code error;
  return std::filesystem::exists(word, error);
}

// Keeps one word from adding the same text twice as a candidate.
bool Listed(const std::vector<TCandidate>& list, const std::string& text) {
  for (const TCandidate& c : list)
    if (c.Text == text) return true;
  return false;
}

}  // namespace

void TProgramArguments::ParseCommandLine(const std::string& commandLine) {
  // w aliases the stored copy, so the offsets used here are the ones ApplyPageSwitches and
  // CommandLine see later.
  Line = commandLine;
  const std::string& w = Line;
  // A settings path the main window already has is kept; a .tms text on the line only fills an
  // empty one.
  std::string settings = Main.SettingsPath();
  const std::string base = CurrentFolder();
  std::string document;
  std::string star;
  // The first text named that exists nowhere: the start-up says so instead of
  // quietly opening another board.
  std::string missing;
  bool documentFound = false;
  bool listBoard = false;
  std::vector<TCandidate> candidates;
  std::size_t i = 0;
  while (i < w.size()) {
    // Candidates belong to one word only.
    candidates.clear();
    if (w[i] == ' ') {
      ++i;
      continue;
    }
    std::size_t tokenEnd = i;
    // A quoted text ends at its closing quote, or at the line's end when there is none.
    if (w[i] == '"') {
      std::size_t close = w.find('"', i + 1);
      if (close == std::string::npos) close = w.size();
      candidates.push_back({std::string(TrimText(w.substr(i + 1, close - i - 1))), close});
      tokenEnd = close;
    } else if (w[i] == '*') {
      std::size_t blank = w.find(' ', i);
      if (blank == std::string::npos) blank = w.size();
      candidates.push_back({std::string(TrimText(w.substr(i, blank - i))), blank});
      tokenEnd = blank;
    } else if (w[i] == '?' && (i + 1 == w.size() || w[i + 1] == ' ')) {
      // "?" on its own asks for the file-list board.
      listBoard = true;
      // Skips the "?" and the blank after it. At the line's end this moves i past w.size(), which
      // ends the loop.
      i += 2;
      continue;
    } else if (IsSwitch(w, i)) {
      // Only the switch word itself is skipped here; its values are read later from Line by
      // ApplyPageSwitches.
      std::size_t blank = w.find(' ', i);
      i = blank == std::string::npos ? w.size() : blank + 1;
      continue;
    } else {
      // An unquoted text runs on over blanks until the text so far names an
      // existing file, so that a path with blanks needs no quotes.
      std::size_t j = i;
      // Example: for "my file.tm x" where "my file.tm" exists, the blank at 2 gives "my", which is
      // not a file. The blank at 10 gives "my file.tm", which becomes the candidate with Resume
      // 10.
      for (; j < w.size(); ++j) {
        if (w[j] == '"') break;
        if (w[j] == ' ') {
          const std::string text(TrimText(w.substr(i, j - i)));
          if (!text.empty() && IsExistingFile(MakeAbsolute(text, base))) {
            if (!Listed(candidates, text)) candidates.push_back({text, j});
            break;
          }
        }
      }
      tokenEnd = j;
      // Reaching the end or a quote without an existing prefix makes the whole text so far one
      // candidate, which may name nothing.
      if (j >= w.size() || w[j] == '"') {
        const std::string text(TrimText(w.substr(i, j - i)));
        if (!text.empty() && !Listed(candidates, text)) candidates.push_back({text, j});
      }
    }

    const TCandidate* chosen = nullptr;
    std::string chosenPath;
    // A star text is only remembered. The first existing path, counting from the last candidate,
    // is chosen.
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
      if (it->Text.empty()) continue;
      if (it->Text[0] == '*') {
        star = it->Text;
        continue;
      }
      const std::string path = MakeAbsolute(it->Text, base);
      // A .tms text becomes the settings path whether or not it exists.
      if (LowerExtension(path) == ".tms" && settings.empty()) settings = path;
      // Only the first missing path that is not a settings file is kept.
      if (missing.empty() && LowerExtension(path) != ".tms" && !Exists(path)) missing = path;
      if (Exists(path)) {
        chosen = &*it;
        chosenPath = path;
        break;
      }
    }
    // Neither a settings file nor the executable's own path (compared without case) can be the
    // document, and only the first qualifying path becomes it.
    if (chosen && LowerExtension(chosenPath) != ".tms" && strcasecmp(chosenPath.c_str(), Executable.c_str()) != 0 &&
        !documentFound) {
      document = chosenPath;
      documentFound = true;
      // The scan goes on only for a settings file named after the document.
      if (!settings.empty()) break;
    }
    i = (chosen ? chosen->Resume : tokenEnd) + 1;
  }
  Main.SetSettingsPath(settings);
  // A missing file is reported only when nothing else gave the window something to open.
  Missing = documentFound || !star.empty() || listBoard ? std::string() : missing;
  // Precedence runs from document, to the list-board argument, to the star text, and finally to
  // the executable itself.
  if (documentFound)
    Main.SetDocumentPath(document);
  else if (listBoard)
    Main.SetDocumentPath(kListBoardArgument);
  else if (!star.empty())
    Main.SetDocumentPath(star);
  else
    Main.SetDocumentPath(Executable);
}

// argv[0] is skipped and a null argument becomes empty. Example: {"prog", "a b.tm", "*12 x"} gives
// "\"a b.tm\" *12 x".
std::string TProgramArguments::JoinArguments(int argc, const char* const* argv) {
  std::string line;
  for (int k = 1; k < argc; ++k) {
    std::string arg = argv[k] ? argv[k] : "";
    if (!line.empty()) line += ' ';
    if (arg.find(' ') != std::string::npos && arg[0] != '*')
      line += '"' + arg + '"';
    else
      line += arg;
  }
  return line;
}

// Scans Line afresh on each call. A page list or shuffle is applied only when board is the
// engine's current board part.
bool TProgramArguments::ApplyPageSwitches(TObj* board) {
  const TPageSwitches found = ScanPageSwitches(Line, NamesExistingPath);
  if (found.PageList && board && Main.Engine() && Main.Engine()->BoardPart == board)
    Main.Engine()->RebuildFromPageList(ParsePageList(*found.PageList, board->PageCount(), kMaxListedPages));
  if (found.Param) Param = *found.Param;
  if (found.Repeat) PageLoops = *found.Repeat;
  if (found.Speed) {
    // The old speed goes to the change hub, and the run control gets Main.Speed() read back after
    // setting, rather than the switch's value.
    const int old = Main.Speed();
    Main.SetSpeed(*found.Speed);
    RunControl().SetSpeed(Main.Speed(), nullptr);
    if (board) PartChangeReports().NotifyChange(board, TChangeCode::SimSpeed, nullptr, old, 0);
  }
  if (found.Volume) Main.SetVolume(*found.Volume);
  if (found.Window) {
    // 0 centres the window and both 1 and 2 choose placement 2. Only 2 makes the view borderless
    // and minimises the family windows; values outside 0 to 2 change nothing.
    const int n = *found.Window;
    if (n == 0) Placement = 0;
    if (n == 1 || n == 2) Placement = 2;
    if (Main.View() && n >= 0 && n <= 2) Main.View()->SetBorderless(n == 2);
    if (Main.View() && n == 2) Main.Family().MinimizeFamilyWindows();
  }
  // Passes the switch's value plus one as the first page to shuffle from.
  if (found.Shuffle && board && Main.Engine() && Main.Engine()->BoardPart == board) Main.Engine()->ShufflePagesFrom(*found.Shuffle + 1);
  return found.PageList.has_value() || found.Param.has_value();
}

void TProgramArguments::ApplyPageSwitchesOnce(TObj* board) {
  if (PageSwitchesApplied) return;
  // The flag is set before applying, so any later call does nothing.
  PageSwitchesApplied = true;
  ApplyPageSwitches(board);
}
