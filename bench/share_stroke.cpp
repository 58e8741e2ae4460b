// A shared stroke as the class sees it: a pen stroke handed as input to the
// serving board's main window, over loopback TCP to a joined board, until the
// joined board's window has painted the stroke's pixels. The two boards are
// two processes, each the program's own modules, main window, run loop and
// socket wake-ups on a Qt event loop: the program keeps one board per
// process (its modules are global), so two windows of one process cannot
// both be boards. The joined board reports the end of the paint that put
// the ink on its window (checked in its window's pixels) on the machine's
// monotonic clock, which both processes share.
//
// Peer, in the same two processes and event loops, stroke for stroke: a bare
// widget takes the same input and, at the stroke's end, writes as many bytes
// as the serving board sent for its stroke to a raw loopback TCP socket; a
// bare widget of the other process reads them, draws the stroke and repaints
// it at once.

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QSocketNotifier>
#include <QTabletEvent>
#include <QWidget>
#include <QBackingStore>

#include <dirent.h>
#include <fcntl.h>
#include <linux/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BenchWindow.h"
#include "LoopbackSockets.h"
#include "app/qt/ShareWakeups.h"
#include "board/TmExeDM.h"
#include "board/ToolButtonCode.h"
#include "net/FreePort.h"
#include "net/Net.h"
#include "storage/FileM.h"

namespace {

using bench_window::RunEvents;
using bench_window::TPaintLog;

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kStrokes = 15;
constexpr int kMoves = 24;
// Between two moves of the pen, as a tablet reports them.
constexpr double kMoveMs = 5;
constexpr double kGoalMs = 1.0;

// ---- Between the two processes ----

bool WriteAll(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, void* data, std::size_t size, int timeoutMs = 20000) {
  auto* p = static_cast<std::uint8_t*>(data);
  while (size > 0) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, timeoutMs) <= 0) return false;
    const ssize_t n = read(fd, p, size);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

