// The driver of the kill harness. For each way a board is saved it runs the
// saver (kill_saver) over a board again and again and, as a classroom
// machine fails, either
//   kills it (SIGKILL) at a random moment of its save, or
//   lets the disk fill up at a random point of the save (a small tmpfs in a
//   private mount namespace; a file-size limit where none can be made), or
//   fills the temporary folder (a small tmpfs) while the board is edited,
// and then opens the board. The board must open and hold, byte for byte in
// every stream, the board before the save or the one after it; no file of
// the save may be left beside it once it has been opened again; a save that
// failed must have said so in exactly one message and a save after room was
// made must write the board of the edits.
//
// Usage: kill_harness [--kills N] [--disk-full N] [--temp-full N]
//                     [--kinds native,inplace,...] [--seed S] [--size MB]
//                     [--folder DIR] [--saver PATH] [--verbose]
// Each count is per kind; the figures come out as one table. The exit status
// is 0 only when nothing was lost, left behind or said wrongly.

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "killsave/KillBoard.h"
#include "platform/Desktop.h"
#include "storage/FileM.h"

namespace fs = std::filesystem;
using namespace KillBoard;

namespace {

struct TOptions {
  int Kills = 0;
  int DiskFull = 0;
  int TempFull = 0;
  std::vector<TKind> Kinds{std::begin(kKinds), std::end(kKinds)};
  std::uint32_t Seed = 1;
  int SizeMb = 2;
  std::string Folder;
  std::string Saver;  // a program to run as the saver; by default a forked copy of this one
  bool Verbose = false;
};

TOptions gOptions;
int gFailures = 0;

void Fail(const std::string& what) {
  ++gFailures;
  std::fprintf(stderr, "FAILED: %s\n", what.c_str());
}

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// ---------------------------------------------------------------- the saver process

class TSaver {
 public:
  bool Start(const std::vector<std::string>& args, const std::string& tmpdir = {}) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return false;
    // Nothing this process has yet to write may come out of the child.
    std::fflush(nullptr);
    Pid = fork();
    if (Pid < 0) return false;
    if (Pid == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      // Without an exec the pipes' other ends stay open unless closed here,
      // and the saver's input would never end.
      for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
      if (!gOptions.Verbose) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 2);
      }
      if (!tmpdir.empty()) setenv("TMPDIR", tmpdir.c_str(), 1);
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(gOptions.Saver.empty() ? "kill_saver" : gOptions.Saver.c_str()));
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      if (!gOptions.Saver.empty()) {
        execv(argv[0], argv.data());
        _exit(127);
      }
      std::cin.clear();
      _exit(SaverMain(static_cast<int>(argv.size()) - 1, argv.data()));
    }
    close(in[0]);
    close(out[1]);
    In = in[1];
    Out = out[0];
    return true;
  }

  // The next line the saver says; false when it ended or said nothing in time.
  bool ReadLine(std::string& line, double seconds = 120) {
    const double until = Now() + seconds;
    for (;;) {
      const std::size_t newline = Buffer.find('\n');
      if (newline != std::string::npos) {
        line = Buffer.substr(0, newline);
        Buffer.erase(0, newline + 1);
        return true;
      }
      const int wait = static_cast<int>((until - Now()) * 1000);
      if (wait <= 0 || Out < 0) return false;
      pollfd p{Out, POLLIN, 0};
      if (poll(&p, 1, wait) <= 0) return false;
      char chunk[256];
      const ssize_t n = read(Out, chunk, sizeof chunk);
      if (n <= 0) return false;
      Buffer.append(chunk, static_cast<std::size_t>(n));
    }
  }

  void Send(const std::string& order) {
    const std::string line = order + "\n";
    [[maybe_unused]] const ssize_t n = write(In, line.data(), line.size());
  }

  // Ends its input and waits for it; answers its exit status (-signal when
  // killed). What it said before it ended can still be read.
  int Finish(bool kill) {
    if (kill) ::kill(Pid, SIGKILL);
    if (In >= 0) close(In);
    In = -1;
    int status = 0;
    waitpid(Pid, &status, 0);
    if (Out >= 0) {
      char chunk[256];
      for (ssize_t n; (n = read(Out, chunk, sizeof chunk)) > 0;) Buffer.append(chunk, static_cast<std::size_t>(n));
      close(Out);
    }
    Out = -1;
    return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
  }

  pid_t Pid = -1;

 private:
  int In = -1;
  int Out = -1;
  std::string Buffer;
};

