/*
 * Opens files, addresses and programs through a replaceable TShell and turns failures into
 * messages. OpenWithShellText trims and caps the arguments, calls the installed shell (or the
 * built-in desktop one) and builds the text shown on failure; an empty answer means nothing to
 * report. The desktop shell starts executables directly with posix_spawnp and hands everything
 * else to xdg-open, waiting for that opener's exit status. Programs it starts are remembered and
 * reaped at the next Open.
 */
#include "platform/Shell.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

bool IsAddress(const std::string& file) {
  // scheme ":" as in "https://..." or "mailto:..."; one letter would be a drive.
  std::size_t colon = file.find(':');
  // npos is never below 2, so it needs its own test; colon < 2 refuses a leading colon and a
  // one-letter scheme such as "C:". The first character must be a letter, later ones may also be
  // digits, '+', '-' or '.'.
  if (colon < 2 || colon == std::string::npos) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    char c = file[i];
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
              (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
    if (!ok) return false;
  }
  return true;
}

// Executable and starting like a program. Files on removable media often
// carry the execute bit whatever they hold; those go to their handler.
bool IsProgram(const std::string& file, const struct stat& st) {
  // A script needs "#!" and a binary the ELF magic in its first bytes; an executable text or
  // picture file is refused.
  if (!S_ISREG(st.st_mode) || access(file.c_str(), X_OK) != 0) return false;
  int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char magic[4] = {};
  ssize_t got = read(fd, magic, sizeof magic);
  close(fd);
  return (got >= 2 && magic[0] == '#' && magic[1] == '!') ||
         (got == 4 && magic[0] == 0x7F && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F');
}

// Any other error, such as EACCES or ENOEXEC, is reported as a bad executable.
TShellResult FromSpawnError(int error) {
  switch (error) {
    case ENOMEM:
    case EAGAIN:
      return TShellResult::OutOfResources;
    case ENOENT:
      return TShellResult::FileNotFound;
    default:
      return TShellResult::BadExecutable;
  }
}

class TDesktopShell final : public TShell {
 public:
  TShellResult Open(const std::string& file, const std::string& arguments) override {
    ReapFinished();
    struct stat st {};
    if (stat(file.c_str(), &st) != 0) {
      // A missing file may be an address such as "mailto:..."; otherwise a missing parent folder
      // is told apart from a missing file, and "/x" has no parent to check.
      if (IsAddress(file)) return OpenWithDesktop(file);
      std::size_t slash = file.rfind('/');
      if (slash != std::string::npos && slash > 0) {
        struct stat dir {};
        if (stat(file.substr(0, slash).c_str(), &dir) != 0) return TShellResult::PathNotFound;
      }
      return TShellResult::FileNotFound;
    }
    if (IsProgram(file, st)) return Start(file, arguments);
    return OpenWithDesktop(file);
  }

 private:
  TShellResult Spawn(const std::vector<std::string>& argv, pid_t* pid) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The child gets no descriptor of ours beyond the standard three: an
    // inherited board file would keep its lock after the board is closed.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    int error = posix_spawnp(pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? TShellResult::Opened : FromSpawnError(error);
  }

  // The desktop's opener hands the file on and ends; its exit status says
  // whether a handler was found.
  TShellResult OpenWithDesktop(const std::string& file) {
    pid_t pid = 0;
    if (Spawn({"xdg-open", file}, &pid) != TShellResult::Opened) return TShellResult::NoAssociation;
    int status = 0;
    // Blocks until the opener exits, retrying when a signal interrupts the wait.
    while (waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) return TShellResult::NoAssociation;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return TShellResult::Opened;
    // Exit status 2 is read as a missing file; any other status, or death by a signal, as no
    // association.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2) return TShellResult::FileNotFound;
    return TShellResult::NoAssociation;
  }

  TShellResult Start(const std::string& program, const std::string& arguments) {
    std::vector<std::string> argv = SplitArguments(arguments);
    // A bare name gets "./", so posix_spawnp runs the file in the current folder instead of
    // searching PATH.
    argv.insert(argv.begin(), program.find('/') == std::string::npos ? "./" + program : program);
    pid_t pid = 0;
    TShellResult result = Spawn(argv, &pid);
    if (result == TShellResult::Opened) {
      std::lock_guard lock(ChildrenMutex);
      // Only programs started directly are kept for reaping; the opener has already been waited
      // for.
      Children.push_back(pid);
    }
    return result;
  }

  // Programs run on after their launch; collect the ones that ended so they
  // do not linger as zombies.
  void ReapFinished() {
    std::lock_guard lock(ChildrenMutex);
    // waitpid answers 0 while the child runs; a reaped pid or an error drops it from the list.
    std::erase_if(Children, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
  }

  std::mutex ChildrenMutex;
  std::vector<pid_t> Children;
};

TDesktopShell DesktopShell;
// Null means the desktop shell; InstallShell swaps in another and returns the one it replaced.
std::atomic<TShell*> Installed{nullptr};

// tail must be lowercase: only the text's ASCII capitals are folded.
bool EndsWithNoCase(const std::string& text, const char* tail) {
  std::size_t n = std::char_traits<char>::length(tail);
  if (text.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    char c = text[text.size() - n + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != tail[i]) return false;
  }
  return true;
}

std::string Trimmed(const std::string& text) {
  std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  std::size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// A page a browser shows: a web or file address, or an HTML file.
bool IsWebPage(const std::string& target) {
  // A fragment after '#' is ignored, so "help.html#top" counts as a page.
  const std::string page = target.substr(0, target.find('#'));
  return page.rfind("http://", 0) == 0 || page.rfind("https://", 0) == 0 || page.rfind("file://", 0) == 0 ||
         EndsWithNoCase(page, ".html") || EndsWithNoCase(page, ".htm");
}

}  // namespace

// Opened has no reason and gets null, which OpenWithShellText reads as success.
const char* ShellFailureReason(TShellResult result) {
  switch (result) {
    case TShellResult::OutOfResources:
      return "システムに､ メモリまたはリソースが足りません。";
    case TShellResult::FileNotFound:
      return "指定されたファイルが見つかりませんでした。";
    case TShellResult::PathNotFound:
      return "指定されたパスが見つかりませんでした。";
    case TShellResult::BadExecutable:
      return "実行ﾌｧｲﾙが無効です (このｺﾝﾋﾟｭｰﾀｰで動くﾌﾟﾛｸﾞﾗﾑではないか､ ﾌｧｲﾙが壊れています)。";
    case TShellResult::NoAssociation:
      return "指定されたファイル名拡張子には､ アプリケーションが関連付けられていません。";
    case TShellResult::Opened:
      break;
  }
  return nullptr;
}

bool StartsProgram(const std::string& file) {
  if (file.empty() || file == "*") return false;
  // A name ending in ".desktop" counts as a program without being looked at; empty and "*" never
  // do.
  if (EndsWithNoCase(file, ".desktop")) return true;
  struct stat st {};
  return stat(file.c_str(), &st) == 0 && IsProgram(file, st);
}

TShell& CurrentShell() {
  TShell* shell = Installed.load(std::memory_order_acquire);
  return shell ? *shell : DesktopShell;
}

TShell* InstallShell(TShell* shell) {
  return Installed.exchange(shell, std::memory_order_acq_rel);
}

std::string OpenWithShellText(const std::string& file, const std::string& arguments) {
  // An empty file or a .dll or .sys name yields an empty answer without opening anything.
  if (file.empty() || EndsWithNoCase(file, ".dll") || EndsWithNoCase(file, ".sys")) return {};
  // Arguments of only blanks are passed as none.
  std::string passed = Trimmed(arguments).empty() ? std::string() : arguments;
  if (passed.size() > 1023) {
    std::size_t cut = 1023;
    while (cut > 0 && (static_cast<unsigned char>(passed[cut]) & 0xC0) == 0x80) --cut;
    passed.resize(cut);
  }
  // "*" means the arguments themselves are what to open, with no arguments of their own.
  TShellResult result = file == "*" ? CurrentShell().Open(passed, {})
                                    : CurrentShell().Open(file, passed);
  const char* reason = ShellFailureReason(result);
  if (!reason) return {};
  if (result == TShellResult::NoAssociation) {
    // What was missing is a kind of program, not an entry for a file's
    // extension: a folder needs a file manager, a page a browser.
    const std::string target = file == "*" ? Trimmed(arguments) : file;
    struct stat st {};
    // With "*", " /home/x " is checked as the trimmed "/home/x".
    if (stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      return "ﾌｫﾙﾀﾞ " + target + " を開けません。\rﾌｫﾙﾀﾞを開くﾌﾟﾛｸﾞﾗﾑ(ﾌｧｲﾙﾏﾈｰｼﾞｬｰ)がありません。";
    if (IsWebPage(target))
      return "ﾍﾟｰｼﾞを表示するにはﾌﾞﾗｳｻﾞが必要です。ﾌﾞﾗｳｻﾞをｲﾝｽﾄｰﾙして下さい。\r\rﾍﾟｰｼﾞ : " + target;
  }
  // Every other failure gives the reason followed by the file name and the untrimmed arguments,
  // lines broken by '\r'.
  return std::string("子プロセスの起動に失敗しました。\r\n") + reason + "\r\r" + "ﾌｧｲﾙ名 : " + file +
         "\r" + "引数   : " + arguments;
}

std::vector<std::string> SplitArguments(const std::string& line) {
  std::vector<std::string> out;
  std::string current;
  bool inWord = false;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    // Backslash-quote gives a literal quote; a bare quote toggles quoting and starts a word, so ""
    // yields an empty argument. Example: a "b c" \"d gives a, b c and "d.
    if (c == '\\' && i + 1 < line.size() && line[i + 1] == '"') {
      current += '"';
      inWord = true;
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (inWord) out.push_back(current);
      current.clear();
      inWord = false;
    } else {
      current += c;
      inWord = true;
    }
  }
  if (inWord) out.push_back(current);
  return out;
}

