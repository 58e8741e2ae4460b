/*
 * Tests ChooseSizeCursor, which picks a sizing, turning or moving cursor for a hit zone of a part
 * from the part's angle and mirroring as seen from a frame part. It also tests ClassifyCursor,
 * which sorts the engine's current tool and shown cursor into a kind number. TPlacedPart puts a
 * 200 x 100 part under a root it owns. Handle numbers reach ChooseSizeCursor through
 * HitZoneFromNumber, so out-of-range numbers are tested too.
 */
#include "board/CursorChoice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>

#include "board/TmExeDM.h"
#include "core/CursorIds.h"
#include "model/Obj.h"
#include "support/RecordingDesktop.h"

namespace {

constexpr double kPi = std::numbers::pi;

// A part placed in a board root, 200 x 100.
struct TPlacedPart {
  TPlacedPart(double angle, double scaleX, double scaleY) {
    part->Width = 200, part->Height = 100;
    part->Angle = angle, part->ScaleX = scaleX, part->ScaleY = scaleY;
  }
  // Members are initialised in declaration order, so root exists when the part's initialiser makes
  // it the parent.
  std::unique_ptr<TObj> root = std::make_unique<TObj>(nullptr, "r", kKindControl, 0);
  TObj* part = new TObj(root.get(), "p", kKindControl, 0);
};

TEST(ChooseSizeCursor, HandlesOfAnUnturnedPart) {
  TPlacedPart t(0, 1, 1);
  // Handles as the numbers hit codes are given as (11 counts as the body).
  struct TCase {
    int handle, mode, cursor;
  };
  // Numbers 0, 10 and any negative give no cursor. 1 and 11 give CURDROFF, and 12 and above give
  // CURGROFF, whatever the mode.
  const TCase cases[] = {
      {2, -1, CURSIZELT}, {7, -1, CURSIZELT}, {4, -1, CURSIZERT}, {5, -1, CURSIZERT},
      {3, -1, CURSIZEH},  {6, -1, CURSIZEH},  {8, -1, CURSIZEV},  {9, -1, CURSIZEV},
      // Turning (below -1) takes the side handles a quarter turn further.
      {3, -2, CURSIZEV},  {8, -2, CURSIZEH},  {2, -2, CURSIZERT},
      // Hovering: the side handles turn the part; the mouse mode moves the corners.
      {3, 0, CURSIZEC},   {9, 2, CURSIZEC},   {2, 0, CURSIZELT},  {2, 2, CURSIZERT},
      {0, -1, 0},         {10, -1, 0},        {-1, -1, 0},        {-5, 0, 0},
      {1, -1, CURDROFF},  {11, 0, CURDROFF},  {12, -1, CURGROFF}, {40, 0, CURGROFF},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ChooseSizeCursor(t.part, t.root.get(), HitZoneFromNumber(c.handle), c.mode), c.cursor)
        << c.handle << " " << c.mode;
}

TEST(ChooseSizeCursor, TurningAndMirroringMoveTheChoice) {
  struct TCase {
    const char* what;
    double angle, sx, sy;
    int handle2, handle4, handle3;
  };
  // A 45-degree turn moves each handle's cursor one step. A 90-degree turn swaps the two diagonals
  // and the side cursors. A single mirror swaps the diagonals but leaves the side cursor,
  // mirroring both ways cancels out, and a NaN angle is treated as unturned.
  const TCase cases[] = {
      {"unturned", 0, 1, 1, CURSIZELT, CURSIZERT, CURSIZEH},
      {"turned 45 degrees", kPi / 4, 1, 1, CURSIZEH, CURSIZEV, CURSIZERT},
      {"turned 90 degrees", kPi / 2, 1, 1, CURSIZERT, CURSIZELT, CURSIZEV},
      {"turned -45 degrees", -kPi / 4, 1, 1, CURSIZEV, CURSIZEH, CURSIZELT},
      {"mirrored across", 0, -1, 1, CURSIZERT, CURSIZELT, CURSIZEH},
      {"mirrored up and down", 0, 1, -1, CURSIZERT, CURSIZELT, CURSIZEH},
      {"mirrored both ways", 0, -1, -1, CURSIZELT, CURSIZERT, CURSIZEH},
      {"an angle that is not a number", std::nan(""), 1, 1, CURSIZELT, CURSIZERT, CURSIZEH},
  };
  for (const TCase& c : cases) {
    TPlacedPart t(c.angle, c.sx, c.sy);
    EXPECT_EQ(ChooseSizeCursor(t.part, t.root.get(), THitZone::TopLeft, -1), c.handle2) << c.what;
    EXPECT_EQ(ChooseSizeCursor(t.part, t.root.get(), THitZone::BottomLeft, -1), c.handle4) << c.what;
    EXPECT_EQ(ChooseSizeCursor(t.part, t.root.get(), THitZone::Left, -1), c.handle3) << c.what;
  }
}

// Seen from itself, the part's own -1 scale is not counted, so the top-left handle keeps
// CURSIZELT. Seen from the root, the same part reads as mirrored.
TEST(ChooseSizeCursor, APartFramedInItselfIsNeverTakenAsMirrored) {
  TPlacedPart t(0, -1, 1);
  EXPECT_EQ(ChooseSizeCursor(t.part, t.part, THitZone::TopLeft, -1), CURSIZELT);
  EXPECT_EQ(ChooseSizeCursor(t.part, t.root.get(), THitZone::TopLeft, -1), CURSIZERT);
}

TEST(ClassifyCursor, ByTheShownCursorThenByTheTool) {
  TRecordingDesktop desktop;
  // Without a live engine the kind is always 0.
  EXPECT_EQ(ClassifyCursor(), 0) << "no engine";
  TTmExeDM engine;
  using Tool = ToolButtonCode;
  struct TCase {
    Tool tool;
    int cursor, kind;
  };
  // Pens give 1, the eraser 2 and the scissors 3, while arrow, magnifier and page tools give 0.
  // CURPOINT and CURHIDE give 4 whatever the tool.
  const TCase cases[] = {
      {Tool::Pen0, kCursorDefault, 1},  {Tool::Pen4, CURMARKER, 1},   {Tool::Eraser, CURTMERA, 2},
      {Tool::Scissors, CURCUT, 3},      {Tool::Arrow, kCursorDefault, 0}, {Tool::Magnifier, CURZOOM, 0},
      {Tool::PageUp, kCursorDefault, 0}, {Tool::Pen0, CURPOINT, 4},    {Tool::Arrow, CURHIDE, 4},
      {Tool::Eraser, CURHIDE, 4},
  };
  for (const TCase& c : cases) {
    engine.CurrentTool = c.tool;
    // The cursor is stored under the null control, and that is where ClassifyCursor finds it.
    desktop.controlCursors[nullptr] = c.cursor;
    EXPECT_EQ(ClassifyCursor(), c.kind) << CodeNumber(c.tool) << " " << c.cursor;
  }
}

}  // namespace
