// Pen latency as the teacher feels it: from the Qt input event (a mouse move
// with the button down, a pen move) handed to the program's own main window
// class, to the end of the window's paint that covers the new end of the
// stroke, with the run loop's timers running as in the program, on a board of
// 50 parts, at 1920 x 1080 and 3840 x 2160. Five strokes of 80 moves each;
// each move comes after a random pause, so that moves fall at every phase of
// the run loop's 10 ms tick. Five repetitions, each with a window of its own:
// the median of their medians and of their 99th percentiles is reported,
// with the spread of the medians and the machine's load. Each move is kept
// with its place in the run and the page faults taken while it was handled:
// the slowest moves are listed, so that a tail can be traced to what the
// program did then (a stroke's first move, fresh memory faulted in).
//
// Peer, in the same run and timed the same way: a bare Qt widget that draws
// the same segment into its own picture and repaints the changed rectangle at
// once, the least a Qt program does to show a stroke.

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QWidget>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "BenchWindow.h"
#include "ProgramStart.h"
#include "board/TmExeDM.h"
#include "board/ToolButtonCode.h"
#include "script/run/SimMain.h"
#include "storage/FileM.h"
#include "app/PartHitTests.h"
#include "app/PointerRouting.h"
#include "app/WindowPicture.h"

namespace {

using bench_window::TPaintLog;

constexpr int kRepetitions = 5;
constexpr int kStrokes = 5;
constexpr int kMoves = 80;
constexpr int kParts = 50;

// A figure-eight over the middle of the board, about 8 pixels a move at
// 1920 x 1080.
QPointF StrokePoint(int step, int width, int height) {
  const double t = step * 0.006;
  return {width / 2.0 + width * 0.35 * std::sin(t), height / 2.0 + height * 0.35 * std::sin(2 * t)};
}

// The bare widget: a picture, a segment drawn into it per move and the
// changed rectangle repainted at once.
class TBareView : public QWidget {
 public:
  TBareView(int width, int height, TPaintLog& log) : Picture(width, height, QImage::Format_RGB32), Log(log) {
    Picture.fill(Qt::white);
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(width, height);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override { Last = event->position().toPoint(); }
  void mouseMoveEvent(QMouseEvent* event) override {
    const QPoint at = event->position().toPoint();
    {
      QPainter painter(&Picture);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(QPen(QColor(0x20, 0x40, 0xC0), 6, Qt::SolidLine, Qt::RoundCap));
      painter.drawLine(Last, at);
    }
    const QRect changed = QRect(Last, at).normalized().adjusted(-4, -4, 4, 4);
    Last = at;
    repaint(changed);
  }
  void paintEvent(QPaintEvent* event) override {
    {
      QPainter painter(this);
      for (const QRect& r : event->region()) painter.drawImage(r, Picture, r);
    }
    Log.Add(event->region());
  }

 private:
  QImage Picture;
  QPoint Last;
  TPaintLog& Log;
};

// Each figure of the spreads, the median over the repetitions; the largest
// of the maxima.
TSpread MedianOf(const std::vector<TSpread>& spreads) {
  const auto median = [&](double TSpread::*field) {
    std::vector<double> values;
    for (const TSpread& s : spreads) values.push_back(s.*field);
    return SpreadOf(values).Median;
  };
  TSpread m{median(&TSpread::Median), median(&TSpread::P90), median(&TSpread::P99), 0};
  for (const TSpread& s : spreads) m.Max = std::max(m.Max, s.Max);
  return m;
}

// "lowest-highest ms" of the repetitions' medians.
std::string MedianRange(const std::vector<TSpread>& spreads) {
  std::vector<double> medians;
  for (const TSpread& s : spreads) medians.push_back(s.Median);
  const auto [low, high] = std::minmax_element(medians.begin(), medians.end());
  char text[64];
  std::snprintf(text, sizeof text, "%.3f-%.3f ms", *low, *high);
  return text;
}

// One timed move: the milliseconds to its paint, its place in the run and
// the minor page faults the process took while the move was handled.
struct TMove {
  double Ms;
  int Repetition, Stroke, Move;
  long Faults;
};

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

std::vector<double> Milliseconds(const std::vector<TMove>& moves) {
  std::vector<double> ms;
  for (const TMove& move : moves) ms.push_back(move.Ms);
  return ms;
}

// "the faults of all moves; the slowest moves as repetition.stroke.move ms (faults)".
std::string SlowestMoves(std::vector<TMove> moves, int count) {
  long faults = 0;
  for (const TMove& move : moves) faults += move.Faults;
  std::sort(moves.begin(), moves.end(), [](const TMove& a, const TMove& b) { return a.Ms > b.Ms; });
  std::string text = std::to_string(faults) + " page faults; slowest";
  for (int i = 0; i < count && i < static_cast<int>(moves.size()); ++i) {
    char item[64];
    std::snprintf(item, sizeof item, " %d.%d.%d %.2f (%ld)", moves[i].Repetition, moves[i].Stroke, moves[i].Move,
                  moves[i].Ms, moves[i].Faults);
    text += item;
  }
  return text;
}

struct TResult {
  std::vector<TMove> Mouse;
  std::vector<TMove> Pen;
  int Lost = 0;
  // From the board's start to the end of its idle warming.
  double SettleMs = -1;
};

template <typename Send>
void TimeStroke(TPaintLog& log, int width, int height, int first, int repetition, int stroke, std::mt19937& random,
                int& lost, std::vector<TMove>& moves, Send send) {
  std::uniform_real_distribution<double> pause(0, 12);
  send(QEvent::MouseButtonPress, StrokePoint(first, width, height));
  bench_window::RunEvents(30);
  for (int step = first + 1; step <= first + kMoves; ++step) {
    bench_window::RunEvents(pause(random));
    const QPointF at = StrokePoint(step, width, height);
    log.Clear();
    const long faults = MinorFaults();
    const auto start = TBenchClock::now();
    send(QEvent::MouseMove, at);
    // The paint ended within the event (its end is logged): counting after
    // it adds nothing to the time.
    const long taken = MinorFaults() - faults;
    const double ms = bench_window::MillisecondsToPaint(log, start, at.toPoint());
    if (ms < 0)
      ++lost;
    else
      moves.push_back({ms, repetition, stroke, step - first, taken});
  }
  send(QEvent::MouseButtonRelease, StrokePoint(first + kMoves, width, height));
  bench_window::RunEvents(50);
  // A stroke around a part selects it; the next stroke starts as the first.
  if (SimMainF) SimMainF->SelectPart(nullptr);
  bench_window::RunEvents(20);
}

// Whether a press at the step's point lands on the board itself, where the
// pen draws (on a part it would take the part). The bare widget has no parts.
using TFreeAt = bool (*)(QPointF);
bool Anywhere(QPointF) { return true; }
bool OffTheParts(QPointF at) {
  if (!MainForRunF) return true;
  THitZone zone = THitZone::None;
  TMainForRunF& form = *MainForRunF;
  const auto [x, y] = form.Viewport().ClientToImage(at.x(), at.y());
  // A pen's press takes a part whose box holds the point, as well.
  const TObj* boxed = form.HitTests().HitTestVisibleParts(x, y, false);
  return !form.HitTests().HitTestParts(x, y, zone) && (!boxed || boxed == form.ShownBoard());
}

// kStrokes strokes of kMoves moves, each pressed where the pen draws;
// `send(type, point)` hands one event to the window. Each move timed to its
// paint.
template <typename Send>
std::vector<TMove> TimeStrokes(TPaintLog& log, int width, int height, int repetition, std::mt19937& random, int& lost,
                               TFreeAt free, Send send) {
  std::vector<TMove> moves;
  int first = 0;
  for (int stroke = 0; stroke < kStrokes; ++stroke) {
    while (!free(StrokePoint(first, width, height))) ++first;
    TimeStroke(log, width, height, first, repetition, stroke, random, lost, moves, send);
    first += kMoves;
  }
  return moves;
}

void SendMouse(QWidget& window, QEvent::Type type, QPointF at) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, at, at, window.mapToGlobal(at), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(&window, &event);
}

void SendPen(QWidget& window, const QPointingDevice& pen, QEvent::Type mouseType, QPointF at) {
  const QEvent::Type type = mouseType == QEvent::MouseButtonPress   ? QEvent::TabletPress
                            : mouseType == QEvent::MouseButtonRelease ? QEvent::TabletRelease
                                                                      : QEvent::TabletMove;
  const Qt::MouseButton button = type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons buttons = type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton;
  QTabletEvent event(type, &pen, at, window.mapToGlobal(at), 0.6, 0, 0, 0, 0, 0, Qt::NoModifier, button, buttons);
  QApplication::sendEvent(&window, &event);
}

// The stroke drew: ink in the drawing layer.
bool Inked() {
  const TTmExeDM& dm = *TmExeDM;
  if (!dm.DrawBuffer) return false;
  for (std::int64_t i = 0; i < std::int64_t{dm.DrawWidth} * dm.DrawHeight; ++i)
    if (dm.DrawBuffer[i] >= 64) return true;
  return false;
}

TResult Program(const std::string& board, int width, int height, int repetition, const QPointingDevice& pen) {
  TResult result;
  bench_window::TProgramWindow program(board, width, height);
  if (!program.Started()) {
    std::fprintf(stderr, "the board did not start\n");
    return result;
  }
  std::mt19937 random(11);
  TTmExeDM& dm = *TmExeDM;
  dm.CurrentTool = dm.LastPenSlot = ToolButtonCode::Pen0;
  QWidget& window = program.Window();
  // The peer's picture is written whole before its first move; ours starts
  // untouched and is brought in while the board idles once the user's
  // pointer has come over it. The strokes start as a teacher's would: the
  // pointer arrives, and the board has settled.
  const QPointF arrival = StrokePoint(0, width, height);
  QMouseEvent hover(QEvent::MouseMove, arrival, arrival, window.mapToGlobal(arrival), Qt::NoButton, Qt::NoButton,
                    Qt::NoModifier);
  QApplication::sendEvent(&window, &hover);
  const auto settling = TBenchClock::now();
  while (program.Form().Picture().DrawingMemoryToWarm() && TBenchClock::now() - settling < std::chrono::seconds(10))
    bench_window::RunEvents(10);
  result.SettleMs = program.StartMs();
  result.Mouse = TimeStrokes(program.Paints, width, height, repetition, random, result.Lost, OffTheParts,
                             [&](QEvent::Type type, QPointF at) { SendMouse(window, type, at); });
  if (!Inked()) std::fprintf(stderr, "the mouse stroke left no ink\n");
  dm.ClearPageDrawingIfAny();
  bench_window::RunEvents(50);
  program.Form().Pointer().EnsureStylusModule();
  result.Pen = TimeStrokes(program.Paints, width, height, repetition, random, result.Lost, OffTheParts,
                           [&](QEvent::Type type, QPointF at) { SendPen(window, pen, type, at); });
  if (!Inked()) std::fprintf(stderr, "the pen stroke left no ink\n");
  return result;
}

std::vector<TMove> Bare(int width, int height, int repetition) {
  TPaintLog log;
  TBareView view(width, height, log);
  view.show();
  bench_window::RunEvents(100);
  std::mt19937 random(11);
  int lost = 0;
  return TimeStrokes(log, width, height, repetition, random, lost, Anywhere,
                     [&](QEvent::Type type, QPointF at) { SendMouse(view, type, at); });
}

}  // namespace