// "saved RESULT BOXES" -> result and boxes.
bool ParseSaved(const std::string& line, int& result, int& boxes) {
  return std::sscanf(line.c_str(), "saved %d %d", &result, &boxes) == 2;
}

// ---------------------------------------------------------------- checks

enum class TFound { Old, New, Lost };

TFound Classify(const std::string& path, const TStreams& old, const TStreams& now, TStreams& found) {
  if (!OpenBoard(path, found)) return TFound::Lost;
  if (found == now) return TFound::New;
  if (found == old) return TFound::Old;
  return TFound::Lost;
}

// The same for a board another process holds open (and locked): a copy of
// its bytes is opened instead.
TFound ClassifyCopy(const std::string& path, const TStreams& old, const TStreams& now, TStreams& found) {
  const std::string peek = gOptions.Folder + "/peek";
  fs::create_directories(peek);
  const std::string copy = peek + "/" + fs::path(path).filename().string();
  fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
  const TFound result = Classify(copy, old, now, found);
  fs::remove_all(peek);
  return result;
}

std::string Describe(const TStreams& found, const TStreams& old, const TStreams& now) {
  std::ostringstream out;
  out << found.size() << " streams (old " << old.size() << ", new " << now.size() << ")";
  for (const auto& [name, bytes] : found) {
    auto o = old.find(name), n = now.find(name);
    const bool likeOld = o != old.end() && o->second == bytes;
    const bool likeNew = n != now.end() && n->second == bytes;
    if (!likeOld && !likeNew) out << "; " << name << " (" << bytes.size() << " bytes) is neither";
  }
  return out.str();
}

// Files beside the board that are not the board itself nor kept on purpose.
std::vector<std::string> Leftovers(const std::string& folder, const std::string& board,
                                   const std::vector<std::string>& kept) {
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().string() == board) continue;
    if (std::find(kept.begin(), kept.end(), name) != kept.end()) continue;
    left.push_back(name);
  }
  return left;
}

struct TFigures {
  int Runs = 0;
  int MidSave = 0;      // killed while saving
  int Finished = 0;     // the save ended before the kill came
  int Old = 0;
  int New = 0;
  int Lost = 0;
  int Leftover = 0;
  int Failed = 0;       // saves that failed (full disk)
  int OneMessage = 0;   // ... and said so once
  int Retried = 0;      // saves after room was made that wrote the edits
  int Told = 0;         // temp files that refused their pages, told once
};

std::vector<std::string> SaverArgs(TKind kind, const std::string& path, std::uint32_t seed, int pages) {
  return {KindName(kind), path, std::to_string(seed), std::to_string(gOptions.SizeMb), std::to_string(pages)};
}

// A board of the kind at folder, as the model says.
bool FreshBoard(TKind kind, const std::string& folder, const TStreams& board) {
  const std::string program = gOptions.Folder + "/program";
  if (kind == TKind::Exe && !fs::exists(program) && !WriteProgram(program)) return false;
  return WriteBoard(kind, BoardPath(folder, kind), board, program);
}

// The folder made and the first board of the seed written in it, as the
// model; false, said, when it cannot be written.
bool StartFolder(TKind kind, const std::string& folder, std::uint32_t seed, TStreams& model) {
  fs::create_directories(folder);
  model = FirstBoard(seed, gOptions.SizeMb);
  if (FreshBoard(kind, folder, model)) return true;
  Fail(std::string(KindName(kind)) + ": the first board cannot be written");
  return false;
}

void AfterCheck(TKind kind, const std::string& folder, const std::string& path, TFound found, const TStreams& old,
                const TStreams& now, const TStreams& seen, TFigures& figures, TStreams& model,
                const std::vector<std::string>& kept, const std::string& what) {
  switch (found) {
    case TFound::Old:
      ++figures.Old;
      model = old;
      break;
    case TFound::New:
      ++figures.New;
      model = now;
      break;
    case TFound::Lost:
      ++figures.Lost;
      Fail(std::string(KindName(kind)) + " " + what + ": the board is lost: " + Describe(seen, old, now));
      // Going on from a whole board again.
      fs::remove(path);
      FreshBoard(kind, folder, old);
      model = old;
      break;
  }
  const std::vector<std::string> left = Leftovers(folder, path, kept);
  if (!left.empty()) {
    ++figures.Leftover;
    for (const std::string& name : left) {
      Fail(std::string(KindName(kind)) + " " + what + ": left beside the board: " + name);
      fs::remove(folder + "/" + name);
    }
  }
}

