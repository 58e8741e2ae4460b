// Desktop entries written and read for shortcuts, the dispatch between them
// and shell links, and the user's folders.
#include "platform/ShortcutFile.h"
#include "platform/Shell.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <string_view>
#include <vector>

#include "platform/SafeFile.h"
#include "platform/UriList.h"
#include "platform/UserFolders.h"

namespace {

// Passed as the size limit to ReadWholeFile, both for the update read in CreateShortcutFile and in
// ReadShortcutFile.
constexpr std::int64_t kMaxShortcutBytes = 1 << 20;
// Only a line exactly equal to this header opens the entry group. Both parsing and updating
// compare whole lines, so a header with trailing blanks counts as another group.
const char kGroup[] = "[Desktop Entry]";
// The keys this writer sets; with update every other line of the entry stays.
const char* const kOwnKeys[] = {"Type", "Version", "Name", "Comment", "Exec", "Path", "Icon", "URL", "Terminal"};

// A desktop entry value: backslash, line breaks and tabs escaped.
std::string EscapeValue(const std::string& text) {
  // UnescapeValue reverses each of these escapes. For example, a path holding one backslash is
  // written with two.
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  return out;
}

std::string UnescapeValue(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char c = text[++i];
    out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c == 's' ? ' ' : c;
  }
  return out;
}

// One argument of Exec, quoted when it holds a reserved character.
std::string QuoteArgument(const std::string& arg) {
  // An empty argument, or one holding any of these characters, is wrapped in double quotes. Inside
  // the quotes, a double quote, backquote, dollar sign or backslash gets a leading backslash.
  const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
  std::string out;
  bool quote = arg.empty() || arg.find_first_of(reserved) != std::string::npos;
  for (char c : arg) {
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
    out += c;
    // Every percent sign is doubled, whether quoted or not, so the launcher does not read it as a
    // field code. For example, 50% becomes 50%%.
    if (c == '%') out += '%';
  }
  return quote ? "\"" + out + "\"" : out;
}

// Exec as the program (its first argument, unquoted) and the rest of the line
// with "%%" read as '%'.
void SplitExec(const std::string& exec, std::string& program, std::string& rest) {
  // Undoes QuoteArgument for the first word only. Inside quotes a backslash makes the next
  // character literal, and %% becomes %; for example, a quoted my app followed by -x gives program
  // my app and rest -x.
  program.clear();
  rest.clear();
  std::size_t i = exec.find_first_not_of(" \t");
  if (i == std::string::npos) return;
  if (exec[i] == '"') {
    for (++i; i < exec.size() && exec[i] != '"'; ++i) {
      if (exec[i] == '\\' && i + 1 < exec.size()) ++i;
      program += exec[i];
      if (exec[i] == '%' && i + 1 < exec.size() && exec[i + 1] == '%') ++i;
    }
    // Steps past the closing quote. With an unterminated quote, i ends one past the size, which
    // std::min below clamps.
    ++i;
  } else {
    for (; i < exec.size() && exec[i] != ' ' && exec[i] != '\t'; ++i) {
      program += exec[i];
      if (exec[i] == '%' && i + 1 < exec.size() && exec[i + 1] == '%') ++i;
    }
  }
  std::size_t from = exec.find_first_not_of(" \t", std::min(i, exec.size()));
  if (from == std::string::npos) return;
  for (std::size_t k = from; k < exec.size(); ++k) {
    rest += exec[k];
    // The rest keeps its quotes and backslashes as written; only %% is collapsed.
    if (exec[k] == '%' && k + 1 < exec.size() && exec[k + 1] == '%') ++k;
  }
}

// Encoding is left to PercentEncodePath; PathOfUri reverses it when reading.
std::string FileUri(const std::string& path) { return "file://" + PercentEncodePath(path); }

std::string PathOfUri(const std::string& uri) {
  // Anything that is not a file URI is returned unchanged, so a Link entry naming a web address
  // keeps it as Path.
  if (uri.rfind("file://", 0) != 0) return uri;
  std::string out;
  for (std::size_t i = 7; i < uri.size(); ++i) {
    // Gives the value of a hex digit. ORing with 0x20 lowercases letters, so B and b both give 11.
    auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c | 0x20) - 'a' + 10; };
    // Needs two hex digits after the percent sign. For example, %20 gives a space, while a stray
    // or truncated % is copied as is.
    if (uri[i] == '%' && i + 2 < uri.size() && std::isxdigit(static_cast<unsigned char>(uri[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(uri[i + 2]))) {
      out += static_cast<char>(digit(uri[i + 1]) * 16 + digit(uri[i + 2]));
      i += 2;
    } else {
      out += uri[i];
    }
  }
  return out;
}