int main(int argc, char** argv) {
  bench_window::PrepareProcess();
  QApplication app(argc, argv);
  std::string board;
  {
    TFileM files;
    board = bench_board::SavedMixedBoard("pen.tmr", 1920, 1080, kParts, 10);
  }
  if (board.empty()) {
    std::fprintf(stderr, "the board could not be saved\n");
    return 1;
  }
  QPointingDevice pen("pen", 4100, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
                      QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3, QString(),
                      QPointingDeviceUniqueId::fromNumericId(4100));
  std::printf(
      "Pen to window pixels: the program's main window, %d parts, %d strokes of %d moves, %d repetitions "
      "(milliseconds; the medians over the repetitions; machine load %s)\n",
      kParts, kStrokes, kMoves, kRepetitions, bench_window::MachineLoad().c_str());
  std::printf("  %-10s %-6s %9s %9s %9s %9s %12s %12s %9s\n", "size", "input", "median", "p90", "p99", "max",
              "peer median", "peer p99", "ratio");
  struct TSize {
    int Width, Height;
    double Aim;
  };
  for (const TSize size : {TSize{1920, 1080, 1.0}, TSize{3840, 2160, 3.0}}) {
    std::vector<TSpread> peers, mice, pens;
    std::vector<TMove> peerMoves, mouseMoves, penMoves;
    std::vector<double> settled;
    int lost = 0;
    for (int repetition = 0; repetition < kRepetitions; ++repetition) {
      const std::vector<TMove> bare = Bare(size.Width, size.Height, repetition);
      const TResult ours = Program(board, size.Width, size.Height, repetition, pen);
      for (auto [moves, spreads] : {std::pair{&bare, &peers}, std::pair{&ours.Mouse, &mice}, std::pair{&ours.Pen, &pens}}) {
        std::vector<double> ms = Milliseconds(*moves);
        spreads->push_back(SpreadOf(ms));
      }
      peerMoves.insert(peerMoves.end(), bare.begin(), bare.end());
      mouseMoves.insert(mouseMoves.end(), ours.Mouse.begin(), ours.Mouse.end());
      penMoves.insert(penMoves.end(), ours.Pen.begin(), ours.Pen.end());
      lost += ours.Lost;
      settled.push_back(ours.SettleMs);
    }
    const TSpread peer = MedianOf(peers);
    const std::string load = bench_window::MachineLoad();
    const std::string name = std::to_string(size.Width) + "x" + std::to_string(size.Height);
    struct TInput {
      const char* Name;
      const std::vector<TSpread>& Runs;
      const std::vector<TMove>& Moves;
    };
    for (const auto& [input, runs, moves] : {TInput{"mouse", mice, mouseMoves}, TInput{"pen", pens, penMoves}}) {
      const TSpread spread = MedianOf(runs);
      std::printf("  %-10s %-6s %9.3f %9.3f %9.3f %9.3f %12.3f %12.3f %9.2f   medians %s, peer's %s\n", name.c_str(),
                  input, spread.Median, spread.P90, spread.P99, spread.Max, peer.Median, peer.P99,
                  spread.Median / peer.Median, MedianRange(runs).c_str(), MedianRange(peers).c_str());
      std::printf("    %s moves: %s\n", input, SlowestMoves(moves, 6).c_str());
      const std::string what = "1 pen to pixels, " + std::string(input) + " " + name;
      PrintGoal(what + ", median (< " + Figure(size.Aim, 0, "ms") + ")",
                Figure(spread.Median, 3, "ms") + " (" + MedianRange(runs) + ", load " + load + ")",
                "bare Qt widget " + Figure(peer.Median, 3, "ms"), spread.Median / peer.Median,
                spread.Median > 0 && spread.Median < size.Aim);
      // A loaded machine's scheduling puts the bare widget's own tail many
      // times above its median: the tail is held to the widget's tail in the
      // same run, which carries the same machine.
      PrintGoal(what + ", p99 within 1.5 x the bare Qt widget's p99",
                Figure(spread.P99, 3, "ms") + " (" + Figure(spread.P99 / spread.Median, 1, "x") +
                    " our median, load " + load + ")",
                "bare Qt widget " + Figure(peer.P99, 3, "ms") + ", " + Figure(peer.P99 / peer.Median, 1, "x") +
                    " its median",
                spread.P99 / peer.P99, spread.P99 > 0 && peer.P99 > 0 && spread.P99 <= 1.5 * peer.P99);
    }
    std::printf("    peer moves: %s\n", SlowestMoves(peerMoves, 6).c_str());
    const auto [early, late] = std::minmax_element(settled.begin(), settled.end());
    std::printf("    the board settled (its drawing memory brought in) %.0f-%.0f ms after its start\n", *early, *late);
    if (lost) std::printf("  %d moves were never painted\n", lost);
  }
  return 0;
}