// ---------------------------------------------------------------- kills

TFigures RunKills(TKind kind, std::mt19937& random) {
  TFigures figures;
  const std::string folder = gOptions.Folder + "/" + KindName(kind);
  const std::string path = BoardPath(folder, kind);
  TStreams model;
  if (!StartFolder(kind, folder, gOptions.Seed, model)) return figures;
  // How long a save takes, so that kills land inside it: measured by one
  // save that is let run, then followed as saves finish.
  double saveSeconds = 0.05;
  const int pageLimits[] = {8, 64, 2048};
  for (int run = 0; run <= gOptions.Kills; ++run) {
    const bool measure = run == 0;
    const std::uint32_t seed = gOptions.Seed * 100003u + static_cast<std::uint32_t>(run) * 7919u + 17u;
    const TStreams old = model;
    TStreams now = old;
    ApplyEdits(now, PlanEdits(SizesOf(old), seed, gOptions.SizeMb));
    TSaver saver;
    if (!saver.Start(SaverArgs(kind, path, seed, pageLimits[random() % 3]))) {
      Fail("the saver cannot be started");
      return figures;
    }
    std::string line;
    if (!saver.ReadLine(line) || line != "ready") {
      Fail(std::string(KindName(kind)) + ": the saver did not get ready: " + line);
      saver.Finish(true);
      return figures;
    }
    const double started = Now();
    bool finished = false;
    if (measure) {
      int result = -1, boxes = -1;
      finished = saver.ReadLine(line) && ParseSaved(line, result, boxes);
      if (!finished || result != 0 || boxes != 0) Fail(std::string(KindName(kind)) + ": a plain save failed: " + line);
      long long micros = 0;
      saveSeconds = std::sscanf(line.c_str(), "saved %*d %*d %lld", &micros) == 1 ? std::max(0.002, micros / 1e6)
                                                                                 : Now() - started;
      saver.Finish(false);
    } else {
      ++figures.Runs;
      const double delay = std::uniform_real_distribution<double>(0, saveSeconds * 1.5)(random);
      std::this_thread::sleep_for(std::chrono::duration<double>(delay));
      saver.Finish(true);
      // What the saver said before it died tells whether its save had ended.
      std::string said;
      int result = -1, boxes = -1;
      finished = saver.ReadLine(said, 0.5) && ParseSaved(said, result, boxes);
      if (finished) {
        ++figures.Finished;
        long long micros = 0;
        if (std::sscanf(said.c_str(), "saved %*d %*d %lld", &micros) == 1)
          saveSeconds = 0.7 * saveSeconds + 0.3 * (micros / 1e6);
      } else {
        ++figures.MidSave;
        // The save took longer than this: kills spread over the longer time.
        saveSeconds = std::max(saveSeconds, delay);
      }
    }
    TStreams seen;
    TFound found = Classify(path, old, now, seen);
    if (finished && found == TFound::Old && old != now) {
      Fail(std::string(KindName(kind)) + ": a finished save left the old board");
    }
    if (measure) {
      if (found != TFound::New) Fail(std::string(KindName(kind)) + ": the measured save did not write the board");
      model = now;
      continue;
    }
    AfterCheck(kind, folder, path, found, old, now, seen, figures, model, {}, "kill " + std::to_string(run));
  }
  return figures;
}

// ---------------------------------------------------------------- private file systems

bool WriteText(const std::string& path, const std::string& text) {
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return ok;
}