// True only for a regular file the caller may execute. Folders and missing paths are not programs,
// so they get a Link entry.
bool IsProgram(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string FileStem(const std::string& path) {
  std::size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::size_t dot = name.rfind('.');
  // A dot in first place is not taken as an extension, so .profile stays whole, while a.b.desktop
  // gives a.b.
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // A trailing carriage return is cut, so files with CRLF line ends read the same as others.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string KeyOf(const std::string& line) {
  std::size_t eq = line.find('=');
  // Comment lines and lines without = have no key. Blanks before = are trimmed, so Name = x gives
  // the key Name.
  if (eq == std::string::npos || line.empty() || line[0] == '#') return {};
  std::string key = line.substr(0, eq);
  while (!key.empty() && key.back() == ' ') key.pop_back();
  return key;
}

std::string ValueOf(const std::string& line) {
  std::size_t eq = line.find('=');
  // Blanks after = are skipped. On a line without =, npos + 1 wraps to 0 and the whole line is
  // returned, which callers ignore because its key is empty.
  std::size_t start = line.find_first_not_of(' ', eq + 1);
  return start == std::string::npos ? std::string() : line.substr(start);
}

}  // namespace

bool ParseDesktopEntry(const std::string& text, TShortcutFile& record) {
  bool inGroup = false, found = false;
  std::string type, exec, url;
  for (const std::string& line : Lines(text)) {
    // Any group header switches groups. Keys count only inside a group named exactly kGroup, and a
    // repeated group of that name adds to the first.
    if (!line.empty() && line[0] == '[') {
      inGroup = line == kGroup;
      found = found || inGroup;
      continue;
    }
    if (!inGroup) continue;
    const std::string key = KeyOf(line), value = UnescapeValue(ValueOf(line));
    if (key == "Type") type = value;
    else if (key == "Exec") exec = value;
    else if (key == "URL") url = value;
    else if (key == "Comment") record.Description = value;
    else if (key == "Icon") record.IconFile = value;
    else if (key == "Path") record.WorkFolder = value;
  }
  if (!found) return false;
  // A Link entry's target is its URL, decoded when it is a file URI. Any other type, Application
  // included, takes the program and arguments from Exec.
  if (type == "Link") {
    record.Path = PathOfUri(url);
  } else {
    SplitExec(exec, record.Path, record.Arguments);
  }
  // Desktop entries carry no show command, so every parsed entry is given 1.
  record.ShowCommand = 1;
  return true;
}

