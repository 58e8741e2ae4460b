// From the command to the board on screen, measured from outside the
// process as a user sees it: the program started on an X server of its own
// (Xvfb), and an X client that watches for its window to map and for the
// first pixels of the board in it. The watcher looks at the window's pixels
// when the X server reports drawing in it (the DAMAGE extension), watched
// from the moment the window is made, not on a timer nor blindly as it maps:
// reading a window back takes the server a time that grows with the window
// (about 20 ms for a full-screen board against 6 ms for the hello window),
// and a look taken before the program drew would hold the larger window's
// drawing back behind it. For a new board, a board of 10 pages and one of
// 100 pages (200 MB of pictures), each started by a returning user (a home
// folder the program has run in before) and by a first start (a fresh home
// folder for every start: no settings, no caches); peer: a Qt hello-world
// window of the board's own size (the whole screen, as the board's window
// is: mapping and drawing a window costs by its size) started the same way
// in the same run, in a home folder of the same kind. Each is also set
// against the hello window at its own size (1024 x 768), for comparison.
// Also the shared libraries each process has mapped when its first pixels
// show.
// TARMOLA_START_PROGRAM names another build of the program to time instead
// (the figures before a change, for the table of goals).
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "BenchBoard.h"
#include "BenchSupport.h"
#include "BenchWindow.h"
#include "ProgramStart.h"
#include "QuietProcess.h"
#include "model/Obj.h"
#include "model/OpenedRoot.h"
#include "storage/FileM.h"
#include "support/XvfbServer.h"

namespace {

using TClock = std::chrono::steady_clock;

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
// The board's window, which fills the screen.
const std::string kBoardWindowSize = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight);
constexpr int kRuns = 5;
constexpr double kDeadlineSeconds = 30;

struct TStart {
  double Mapped = -1;  // seconds from exec
  double Pixels = -1;
  int Libraries = 0;
};

double Since(TClock::time_point start) { return std::chrono::duration<double>(TClock::now() - start).count(); }

// The shared libraries the process has mapped.
int MappedLibraries(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::set<std::string> files;
  std::string line;
  while (std::getline(maps, line)) {
    const std::size_t slash = line.find('/');
    if (slash == std::string::npos) continue;
    const std::string path = line.substr(slash);
    if (path.find(".so") != std::string::npos) files.insert(path);
  }
  return static_cast<int>(files.size());
}

// Whether the window shows what its program drew: more than one colour
// other than black (the server's black under a window not yet painted). A
// window only filled with one colour, as the program's is before the board
// is drawn, does not count; the board's tool buttons or the hello window's
// greeting do.
bool ShowsContent(xcb_connection_t* x, xcb_window_t window, int width, int height) {
  xcb_get_image_reply_t* reply = xcb_get_image_reply(
      x, xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, static_cast<std::uint16_t>(width),
                       static_cast<std::uint16_t>(height), ~0u),
      nullptr);
  if (!reply) return false;
  bool shown = false;
  const int length = xcb_get_image_data_length(reply);
  if (reply->depth == 24 && length >= width * height * 4) {
    const std::uint8_t* data = xcb_get_image_data(reply);
    std::uint32_t first = 0;
    for (int i = 0; i < width * height && !shown; ++i) {
      std::uint32_t p;
      std::memcpy(&p, data + 4 * static_cast<std::size_t>(i), 4);
      p &= 0xFFFFFF;
      if (p == 0) continue;
      if (first == 0)
        first = p;
      else
        shown = p != first;
    }
  }
  free(reply);
  return shown;
}

// Whether a start finds the home folder its program ran in before, or a
// new one, as a user's first start does.
enum class THome { Returning, Fresh };

// A folder of its own under the benchmark's.
std::string NewFolder(const char* name) {
  std::string pattern = bench_board::TempFolder() + "/" + name + "XXXXXX";
  return mkdtemp(pattern.data()) ? pattern : std::string();
}

