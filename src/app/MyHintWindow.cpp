/*
 * Decides whether the pop-up hint shows and where it goes. CalcHintRect filters each hint by level
 * and kind. It waits out the engine's hint delay, timed from a start time kept in the shared hints
 * state. It then lays out the text and places it near the cursor. IsHintMsg, Paint and Reset track
 * the cursor through HintPos and Hints.CursorAtHint. Small pointer moves keep a hint, while larger
 * moves, clicks and keys close it.
 */
#include "app/MyHintWindow.h"

#include <algorithm>

#include "app/WindowHints.h"
#include "board/TmExeDM.h"
#include "core/Clock.h"
#include "core/Progress.h"
#include "platform/Desktop.h"
#include "platform/GlyphRenderer.h"

namespace {

constexpr const char* kHintFont = "ＭＳ Ｐゴシック";
// Hints wait this long after the pointer stops before they show.
constexpr int kHintPause = 200;
// The hint window shows every hint at this level.
constexpr int kEveryHint = 5;
// Levels above this become 0, which the switch rejects.
constexpr int kLevelLimit = 7;

}  // namespace

TRect TMyHintWindow::CalcHintRect(int maxWidth, const std::string& hint) {
  const THintKindInfo kind = ReadHintKind(hint);
  if (kind.Never) return {};
  HintText = TrimHint(hint);
  int level = Hints.InfoWindow.Visible ? kEveryHint : Hints.Level;
  if (level > kLevelLimit) level = 0;

  const int now = MillisecondsOfDay();
  // The first call records the start time, and later calls measure the wait from it.
  if (Hints.HintStartTime == 0) Hints.HintStartTime = now;
  const int delay = TmExeDM ? TmExeDM->HintDelay : 0;
  // For example, with a delay of 500 and 250 ms gone, 250 + 200 < 500, so the rectangle is empty
  // and the start time is kept.
  if (MillisecondsBetween(now, Hints.HintStartTime) + kHintPause < delay) return {};
  Hints.HintStartTime = 0;

  if (Hints.InfoWindow.Visible) return {};
  std::string text = HintText;
  // Level 1 keeps only titled tool hints, without their first line. Level 2 keeps only tool hints,
  // level 3 only the others. Level 4 drops untitled tool hints and strips tool titles. Levels 5 to
  // 7 show everything as it is.
  switch (level) {
    case 1:
      if (!kind.Tool || !kind.Titled) return {};
      text = RemoveFirstLine(text);
      break;
    case 2:
      if (!kind.Tool) return {};
      break;
    case 3:
      if (kind.Tool) return {};
      break;
    case 4:
      if (kind.Tool && !kind.Titled) return {};
      if (kind.Tool) text = RemoveFirstLine(text);
      break;
    case 5:
    case 6:
    case 7: break;
    default: return {};
  }

  TDesktop& desktop = CurrentDesktop();
  const TMouseButtons buttons = desktop.MouseButtons();
  if (buttons.left.down || buttons.right.down || ProgressF().Visible()) return {};
  const TDesktopPoint cursor = desktop.CursorPos();
  // The hint is not laid out twice for one cursor position.
  if (cursor.x == HintPos.x && cursor.y == HintPos.y) return {};
  HintPos = {cursor.x, cursor.y};
  // An x of -1000 stands for no cursor recorded by Paint.
  Hints.CursorAtHint.x = -1000;
  Hints.HintStartTime = 0;

  text = CutAtEmptyLine(text);
  const TGlyphRenderer font(kHintFont, Hints.FontSize);
  Layout = LayoutHintLines(text, maxWidth, [&font](char32_t c) { return font.Advance(c); });
  const int width = HintWidth(Layout), height = HintHeight(Layout, Hints.FontSize);

  // Below the cursor, inside the work area; moved left of the cursor when
  // it would cover it.
  const TDesktopRect area = desktop.WorkArea();
  TRect r{HintPos.x, HintPos.y + 28, HintPos.x + width, HintPos.y + 28 + height};
  const auto move = [&r](int dx, int dy) { r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; };
  if (r.left < area.left) move(area.left - r.left, 0);
  if (r.right > area.right) move(area.right - r.right, 0);
  if (r.top < area.top) move(0, area.top - r.top);
  if (r.bottom > area.bottom) move(0, area.bottom - r.bottom);
  // For example, with the cursor at (100, 990), a work-area bottom of 1000 and a height of 40, the
  // top moves from 1018 to 960. That is above 1002 and left of 108, so the hint would cover the
  // cursor and ends 8 px left of it.
  if (r.top < HintPos.y + 12 && r.left < HintPos.x + 8) {
    r.right = HintPos.x - 8;
    r.left = r.right - width;
  }
  return r;
}

bool TMyHintWindow::IsHintMsg(TMessage message) {
  switch (message) {
    case TMessage::MouseMove: {
      const TDesktopPoint cursor = CurrentDesktop().CursorPos();
      // A move of more than 4 px on either axis closes the hint.
      if (std::abs(static_cast<long long>(cursor.x) - HintPos.x) > 4 ||
          std::abs(static_cast<long long>(cursor.y) - HintPos.y) > 4) {
        Reset();
        return true;
      }
      // A small move lets the next one close the hint.
      HintPos = kNoPos;
      return false;
    }
    case TMessage::ButtonDown:
      Reset();
      return true;
    // A key closes the hint and clears the recorded cursor, but keeps HintPos.
    case TMessage::KeyDown:
      Hints.CursorAtHint.x = -1000;
      return true;
    case TMessage::Other: return false;
  }
  return false;
}

void TMyHintWindow::Paint() {
  // While the info window shows, no cursor is recorded.
  if (Hints.InfoWindow.Visible) return;
  const TDesktopPoint cursor = CurrentDesktop().CursorPos();
  Hints.CursorAtHint = {cursor.x, cursor.y};
}

void TMyHintWindow::Reset() {
  Hints.CursorAtHint.x = -1000;
  HintPos = kNoPos;
}