std::int64_t Nanoseconds(TBenchClock::time_point t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// What the serving side asks of the joined side.
struct TWatch {
  enum : std::int32_t { Board = 0, Peer = 1, Quit = 2 };
  std::int32_t Window;
  std::int32_t X, Y;
};
// The joined side's answer: the end of the paint that inked the pixel
// (monotonic nanoseconds), 0 when none came within the deadline.
struct TShown {
  std::int64_t PaintEnd;
};

// ---- Pixels as the window shows them ----

// The window's backing store as a picture (the raster platforms keep one).
const QImage* WindowPixels(QWidget& window) {
  QBackingStore* store = window.backingStore();
  QPaintDevice* device = store ? store->paintDevice() : nullptr;
  return device && device->devType() == QInternal::Image ? static_cast<const QImage*>(device) : nullptr;
}

QRgb PixelOf(QWidget& window, QPoint at) {
  const QImage* image = WindowPixels(window);
  return image && image->rect().contains(at) ? image->pixel(at) : 0;
}

// ---- The peer's widgets ----

// Takes the stroke as input and writes each new segment, padded to the
// byte count it is given, to its socket at once.
class TBareSender : public QWidget {
 public:
  TBareSender(int socket, const std::size_t& bytes) : Socket(socket), Bytes(bytes) { resize(kWidth, kHeight); }

 protected:
  void mousePressEvent(QMouseEvent* event) override { Last = event->position().toPoint(); }
  void mouseMoveEvent(QMouseEvent* event) override {
    const QPoint at = event->position().toPoint();
    std::vector<std::uint8_t> message(std::max<std::size_t>(Bytes, 12), 0);
    const auto size = static_cast<std::uint32_t>(message.size());
    const std::int16_t ends[4] = {static_cast<std::int16_t>(Last.x()), static_cast<std::int16_t>(Last.y()),
                                  static_cast<std::int16_t>(at.x()), static_cast<std::int16_t>(at.y())};
    std::memcpy(message.data(), &size, 4);
    std::memcpy(message.data() + 4, ends, 8);
    WriteAll(Socket, message.data(), message.size());
    Last = at;
  }

 private:
  int Socket;
  const std::size_t& Bytes;
  QPoint Last;
};

// Reads a stroke from its socket as the bytes come, then draws it into its
// picture and repaints the changed rectangle at once.
class TBareReceiver : public QWidget {
 public:
  TBareReceiver(int socket, TPaintLog& log)
      : Socket(socket), Notifier(socket, QSocketNotifier::Read), Picture(kWidth, kHeight, QImage::Format_RGB32),
        Log(log) {
    Picture.fill(Qt::white);
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(kWidth, kHeight);
    QObject::connect(&Notifier, &QSocketNotifier::activated, [this] { Read(); });
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    {
      QPainter painter(this);
      for (const QRect& r : event->region()) painter.drawImage(r, Picture, r);
    }
    Log.Add(event->region());
  }

 private:
  void Read() {
    std::uint8_t buffer[65536];
    const ssize_t n = read(Socket, buffer, sizeof buffer);
    if (n <= 0) {
      Notifier.setEnabled(false);
      return;
    }
    Pending.insert(Pending.end(), buffer, buffer + n);
    while (Pending.size() >= 12) {
      std::uint32_t size = 0;
      std::memcpy(&size, Pending.data(), 4);
      if (size < 12 || Pending.size() < size) return;
      std::int16_t ends[4];
      std::memcpy(ends, Pending.data() + 4, 8);
      Pending.erase(Pending.begin(), Pending.begin() + size);
      const QPoint from(ends[0], ends[1]), to(ends[2], ends[3]);
      {
        QPainter painter(&Picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0x20, 0x40, 0xC0), 3, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(from, to);
      }
      repaint(QRect(from, to).normalized().adjusted(-3, -3, 3, 3));
    }
  }

  int Socket;
  QSocketNotifier Notifier;
  QImage Picture;
  TPaintLog& Log;
  std::vector<std::uint8_t> Pending;
};

// ---- Sockets ----

void NoDelay(int s) {
  const int on = 1;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// The bytes this process's TCP sockets (but one) have had taken by the other
// end so far.
std::uint64_t BytesSent(int except) {
  std::uint64_t sum = 0;
  DIR* folder = opendir("/proc/self/fd");
  if (!folder) return 0;
  while (const dirent* entry = readdir(folder)) {
    const int fd = std::atoi(entry->d_name);
    struct stat status {};
    if (fd <= 2 || fd == except || fstat(fd, &status) != 0 || !S_ISSOCK(status.st_mode)) continue;
    tcp_info info{};
    socklen_t length = sizeof info;
    if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 && length >= sizeof info) sum += info.tcpi_bytes_acked;
  }
  closedir(folder);
  return sum;
}

// ---- The program ----

// The board of this process on a share port nobody holds.
void UseFreePorts() {
  for (std::int32_t& port : TmExeDM->SharePorts) port = FreePort();
}

bool RunUntil(const std::function<bool()>& done, int ms) {
  for (int waited = 0; waited < ms; waited += 10) {
    if (done()) return true;
    RunEvents(10);
  }
  return done();
}

std::string BoardFile() {
  TFileM files;
  return bench_board::SavedMixedBoard("share.tmr", kWidth, kHeight, 0, 0);
}

// ---- The joined process ----

[[noreturn]] void JoinedSide(int commands, int answers, char* name) {
  bench_window::PrepareProcess();
  int argc = 1;
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  const std::string board = BoardFile();
  bench_window::TProgramWindow program(board, kWidth, kHeight);
  TQtShareWakeups wakeups(RunMainLoopTick);
  std::int32_t ports[2] = {0, 0};  // the serving board's, the peer's
  if (!program.Started() || !ReadAll(commands, ports, sizeof ports)) _exit(2);
  NetF->StopSharing();
  UseFreePorts();
  TmExeDM->AutoStartNetServer = 0;
  TmExeDM->AutoStartNetConnect = 1;
  TmExeDM->LinkName = "127.0.0.1:" + std::to_string(ports[0]);
  NetF->StartForBoard(MainForRunF->BoardRoot());
  const bool joined = RunUntil([] { return NetF->IsClient(); }, 10000);
  // The whole board arrives and is shown before the first stroke.
  RunEvents(500);
  const int peerSocket = ConnectToLoopback(ports[1]);
  NoDelay(peerSocket);
  TPaintLog peerPaints;
  TBareReceiver receiver(peerSocket, peerPaints);
  receiver.show();
  RunEvents(100);
  const char ready = joined && peerSocket >= 0 ? 'J' : 'N';
  if (!WriteAll(answers, &ready, 1) || ready != 'J') _exit(3);

  TWatch watch{};
  bool watching = false;
  QWidget* window = nullptr;
  TPaintLog* log = nullptr;
  QRgb before = 0;
  TBenchClock::time_point since;
  QSocketNotifier asked(commands, QSocketNotifier::Read);
  QObject::connect(&asked, &QSocketNotifier::activated, [&] {
    if (!ReadAll(commands, &watch, sizeof watch) || watch.Window == TWatch::Quit) _exit(0);
    window = watch.Window == TWatch::Board ? static_cast<QWidget*>(&program.Window()) : &receiver;
    log = watch.Window == TWatch::Board ? &program.Paints : &peerPaints;
    log->Clear();
    before = PixelOf(*window, {watch.X, watch.Y});
    since = TBenchClock::now();
    watching = true;
    const char ack = 'W';
    WriteAll(answers, &ack, 1);
  });
  for (;;) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (!watching) continue;
    const QPoint at(watch.X, watch.Y);
    TShown shown{0};
    if (log->Covered(since, at) && PixelOf(*window, at) != before) {
      // The latest paint over the pixel is the one that inked it.
      for (const TPaintLog::TPaint& paint : log->Paints)
        if (paint.Region.contains(at)) shown.PaintEnd = Nanoseconds(paint.End);
    } else if (TBenchClock::now() - since < std::chrono::seconds(5)) {
      continue;
    }
    watching = false;
    WriteAll(answers, &shown, sizeof shown);
  }
}