TStart Run(xcb_connection_t* x, int damageEvents, std::vector<std::string> args, const std::string& home,
           std::vector<std::string> env) {
  TStart start;
  env.push_back("HOME=" + home);
  // Each start is a first instance: none hands its file to one killed before.
  env.push_back("XDG_RUNTIME_DIR=" + NewFolder("run"));
  const TClock::time_point begin = TClock::now();
  const pid_t pid = SpawnQuietly(std::move(args), std::move(env));
  if (pid < 0) return start;
  // Drawing is watched from the moment each window is made, so that the
  // window that maps is looked at only when the server reports drawing in
  // it. A look costs the server a read-back of the whole window (more for a
  // larger one), and one taken blindly as the window maps would hold back
  // the program's first drawing behind it.
  struct TWatch {
    xcb_damage_damage_t Damage = XCB_NONE;
    std::uint16_t Sequence = 0;  // of the request that made it
  };
  std::map<xcb_window_t, TWatch> watches;
  xcb_window_t window = XCB_NONE;
  xcb_damage_damage_t damage = XCB_NONE;
  // A look at the window's pixels is due: the server reported drawing in it
  // since the last look (or it mapped before its drawing was watched).
  bool look = false;
  pollfd fd{xcb_get_file_descriptor(x), POLLIN, 0};
  while (Since(begin) < kDeadlineSeconds && start.Pixels < 0) {
    if (!look) poll(&fd, 1, 1);
    while (xcb_generic_event_t* event = xcb_poll_for_event(x)) {
      const int type = event->response_type & 0x7F;
      if (type == XCB_CREATE_NOTIFY && window == XCB_NONE) {
        const auto* create = reinterpret_cast<xcb_create_notify_event_t*>(event);
        if (!create->override_redirect && !watches.count(create->window)) {
          TWatch watch{xcb_generate_id(x), 0};
          watch.Sequence = static_cast<std::uint16_t>(
              xcb_damage_create(x, watch.Damage, create->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY).sequence);
          watches[create->window] = watch;
          xcb_flush(x);
        }
      } else if (type == XCB_MAP_NOTIFY && window == XCB_NONE) {
        const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(x, xcb_get_geometry(x, map->window), nullptr);
        if (!map->override_redirect && geometry && geometry->width >= 200 && geometry->height >= 200) {
          window = map->window;
          start.Mapped = Since(begin);
          auto found = watches.find(window);
          // The server numbers each event with the last request of ours it
          // had done: a map numbered before the watch began may have been
          // drawn in unseen, and is looked at once.
          const bool watchedBefore =
              found != watches.end() && static_cast<std::uint16_t>(map->sequence - found->second.Sequence) < 0x8000;
          if (found == watches.end()) {
            found = watches.emplace(window, TWatch{xcb_generate_id(x), 0}).first;
            xcb_damage_create(x, found->second.Damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
          }
          damage = found->second.Damage;
          look = !watchedBefore;
        }
        free(geometry);
      } else if (damage != XCB_NONE && type == damageEvents + XCB_DAMAGE_NOTIFY &&
                 reinterpret_cast<xcb_damage_notify_event_t*>(event)->drawable == window) {
        look = true;
      }
      free(event);
    }
    if (look) {
      look = false;
      const double lookedAt = Since(begin);
      // Re-armed before the look: drawing after it is reported again.
      xcb_damage_subtract(x, damage, XCB_NONE, XCB_NONE);
      // The program may size its window again after mapping it.
      xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr);
      if (geometry && ShowsContent(x, window, geometry->width, geometry->height)) start.Pixels = lookedAt;
      free(geometry);
    }
  }
  for (const auto& [made, watch] : watches) xcb_damage_destroy(x, watch.Damage);
  start.Libraries = MappedLibraries(pid);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  xcb_flush(x);
  while (xcb_generic_event_t* event = xcb_poll_for_event(x)) free(event);
  return start;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? -1 : values[values.size() / 2];
}

// A board of pages of 20 picture parts each, saved as the program saves.
std::string SavedPagesBoard(int pages) {
  std::unique_ptr<TObj> root = bench_board::PicturePages(pages, 20, 160);
  // The program's boards have an image root; another root would be
  // converted at every open.
  MakeOpenedRootImage(*root);
  const std::string path = bench_board::TempFolder() + "/pages" + std::to_string(pages) + ".tmr";
  return root->SaveBoard(path, false, -1) == 0 ? path : std::string();
}

}  // namespace