// This process (a child of the driver) gets mounts of its own: as root a
// mount namespace, otherwise a user namespace with one.
bool EnterPrivateMounts() {
  if (geteuid() != 0 || unshare(CLONE_NEWNS) != 0) {
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    WriteText("/proc/self/setgroups", "deny");
    if (!WriteText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !WriteText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
      return false;
  }
  return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

bool MountSmall(const std::string& folder, std::uint64_t bytes) {
  fs::create_directories(folder);
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
  return mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

std::uint64_t FreeBytes(const std::string& folder) {
  struct statvfs st {};
  if (statvfs(folder.c_str(), &st) != 0) return 0;
  return static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
}

// Fills the file system of folder up to `keep` free bytes with a file that
// is the user's, not ours (the sweep must leave it).
bool Fill(const std::string& file, std::uint64_t keep) {
  fs::remove(file);
  const std::uint64_t free = FreeBytes(fs::path(file).parent_path().string());
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const off_t size = free > keep ? static_cast<off_t>(free - keep) : 0;
  const bool ok = size == 0 || posix_fallocate(fd, 0, size) == 0;
  close(fd);
  return ok;
}

std::size_t ModelBytes(const TStreams& board) {
  std::size_t total = 0;
  for (const auto& [name, bytes] : board) total += bytes.size() + name.size() + 16;
  return total;
}

// ---------------------------------------------------------------- full disk

// Without a file system of its own the disk is a file-size limit: the saver
// may grow no file past it.
TFigures RunDiskFull(TKind kind, std::mt19937& random, bool mounted) {
  TFigures figures;
  const std::string folder = gOptions.Folder + "/full-" + KindName(kind);
  const std::string path = BoardPath(folder, kind);
  const std::uint64_t board = static_cast<std::uint64_t>(gOptions.SizeMb) << 20;
  if (mounted && !MountSmall(folder, 4 * board + (2 << 20))) {
    Fail("a small file system cannot be mounted");
    return figures;
  }
  TStreams model;
  if (!StartFolder(kind, folder, gOptions.Seed + 1, model)) return figures;
  const std::string filler = folder + "/filler";
  const bool inPlace = kind == TKind::InPlace || kind == TKind::JpegInPlace;
  for (int run = 0; run < gOptions.DiskFull; ++run) {
    ++figures.Runs;
    const std::uint32_t seed = gOptions.Seed * 50021u + static_cast<std::uint32_t>(run) * 104729u + 3u;
    const TStreams old = model;
    TStreams now = old;
    const std::vector<TEdit> edits = PlanEdits(SizesOf(old), seed, gOptions.SizeMb);
    ApplyEdits(now, edits);
    std::uint64_t changed = 0;
    for (const TEdit& e : edits) changed += e.Size;
    // Room for a random part of what the save needs.
    const std::uint64_t need = inPlace ? changed + 16384 : ModelBytes(now) + 65536;
    const std::uint64_t room = std::uniform_int_distribution<std::uint64_t>(0, need)(random);
    std::vector<std::string> args = SaverArgs(kind, path, seed, 64);
    if (mounted) {
      if (!Fill(filler, room)) Fail("the disk cannot be filled");
    } else {
      const std::uint64_t base = inPlace ? fs::file_size(path) : 0;
      args.push_back(std::to_string(base + room));
    }
    TSaver saver;
    std::string line;
    int result = -1, boxes = -1;
    if (!saver.Start(args) || !saver.ReadLine(line) || line != "ready" || !saver.ReadLine(line) ||
        !ParseSaved(line, result, boxes)) {
      Fail(std::string(KindName(kind)) + ": the saver did not save: " + line);
      saver.Finish(true);
      return figures;
    }
    const std::string what = "full disk " + std::to_string(run);
    TStreams seen;
    if (result == 0) {
      if (boxes != 0) Fail(std::string(KindName(kind)) + " " + what + ": a save that worked showed a box");
      saver.Finish(false);
      AfterCheck(kind, folder, path, Classify(path, old, now, seen), old, now, seen, figures, model, {"filler"}, what);
      continue;
    }
    ++figures.Failed;
    if (boxes == 1)
      ++figures.OneMessage;
    else
      Fail(std::string(KindName(kind)) + " " + what + ": a failed save showed " + std::to_string(boxes) + " boxes");
    // The board on disk is whole while the saver still runs with its edits,
    // and the failed save left nothing of its own beside it.
    TFound found = ClassifyCopy(path, old, now, seen);
    for (const std::string& name : Leftovers(folder, path, {"filler"}))
      Fail(std::string(KindName(kind)) + " " + what + ": the failed save left " + name);
    if (found == TFound::Lost) Fail(std::string(KindName(kind)) + " " + what + ": after the failure: " + Describe(seen, old, now));
    if (found == TFound::New) Fail(std::string(KindName(kind)) + " " + what + ": a failed save wrote the board");
    // Room is made and the same saver saves again.
    fs::remove(filler);
    saver.Send("retry");
    int again = -1, boxesAfter = -1;
    if (!saver.ReadLine(line) || !ParseSaved(line, again, boxesAfter) || again != 0 || boxesAfter != boxes)
      Fail(std::string(KindName(kind)) + " " + what + ": the save after room was made: " + line);
    saver.Finish(false);
    found = Classify(path, old, now, seen);
    if (found == TFound::New) ++figures.Retried;
    else found = TFound::Lost;
    AfterCheck(kind, folder, path, found, old, now, seen, figures, model, {"filler"}, what + " (retried)");
  }
  fs::remove(filler);
  return figures;
}

// ---------------------------------------------------------------- full temporary folder

TFigures RunTempFull(TKind kind, std::mt19937& random) {
  TFigures figures;
  const std::string folder = gOptions.Folder + "/temp-" + KindName(kind);
  const std::string temp = gOptions.Folder + "/tmp-" + KindName(kind);
  const std::string path = BoardPath(folder, kind);
  if (!MountSmall(temp, 1 << 20)) {
    Fail("a small temporary folder cannot be mounted");
    return figures;
  }
  TStreams model;
  if (!StartFolder(kind, folder, gOptions.Seed + 2, model)) return figures;
  const std::string filler = temp + "/filler";
  for (int run = 0; run < gOptions.TempFull; ++run) {
    ++figures.Runs;
    const std::uint32_t seed = gOptions.Seed * 30011u + static_cast<std::uint32_t>(run) * 15485863u + 5u;
    const std::uint32_t seed2 = seed ^ 0x5A5A5A5Au;
    const TStreams old = model;
    TStreams now = old;
    ApplyEdits(now, PlanEdits(SizesOf(old), seed, gOptions.SizeMb));
    TStreams later = now;
    ApplyEdits(later, PlanEdits(SizesOf(now), seed2, gOptions.SizeMb));
    if (!Fill(filler, std::uniform_int_distribution<std::uint64_t>(0, 32 << 10)(random)))
      Fail("the temporary folder cannot be filled");
    // Four pages: the edits' pages must go to the temp file, which refuses them.
    TSaver saver;
    std::string line;
    int result = -1, boxes = -1;
    if (!saver.Start(SaverArgs(kind, path, seed, 4), temp) || !saver.ReadLine(line) || line != "ready" ||
        !saver.ReadLine(line) || !ParseSaved(line, result, boxes)) {
      Fail(std::string(KindName(kind)) + ": the saver did not save: " + line);
      saver.Finish(true);
      return figures;
    }
    const std::string saved = line;
    const std::string what = "full temp folder " + std::to_string(run);
    if (result != 0) {
      ++figures.Failed;
      if (boxes == 1) ++figures.OneMessage;
      else Fail(std::string(KindName(kind)) + " " + what + ": a failed save showed " + std::to_string(boxes) + " boxes");
    } else if (boxes != 0) {
      Fail(std::string(KindName(kind)) + " " + what + ": a save that worked showed a box");
    }
    TStreams seen;
    const TFound found = ClassifyCopy(path, old, now, seen);
    if (found == TFound::Lost || (result == 0 && found != TFound::New))
      Fail(std::string(KindName(kind)) + " " + what + ": " + Describe(seen, old, now));
    // The tick tells of a temp file that refused its pages, once.
    int refused = 0;
    std::sscanf(saved.c_str(), "saved %*d %*d %*d %d", &refused);
    saver.Send("tick");
    saver.Send("tick");
    int ticked = -1, tickedAgain = -1;
    if (!saver.ReadLine(line) || std::sscanf(line.c_str(), "ticked %d", &ticked) != 1 || !saver.ReadLine(line) ||
        std::sscanf(line.c_str(), "ticked %d", &tickedAgain) != 1 || ticked != boxes + refused ||
        tickedAgain != ticked)
      Fail(std::string(KindName(kind)) + " " + what + ": the refused temp file was not told once");
    figures.Told += refused;
    // Room is made; the next edits and their save must give their bytes.
    fs::remove(filler);
    saver.Send("edit " + std::to_string(seed2));
    int again = -1;
    if (!saver.ReadLine(line) || line != "ready" || !saver.ReadLine(line) || !ParseSaved(line, again, boxes) || again != 0)
      Fail(std::string(KindName(kind)) + " " + what + ": the save after room was made: " + line);
    saver.Finish(false);
    // Whether the first save worked or not, the saver's board holds both edits.
    const TStreams& base = found == TFound::New ? now : old;
    TFound after = Classify(path, base, later, seen);
    if (after == TFound::New) ++figures.Retried;
    else after = TFound::Lost;
    AfterCheck(kind, folder, path, after, base, later, seen, figures, model, {}, what + " (after room)");
  }
  return figures;
}

// ---------------------------------------------------------------- main

void PrintFigures(const char* mode, TKind kind, const TFigures& f) {
  std::printf("%-10s %-13s %6d %8d %8d %6d %6d %5d %8d %7d %9d %7d %9d\n", mode, KindName(kind), f.Runs, f.MidSave,
              f.Finished, f.Old, f.New, f.Lost, f.Leftover, f.Failed, f.OneMessage, f.Retried, f.Told);
  std::fflush(stdout);
}

bool ParseOptions(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--kills") gOptions.Kills = std::atoi(next().c_str());
    else if (a == "--disk-full") gOptions.DiskFull = std::atoi(next().c_str());
    else if (a == "--temp-full") gOptions.TempFull = std::atoi(next().c_str());
    else if (a == "--seed") gOptions.Seed = static_cast<std::uint32_t>(std::strtoul(next().c_str(), nullptr, 10));
    else if (a == "--size") gOptions.SizeMb = std::max(1, std::atoi(next().c_str()));
    else if (a == "--folder") gOptions.Folder = next();
    else if (a == "--saver") gOptions.Saver = next();
    else if (a == "--verbose") gOptions.Verbose = true;
    else if (a == "--kinds") {
      gOptions.Kinds.clear();
      std::stringstream list(next());
      for (std::string name; std::getline(list, name, ',');) {
        TKind kind;
        if (!KindFromName(name, kind)) return false;
        gOptions.Kinds.push_back(kind);
      }
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!ParseOptions(argc, argv)) {
    std::fprintf(stderr, "usage: kill_harness [--kills N] [--disk-full N] [--temp-full N] [--kinds a,b] "
                         "[--seed S] [--size MB] [--folder DIR] [--saver PATH] [--verbose]\n");
    return 2;
  }
  char pattern[] = "/tmp/kill_harness_XXXXXX";
  const bool ownFolder = gOptions.Folder.empty();
  if (ownFolder) {
    if (!mkdtemp(pattern)) return 2;
    gOptions.Folder = pattern;
  }
  fs::create_directories(gOptions.Folder);
  // The harness's own temp files stay in its folder.
  setenv("TMPDIR", gOptions.Folder.c_str(), 1);
  TNullDesktop desktop;
  InstallDesktop(&desktop);
  std::mt19937 random(gOptions.Seed);
  std::printf("%-10s %-13s %6s %8s %8s %6s %6s %5s %8s %7s %9s %7s %9s\n", "mode", "kind", "runs", "mid-save",
              "finished", "old", "new", "lost", "leftover", "failed", "1 message", "retried", "temp told");
  {
    TFileM fileM(64);
    for (TKind kind : gOptions.Kinds)
      if (gOptions.Kills > 0) PrintFigures("kill", kind, RunKills(kind, random));
  }
  if (gOptions.DiskFull > 0 || gOptions.TempFull > 0) {
    std::fflush(stdout);
    // Mounts of its own need a process of its own.
    const pid_t child = fork();
    if (child == 0) {
      const bool mounted = EnterPrivateMounts();
      if (!mounted)
        std::printf("no file system of its own can be mounted here: the full disk is a file-size limit, "
                    "and the full temporary folder is left out\n");
      TFileM fileM(64);
      for (TKind kind : gOptions.Kinds)
        if (gOptions.DiskFull > 0) PrintFigures(mounted ? "disk-full" : "fsize", kind, RunDiskFull(kind, random, mounted));
      for (TKind kind : gOptions.Kinds)
        if (mounted && gOptions.TempFull > 0) PrintFigures("temp-full", kind, RunTempFull(kind, random));
      std::fflush(stdout);
      InstallDesktop(nullptr);
      _exit(gFailures == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++gFailures;
  }
  InstallDesktop(nullptr);
  if (ownFolder) {
    std::error_code ignored;
    fs::remove_all(gOptions.Folder, ignored);
  }
  std::printf("%s\n", gFailures == 0 ? "all boards whole" : "FAILURES");
  return gFailures == 0 ? 0 : 1;
}