// ---- The serving process ----

void SendMouse(QWidget& window, QEvent::Type type, QPointF at) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, at, at, window.mapToGlobal(at), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(&window, &event);
}

// One stroke's trip: from the move that drew the watched point to the
// other window's paint that shows it, and the bytes the serving side sent
// for the whole stroke.
struct TTrip {
  double Ms = -1;
  std::uint64_t Bytes = 0;
};

class TServingSide {
 public:
  TServingSide(int commands, int answers) : Commands(commands), Answers(answers) {}

  // A straight stroke across the board at the row, given as input to window
  // a move every few milliseconds as a pen reports them; the joined side
  // watches the end of its middle move in the window of that kind. A shared
  // stroke shows on the other board as it is drawn.
  TTrip Stroke(QWidget& window, std::int32_t kind, int row, int exceptSocket) {
    const int y = 40 + row * (kHeight - 80) / kStrokes;
    const int x0 = 100, step = 12, watched = kMoves / 2;
    const TWatch watch{kind, x0 + step * watched, y};
    char ack = 0;
    if (!WriteAll(Commands, &watch, sizeof watch) || !ReadAll(Answers, &ack, 1)) return {};
    const std::uint64_t sentBefore = BytesSent(exceptSocket);
    SendMouse(window, QEvent::MouseButtonPress, QPointF(x0, y));
    TBenchClock::time_point drawn;
    for (int i = 1; i <= kMoves; ++i) {
      RunEvents(kMoveMs);
      if (i == watched) drawn = TBenchClock::now();
      SendMouse(window, QEvent::MouseMove, QPointF(x0 + step * i, y));
    }
    RunEvents(kMoveMs);
    SendMouse(window, QEvent::MouseButtonRelease, QPointF(x0 + step * kMoves, y));
    // This side's loop runs on (it sends) until the other side answers.
    bool answered = false;
    QSocketNotifier told(Answers, QSocketNotifier::Read);
    QObject::connect(&told, &QSocketNotifier::activated, [&] {
      told.setEnabled(false);
      answered = true;
    });
    while (!answered) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    TShown shown{};
    if (!ReadAll(Answers, &shown, sizeof shown) || shown.PaintEnd == 0) return {};
    // What the stroke's end sends has gone too.
    RunEvents(30);
    TTrip trip;
    trip.Ms = static_cast<double>(shown.PaintEnd - Nanoseconds(drawn)) / 1e6;
    trip.Bytes = BytesSent(exceptSocket) - sentBefore;
    return trip;
  }

