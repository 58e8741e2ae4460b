/*
 * Converts between yyyymmdd date numbers and day counts, and runs the run-control opcodes:
 * printing with the part path and source line, choosing per repetition, the two date conversions,
 * pausing, resuming and closing the main window, and drawing lines. In ExecRunControl, cases that
 * break rewrite the popped slot in place, and the final ++StackTop keeps that slot as the result.
 * Cases that return manage the stack themselves. DrawLine keeps LineX, LineY, LineColor and
 * LineWidth across calls, so a two-argument line continues from the last end.
 */
#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "model/Obj.h"
#include "model/PartTransform.h"
#include "script/Builtins.h"
#include "script/Code.h"
#include "script/ExecDM.h"
#include "script/Lexer.h"
#include "script/PrintF.h"
#include "script/RunControl.h"
#include "script/Vocabulary.h"
#include "script/RunLoopHost.h"

namespace {

using namespace std::chrono;

// Day numbers count from 31 December 1899; the dates stay within the years
// 1 to 9999.
constexpr sys_days kDayZero = sys_days{1899y / December / 31};
constexpr sys_days kFirstDay = sys_days{year{1} / January / 1};
constexpr sys_days kLastDay = sys_days{year{9999} / December / 31};

}  // namespace

// Month and day are clamped before the validity check. 20241345 becomes 2024-12-31, while 20240230
// stays invalid and gives 0. 19000101 gives 1. A year outside 1 to 9999 gives 0.
std::int32_t DayNumberOfDate(double date) {
  const std::int32_t a = TruncateToInt32(date);
  const int y = a < 0 ? 0 : a / 10000;
  const int m = std::clamp(a / 100 % 100, 1, 12);
  const int d = std::clamp(a % 100, 1, 31);
  const year_month_day ymd{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
  if (y < 1 || y > 9999 || !ymd.ok()) return 0;
  return static_cast<std::int32_t>((sys_days{ymd} - kDayZero).count());
}

// The inverse of DayNumberOfDate: 1 gives 19000101. Any day outside years 1 to 9999 gives 0.
std::int32_t DateOfDayNumber(double days) {
  const sys_days when = kDayZero + std::chrono::days{TruncateToInt32(days)};
  if (when < kFirstDay || when > kLastDay) return 0;
  const year_month_day ymd{when};
  return static_cast<int>(ymd.year()) * 10000 + static_cast<int>(static_cast<unsigned>(ymd.month())) * 100 +
         static_cast<int>(static_cast<unsigned>(ymd.day()));
}

// ---- Run control, "@", "??", dates and lines on the value stack ----

namespace {

// The largest count a single-argument pick may request.
constexpr std::int32_t kPickLimit = 1000;

// "(n)": the source line of the statement's first token, or "" when the
// statement's end pair does not lead back to a token.
std::string LineNumberText(const TObj* part, int statement) {
  // The word after the statement start gives the step to its end. That word must be kOpEnd and be
  // followed by a word carrying kEndTokenBit, whose other bits are a token index. The source is
  // split again to find that token's offset, and the line feeds before it are counted: two of them
  // give "(3)".
  const std::vector<std::int32_t>& code = part->Code;
  if (statement < 0 || static_cast<std::size_t>(statement) + 1 >= code.size()) return "";
  const std::int64_t end = statement + static_cast<std::int64_t>(StatementStep(code[static_cast<std::size_t>(statement) + 1])) - 2;
  if (end <= statement || static_cast<std::size_t>(end) + 1 >= code.size() + 0 ||
      code[static_cast<std::size_t>(end)] != kOpEnd)
    return "";
  const auto tokenWord = static_cast<std::uint32_t>(code[static_cast<std::size_t>(end) + 1]);
  if (!(tokenWord & kEndTokenBit)) return "";
  const std::size_t token = tokenWord & ~kEndTokenBit;
  TTokenList tokens;
  std::vector<int> positions;
  TLexer::Split(part->Source, tokens, &positions);
  if (token >= positions.size()) return "";
  const std::size_t before = std::min<std::size_t>(static_cast<std::size_t>(std::max(positions[token] - 1, 0)), part->Source.size());
  const auto feeds = std::count(part->Source.begin(), part->Source.begin() + static_cast<std::ptrdiff_t>(before), '\n');
  return "(" + std::to_string(feeds + 1) + ")";
}

}  // namespace

// Lines read path, "(n)", " > ", then the text. Nothing is printed without a PrintF or a current
// part.
void TExecDM::PrintRunLine(const std::string& text) {
  if (!PrintF || !CurrentPart) return;
  PrintF->AddLine(CurrentPart->GetPath() + LineNumberText(CurrentPart, Statement) + " > " + text);
}

void TExecDM::ExecRunControl(int opcode) {
  switch (opcode) {
    case kOpPrint: {
      TSlot& v = PopValue();
      PrintRunLine(TextOf(v));
      break;
    }
    case kOpRepeatPick:
      PickPerRepetition(Operand());
      return;
    case kOpGetDays: {
      TSlot& v = PopValue();
      v.SetInteger(DayNumberOfDate(RealOf(v)));
      break;
    }
    case kOpGetDate: {
      TSlot& v = PopValue();
      v.SetInteger(DateOfDayNumber(RealOf(v)));
      break;
    }
    case kOpSimStop:
      // Pausing only when not paused (and starting only when paused) keeps a repeated call from
      // toggling back.
      if (!RunControl().IsRunPaused()) {
        PrintRunLine("Pause by SimStop()");
        RunControl().TogglePause();
      }
      PushInteger(0);
      return;
    case kOpSimStart:
      if (RunControl().IsRunPaused()) {
        PrintRunLine("Start by SimStart()");
        RunControl().TogglePause();
      }
      PushInteger(0);
      return;
    case kOpSimEnd:
      RunLoopWork().CloseMainWindow();
      PushInteger(0);
      return;
    default:
      // Any other opcode is taken as a line. kOpLine2 takes 2 arguments, and others take opcode -
      // kOpLine4 + 4, so kOpLine4 takes 4 and the next two 5 and 6.
      DrawLine(opcode == kOpLine2 ? 2 : opcode - kOpLine4 + 4);
      return;
  }
  ++StackTop;
}

void TExecDM::PickPerRepetition(int n) {
  if (n <= 0) return;
  // With one argument, the argument is a count capped at 1000. RepeatCount is set to 1 and then
  // raised to that count. The result is the repetition index, so the third repetition gives 2.
  if (n == 1) {
    RepeatCount = 1;
    TSlot& v = PopValue();
    const std::int32_t m = std::min(IntegerOf(v), kPickLimit);
    if (m > RepeatCount) RepeatCount = m;
    v.SetInteger(RepetitionIndex);
    ++StackTop;
    return;
  }
  if (RepeatCount < n) RepeatCount = n;
  // With several arguments, argument RepetitionIndex % n is chosen: three arguments on repetition
  // 4 give the second.
  const int chosen = RepetitionIndex % n;
  // Every argument is taken off (and read, as any dropped value is); the
  // chosen one's value then moves into the first argument's place.
  int chosenPos = 0;
  // Popping from the last argument down leaves StackTop at the first argument's slot; the chosen
  // slot's position is recorded on the way.
  for (int i = n - 1; i >= 0; --i) {
    PopValue();
    if (i == chosen) chosenPos = StackTop;
  }
  if (chosenPos != StackTop) std::swap(Slots[static_cast<std::size_t>(StackTop)], Slots[static_cast<std::size_t>(chosenPos)]);
  ++StackTop;
}

namespace {

// A colour code as the drawing layer's byte: alpha level 3, then the blue,
// green and red levels the code's bits give. Negative codes (erasing) pass.
std::int32_t LayerByteOf(std::int32_t code) {
  // Only the low six bits count, so 64 acts as 0. Code 5: q is (5 & 7) >> 2 = 1, giving 0xC0 + 16
  // + 4 + 0 = 0xD4. Code 40: q is 0 + 2 = 2, giving 0xC0 + 32 + 0 + 1 = 0xE1.
  if (code < 0) return code;
  const std::int32_t c = code & 63;
  const std::int32_t q = c >= 32 ? ((c & 7) >> 2) + 2 : (c & 7) >> 2;
  return 0xC0 + 16 * q + 4 * (c & 3) + ((c >> 3) & 3);
}

std::int32_t SaturatedPixel(double v) {
  // NaN gives 0; anything else is cut toward zero (-2.7 gives -2) and held to the int32 range.
  if (!(v == v)) return 0;
  return static_cast<std::int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

}  // namespace

// Lines go into the drawing layer of the page the running board shows; the
// start, colour and width are kept for the calls that follow.
void TExecDM::DrawLine(int arguments) {
  double values[6] = {};
  // The last argument is popped first, so values keeps the script's order. Two arguments draw from
  // the previous end to the new point; four or more give both ends; a fifth sets the colour and a
  // sixth the width for later calls too.
  for (int i = arguments - 1; i >= 0; --i) values[i] = RealOf(PopValue());
  double x0 = LineX, y0 = LineY;
  if (arguments == 2) {
    LineX = values[0];
    LineY = values[1];
  } else {
    x0 = values[0];
    y0 = values[1];
    LineX = values[2];
    LineY = values[3];
    if (arguments >= 5) LineColor = TruncateToInt32(values[4]);
    if (arguments >= 6) LineWidth = values[5];
  }
  double x1 = LineX, y1 = LineY, width = LineWidth;
  TObj* part = CurrentPart;
  TObj* shown = RunControl().GetRunRoot() ? RunControl().GetRunRoot() : part ? part->Root : nullptr;
  // Coordinates are mapped only when the part's parent is not the root. The width scales by the
  // mean of the four absolute linear terms: a uniform scale of 2 without rotation gives (2 + 2) /
  // 2 = 2.
  if (part && part->Parent && part->Parent != part->Root && shown) {
    // The parent's frame (y up) onto the shown page's.
    TPartTransform t;
    part->Parent->CalcBounds(shown, 1, 1, &t);
    const auto map = [&t](double& x, double& y) {
      const double fx = t.fa * x - t.fb * y + t.fc, fy = t.fd * x - t.fe * y + t.ff;
      x = fx;
      y = -fy;
    };
    map(x0, y0);
    map(x1, y1);
    width *= (std::fabs(t.fa) + std::fabs(t.fb) + std::fabs(t.fd) + std::fabs(t.fe)) / 2;
  }
  std::int32_t halfW = 0, halfH = 0;
  RunPageLayer().LayerHalfSize(halfW, halfH);
  if (!shown || halfW <= 0 || halfH <= 0 || shown->Width <= 0 || shown->Height <= 0) {
    Report(kRunErrorFault, "Line: ページの描画レイヤーがないため線を描けません");
    PushInteger(0);
    return;
  }
  // Page units become layer pixels with the origin at the centre and y up. With halfW 200 and page
  // width 100, sx is 4, so x -25 lands at pixel 100. The pixel width uses the mean of sx and sy.
  const double sx = 2.0 * halfW / shown->Width, sy = 2.0 * halfH / shown->Height;
  RunPageLayer().DrawLineOnPage(SaturatedPixel(sx * x0 + halfW), SaturatedPixel(-sy * y0 + halfH),
                                SaturatedPixel(sx * x1 + halfW), SaturatedPixel(-sy * y1 + halfH),
                                LayerByteOf(LineColor), SaturatedPixel((sx + sy) * width * 0.5));
  PushInteger(0);
}
