#include <strings.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/MainForRun.h"

namespace {

struct TCandidate {
  std::string Text;
  std::size_t Resume = 0;
};

std::string Trim(const std::string& text) {
  std::size_t a = 0, b = text.size();
  while (a < b && static_cast<unsigned char>(text[a]) <= ' ') ++a;
  while (b > a && static_cast<unsigned char>(text[b - 1]) <= ' ') --b;
  return text.substr(a, b - a);
}

std::string LowerExtension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

// Relative texts are taken from the folder the program was started in, as a
// shell hands them over.
std::string MakeAbsolute(const std::string& text, const std::string& base) {
  if (text.empty() || text[0] == '/') return text;
  std::string folder = base;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + text;
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

bool IsExistingFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

std::string CurrentFolder() {
  std::error_code ec;
  std::string folder = std::filesystem::current_path(ec).string();
  return ec ? std::string() : folder;
}

// A "/" begins a switch ("/W 2", "/EditLink*...", "/*1") unless the word is
// an absolute path, which names a folder before its next blank.
bool IsSwitch(const std::string& w, std::size_t i) {
  if (w[i] != '/') return false;
  const std::size_t blank = w.find(' ', i);
  const std::size_t slash = w.find('/', i + 1);
  return slash == std::string::npos || (blank != std::string::npos && blank < slash);
}

bool Listed(const std::vector<TCandidate>& list, const std::string& text) {
  for (const TCandidate& c : list)
    if (c.Text == text) return true;
  return false;
}

}  // namespace

void TMainForRunF::ParseCommandLine(const std::string& commandLine) {
  const std::string& w = commandLine;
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
    candidates.clear();
    if (w[i] == ' ') {
      ++i;
      continue;
    }
    std::size_t tokenEnd = i;
    if (w[i] == '"') {
      std::size_t close = w.find('"', i + 1);
      if (close == std::string::npos) close = w.size();
      candidates.push_back({Trim(w.substr(i + 1, close - i - 1)), close});
      tokenEnd = close;
    } else if (w[i] == '*') {
      std::size_t blank = w.find(' ', i);
      if (blank == std::string::npos) blank = w.size();
      candidates.push_back({Trim(w.substr(i, blank - i)), blank});
      tokenEnd = blank;
    } else if (w[i] == '?' && (i + 1 == w.size() || w[i + 1] == ' ')) {
      // "?" on its own asks for the file-list board.
      listBoard = true;
      i += 2;
      continue;
    } else if (IsSwitch(w, i)) {
      std::size_t blank = w.find(' ', i);
      i = blank == std::string::npos ? w.size() : blank + 1;
      continue;
    } else {
      // An unquoted text runs on over blanks until the text so far names an
      // existing file, so that a path with blanks needs no quotes.
      std::size_t j = i;
      for (; j < w.size(); ++j) {
        if (w[j] == '"') break;
        if (w[j] == ' ') {
          const std::string text = Trim(w.substr(i, j - i));
          if (!text.empty() && IsExistingFile(MakeAbsolute(text, base))) {
            if (!Listed(candidates, text)) candidates.push_back({text, j});
            break;
          }
        }
      }
      tokenEnd = j;
      if (j >= w.size() || w[j] == '"') {
        const std::string text = Trim(w.substr(i, j - i));
        if (!text.empty() && !Listed(candidates, text)) candidates.push_back({text, j});
      }
    }

    const TCandidate* chosen = nullptr;
    std::string chosenPath;
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
      if (it->Text.empty()) continue;
      if (it->Text[0] == '*') {
        star = it->Text;
        continue;
      }
      const std::string path = MakeAbsolute(it->Text, base);
      if (LowerExtension(path) == ".tms" && SettingsPath.empty()) SettingsPath = path;
      if (missing.empty() && LowerExtension(path) != ".tms" && !Exists(path)) missing = path;
      if (Exists(path)) {
        chosen = &*it;
        chosenPath = path;
        break;
      }
    }
    if (chosen && LowerExtension(chosenPath) != ".tms" && strcasecmp(chosenPath.c_str(), ExePath.c_str()) != 0 &&
        !documentFound) {
      document = chosenPath;
      documentFound = true;
      // The scan goes on only for a settings file named after the document.
      if (!SettingsPath.empty()) break;
    }
    i = (chosen ? chosen->Resume : tokenEnd) + 1;
  }
  MissingDocumentPath = documentFound || !star.empty() || listBoard ? std::string() : missing;
  if (documentFound)
    DocumentPath = document;
  else if (listBoard)
    DocumentPath = kListBoardArgument;
  else if (!star.empty())
    DocumentPath = star;
  else
    DocumentPath = ExePath;
}

std::string TMainForRunF::JoinArguments(int argc, const char* const* argv) {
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