 private:
  int Commands, Answers;
};

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  int down[2], up[2];
  if (pipe(down) != 0 || pipe(up) != 0) return 1;
  const pid_t joined = fork();
  if (joined == 0) {
    close(down[1]);
    close(up[0]);
    JoinedSide(down[0], up[1], argv[0]);
  }
  close(down[0]);
  close(up[1]);
  const int commands = down[1], answers = up[0];

  bench_window::PrepareProcess();
  QApplication app(argc, argv);
  const std::string board = BoardFile();
  int result = 1;
  {
    bench_window::TProgramWindow program(board, kWidth, kHeight);
    TQtShareWakeups wakeups(RunMainLoopTick);
    TTmExeDM& dm = *TmExeDM;
    NetF->StopSharing();
    UseFreePorts();
    dm.AutoStartNetServer = 1;
    dm.AutoStartNetConnect = 0;
    NetF->StartForBoard(MainForRunF->BoardRoot());
    const int peerPort = FreePort();
    const int listener = ListenOnLoopback(peerPort, 1);
    const bool serving = RunUntil([] { return NetF->IsServing(); }, 10000);
    const std::int32_t ports[2] = {NetF->SharePort, peerPort};
    char ready = 0;
    if (!program.Started() || !serving || listener < 0 || !WriteAll(commands, ports, sizeof ports)) {
      std::fprintf(stderr, "the serving board did not start\n");
    } else {
      // The joined side connects to the peer only once it joined; this board
      // serves it meanwhile.
      RunUntil([&] {
        pollfd told{answers, POLLIN, 0};
        return poll(&told, 1, 0) > 0 && read(answers, &ready, 1) >= 0;
      }, 30000);
    }
    const int peerSocket = ready == 'J' ? accept(listener, nullptr, nullptr) : -1;
    if (peerSocket < 0) {
      std::fprintf(stderr, "the other board did not join\n");
    } else {
      NoDelay(peerSocket);
      dm.CurrentTool = dm.LastPenSlot = ToolButtonCode::Pen0;
      std::size_t peerBytes = 0;
      TBareSender sender(peerSocket, peerBytes);
      sender.show();
      TServingSide side(commands, answers);
      std::vector<double> ours, peers;
      std::vector<double> bytes;
      int lost = 0;
      RunEvents(300);
      for (int row = 0; row < kStrokes; ++row) {
        const TTrip trip = side.Stroke(program.Window(), TWatch::Board, row, peerSocket);
        // What follows a stroke on the board (its quick buttons) is put away.
        dm.HideQuickButtons();
        if (trip.Ms < 0) {
          ++lost;
          continue;
        }
        // The peer writes as many bytes for each move as the board sent for
        // each input event of its stroke.
        peerBytes = static_cast<std::size_t>(trip.Bytes / (kMoves + 2));
        const TTrip peer = side.Stroke(sender, TWatch::Peer, row, peerSocket);
        if (peer.Ms < 0) {
          ++lost;
          continue;
        }
        ours.push_back(trip.Ms);
        peers.push_back(peer.Ms);
        bytes.push_back(static_cast<double>(trip.Bytes));
        std::printf("  stroke %2d: ours %8.3f ms, peer %8.3f ms, %6.0f bytes\n", row, trip.Ms, peer.Ms,
                    static_cast<double>(trip.Bytes));
        RunEvents(50);
      }
      const TSpread our = SpreadOf(ours), peer = SpreadOf(peers), sent = SpreadOf(bytes);
      const std::string load = bench_window::MachineLoad();
      std::printf(
          "A stroke from the serving board's input to the joined board's window pixels, %zu strokes of %d moves "
          "(%zu lost; machine load %s)\n",
          ours.size(), kMoves, static_cast<std::size_t>(lost), load.c_str());
      std::printf("  ours: median %.3f ms, p90 %.3f, max %.3f; peer: median %.3f ms, p90 %.3f, max %.3f; "
                  "ratio %.2f; %.0f bytes a stroke (median)\n",
                  our.Median, our.P90, our.Max, peer.Median, peer.P90, peer.Max,
                  peer.Median > 0 ? our.Median / peer.Median : 0.0, sent.Median);
      PrintGoal("sharing: a stroke from one board's input to the other board's window, median (< 1 ms)",
                Figure(our.Median, 3, "ms") + " (load " + load + ")", "raw TCP relay " + Figure(peer.Median, 3, "ms"),
                peer.Median > 0 ? our.Median / peer.Median : 0.0, ours.size() >= 5 && our.Median < kGoalMs);
      result = ours.size() >= 5 ? 0 : 1;
      close(peerSocket);
    }
    if (listener >= 0) close(listener);
    const TWatch quit{TWatch::Quit, 0, 0};
    WriteAll(commands, &quit, sizeof quit);
  }
  int status = 0;
  for (int waited = 0; waitpid(joined, &status, WNOHANG) != joined; waited += 10) {
    if (waited > 5000) {
      kill(joined, SIGKILL);
      waitpid(joined, &status, 0);
      break;
    }
    usleep(10000);
  }
  return result;
}