int main() {
  TFileM files;
  const std::string tenPages = SavedPagesBoard(10), hundredPages = SavedPagesBoard(100);
  TXvfbServer server(kScreenWidth, kScreenHeight);
  if (!server.Running()) {
    std::printf("No X server (%s): the start-up is measured on Xvfb only.\n", server.Failure().c_str());
    return 0;
  }
  xcb_connection_t* x = xcb_connect(server.Display().c_str(), nullptr);
  if (xcb_connection_has_error(x)) return 1;
  const xcb_query_extension_reply_t* damageExtension = xcb_get_extension_data(x, &xcb_damage_id);
  if (!damageExtension || !damageExtension->present) {
    std::printf("The X server has no DAMAGE extension: the start-up is not timed.\n");
    return 0;
  }
  free(xcb_damage_query_version_reply(
      x, xcb_damage_query_version(x, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), nullptr));
  const int damageEvents = damageExtension->first_event;
  xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(x);
  const std::vector<std::string> env{"DISPLAY=" + server.Display(), "QT_QPA_PLATFORM=xcb",
                                     "PATH=" + std::string(getenv("PATH") ? getenv("PATH") : "/usr/bin")};
  struct TCase {
    const char* name;
    std::vector<std::string> args;
    THome home;
    // The peer's case this one is set against, and the goal's ratio; none
    // for the peers themselves.
    int peer;
    double goal;
    std::vector<TStart> starts;
  };
  const char* other = getenv("TARMOLA_START_PROGRAM");
  const std::string program = other && *other ? other : TARMOLA_PROGRAM;
  std::printf("Program timed: %s\n", program.c_str());
  std::vector<TCase> cases{{"hello, returning", {HELLO_PROGRAM}, THome::Returning, -1, 0, {}},
                           {"hello, first start", {HELLO_PROGRAM}, THome::Fresh, -1, 0, {}},
                           {"new board, returning", {program}, THome::Returning, 8, 1.3, {}},
                           {"new board, first start", {program}, THome::Fresh, 9, 1.3, {}},
                           {"10 pages, returning", {program, tenPages}, THome::Returning, 8, 1.5, {}},
                           {"10 pages, first start", {program, tenPages}, THome::Fresh, 9, 1.5, {}},
                           {"100 pages, returning", {program, hundredPages}, THome::Returning, 8, 1.5, {}},
                           {"100 pages, first start", {program, hundredPages}, THome::Fresh, 9, 1.5, {}},
                           {"hello at board size, ret.", {HELLO_PROGRAM, kBoardWindowSize}, THome::Returning, -1, 0, {}},
                           {"hello at board size, first", {HELLO_PROGRAM, kBoardWindowSize}, THome::Fresh, -1, 0, {}}};
  // A returning user's home: one for the peer, one for the program, each
  // made by its warm-up start.
  const std::string helloHome = NewFolder("hellohome"), programHome = NewFolder("home");
  const auto homeOf = [&](const TCase& c) {
    if (c.home == THome::Fresh) return NewFolder("fresh");
    return c.args.front() == HELLO_PROGRAM ? helloHome : programHome;
  };
  // One warm-up of each, then the runs taken in turn.
  for (TCase& c : cases) Run(x, damageEvents, c.args, homeOf(c), env);
  for (int run = 0; run < kRuns; ++run)
    for (TCase& c : cases) c.starts.push_back(Run(x, damageEvents, c.args, homeOf(c), env));
  const std::string load = bench_window::MachineLoad();
  std::printf("\nFrom exec to the window mapped and to its first drawn pixels, on Xvfb %d x %d, "
              "medians of %d (machine load %s):\n",
              kScreenWidth, kScreenHeight, kRuns, load.c_str());
  std::vector<double> pixels;
  std::vector<bool> allShown;
  for (TCase& c : cases) {
    std::vector<double> mapped, shown;
    int libraries = 0;
    bool all = true;
    for (const TStart& s : c.starts) {
      mapped.push_back(s.Mapped);
      shown.push_back(s.Pixels < 0 ? kDeadlineSeconds : s.Pixels);
      all = all && s.Pixels >= 0;
      libraries = std::max(libraries, s.Libraries);
    }
    allShown.push_back(all);
    if (!all) std::printf("  %s: no first pixels within %.0f s in some runs (counted as %.0f s)\n", c.name,
                          kDeadlineSeconds, kDeadlineSeconds);
    pixels.push_back(Median(shown));
    std::printf("  %-24s mapped %.3f s, first pixels %.3f s (%.3f-%.3f), %d shared libraries mapped\n", c.name,
                Median(mapped), Median(shown), *std::min_element(shown.begin(), shown.end()),
                *std::max_element(shown.begin(), shown.end()), libraries);
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const TCase& c = cases[i];
    if (c.peer < 0) continue;
    const std::size_t peer = static_cast<std::size_t>(c.peer);
    const double ratio = pixels[i] / pixels[peer];
    char goal[160];
    std::snprintf(goal, sizeof goal, "1 start: exec to first board pixels within %.1f x a Qt hello window of its size, %s",
                  c.goal, c.name);
    PrintGoal(goal, Figure(pixels[i], 3, "s") + ", load " + load, cases[peer].name + std::string(" ") +
              Figure(pixels[peer], 3, "s"), ratio, allShown[peer] && allShown[i] && ratio <= c.goal);
  }
  // The same starts against the hello window at its own, smaller size
  // (cases 0 and 1).
  std::printf("against the hello window at 1024 x 768:");
  for (std::size_t i = 2; i < 8; ++i) std::printf(" %s %.2f;", cases[i].name, pixels[i] / pixels[i % 2]);
  std::printf("\n");
  xcb_disconnect(x);
  return 0;
}