bool CreateShortcutFile(const TShortcutFile& record, const std::string& fileName, bool update) {
  std::vector<std::string> own;
  own.push_back(kGroup);
  // The entry is a launcher when there are arguments or Path is an executable regular file;
  // otherwise it only links to Path.
  const bool launcher = !record.Arguments.empty() || IsProgram(record.Path);
  own.push_back(std::string("Type=") + (launcher ? "Application" : "Link"));
  own.push_back("Version=1.0");
  // Name falls back to the file's stem; for example, Board.desktop gives Board.
  own.push_back("Name=" + EscapeValue(record.Description.empty() ? FileStem(fileName) : record.Description));
  if (!record.Description.empty()) own.push_back("Comment=" + EscapeValue(record.Description));
  if (launcher) {
    // The line is escaped twice: QuoteArgument applies the Exec syntax, then EscapeValue applies
    // the file syntax. A backslash in a quoted path is therefore written as four.
    std::string exec = QuoteArgument(record.Path);
    // Each argument on its own, quoted where the launcher would read it
    // otherwise: "*" and "?" name new boards and the board list here, and a
    // shell would expand them.
    for (const std::string& argument : SplitArguments(record.Arguments)) {
      exec += ' ';
      exec += QuoteArgument(argument);
    }
    own.push_back("Exec=" + EscapeValue(exec));
    own.push_back("Terminal=false");
  } else {
    own.push_back("URL=" + EscapeValue(FileUri(record.Path)));
  }
  if (!record.WorkFolder.empty()) own.push_back("Path=" + EscapeValue(record.WorkFolder));
  if (!record.IconFile.empty()) own.push_back("Icon=" + EscapeValue(record.IconFile));

  // An update keeps what it does not set: other keys of the entry and the
  // other groups.
  std::vector<std::string> keptInGroup, otherGroups;
  std::vector<std::uint8_t> old;
  // A missing or oversized old file simply yields a fresh entry.
  if (update && ReadWholeFile(fileName, old, kMaxShortcutBytes)) {
    bool inGroup = false, seenGroup = false;
    for (const std::string& line : Lines(std::string(old.begin(), old.end()))) {
      if (!line.empty() && line[0] == '[') {
        // Only the first kGroup header opens the entry. A later repeat of it is kept, with its
        // lines, among the other groups.
        inGroup = line == kGroup && !seenGroup;
        seenGroup = seenGroup || inGroup;
        if (!inGroup) otherGroups.push_back(line);
        continue;
      }
      if (!inGroup) {
        // Lines before any group header are dropped. Once the entry or another group has begun,
        // every line outside the entry is kept as is.
        if (seenGroup || !otherGroups.empty()) otherGroups.push_back(line);
        continue;
      }
      const std::string key = KeyOf(line);
      // Drops blank lines and lines whose key is written here. Comments have an empty key but are
      // not empty, so they stay, as do unknown keys.
      if (key.empty() ? line.empty() : std::find(std::begin(kOwnKeys), std::end(kOwnKeys), key) != std::end(kOwnKeys))
        continue;
      keptInGroup.push_back(line);
    }
  }
  std::string text;
  // Output order: own keys, then the kept lines of the entry, then a blank line and the other
  // groups.
  for (const auto* part : {&own, &keptInGroup}) {
    for (const std::string& line : *part) text += line + "\n";
  }
  if (!otherGroups.empty()) text += "\n";
  for (const std::string& line : otherGroups) text += line + "\n";
  if (!WriteFileSafely(fileName, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()})) return false;
  // Desktops start launchers only from files marked executable.
  struct stat st;
  // Adds execute permission wherever read permission is set, since 0444 shifted right by two is
  // 0111; mode 0644 becomes 0755. A failed chmod still answers true.
  if (stat(fileName.c_str(), &st) == 0) chmod(fileName.c_str(), (st.st_mode & 07777) | ((st.st_mode & 0444) >> 2));
  return true;
}

void TShortcutFile::ClearLink() {
  Path.clear();
  Arguments.clear();
  Description.clear();
  IconFile.clear();
  IconIndex = 0;
  WorkFolder.clear();
  ShowCommand = 0;
}

bool ReadShortcutFile(TShortcutFile& record, const std::string& fileName) {
  // A missing or unreadable file still answers true, with empty fields.
  record.ClearLink();
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(fileName, bytes, kMaxShortcutBytes)) return true;
  // The shell link check runs first because its header test is strict. Any other bytes fall back
  // to the desktop entry reader, whose false answer is ignored.
  if (!ParseShellLink(bytes.data(), bytes.size(), record))
    ParseDesktopEntry(std::string(bytes.begin(), bytes.end()), record);
  return true;
}

const std::string& GetDesktopFolderPath(TShortcutFile& record) {
  // The folder is looked up afresh on every call and stored in the record; the returned reference
  // lives as long as the record.
  record.DesktopFolder = UserDesktopFolder();
  return record.DesktopFolder;
}

bool CreateDesktopShortcut(TShortcutFile& record, const std::string& name) {
  const std::string& desktop = GetDesktopFolderPath(record);
  std::error_code ignored;
  // Errors are ignored here; a folder that could not be made shows up as a failed write below.
  std::filesystem::create_directories(desktop, ignored);
  // With update false, nothing of an existing file of that name is read or kept.
  return CreateShortcutFile(record, desktop + "/" + name + ".desktop", false);
}

const std::string& GetDocumentsFolderPath(TShortcutFile& record) {
  record.DocumentsFolder = UserDocumentsFolder();
  return record.DocumentsFolder;
}

std::string ReadInternetShortcutTarget(const std::string& text) {
  std::size_t at = std::string::npos;
  // Keys are searched in this order over the whole text, not line by line. For example, a text
  // with url= but no URL= uses its first url=, and the bare = matches after any key.
  for (const char* key : {"URL=", "url=", "="}) {
    const std::size_t found = text.find(key);
    if (found != std::string::npos) {
      at = found + std::string_view(key).size();
      break;
    }
  }
  if (at == std::string::npos) return {};
  std::size_t end = at;
  while (end < text.size() && static_cast<unsigned char>(text[end]) >= ' ') ++end;
  std::size_t start = at;
  while (start < end && static_cast<unsigned char>(text[start]) <= ' ') ++start;
  while (end > start && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  return text.substr(start, end - start);
}
