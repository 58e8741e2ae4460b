/*
 * Drives one TMouseButtonLatch through a scripted run of readings. Before each Read, the presses
 * listed for that row are reported through Pressed. Read then combines them with the held flags it
 * is given and answers one TMouseButtonState for each of left, right and middle. Every row reuses
 * the same latch, so each answer depends on the rows before it, and the order of the rows is part
 * of what is tested.
 */
#include "platform/MouseButtonLatch.h"

#include <gtest/gtest.h>

namespace {

// One reading: the buttons held (left, right, middle), presses the
// application received before it, and what the reading answers.
struct TReading {
  const char* name;
  std::vector<TDesktopButton> pressesBefore;
  bool left, right, middle;
  TMouseButtons answer;
};

// As the readings use them, the first flag means the button is held now and the second means it
// was pressed since the previous reading.
constexpr TMouseButtonState kUp{false, false};
constexpr TMouseButtonState kNewlyDown{true, true};
constexpr TMouseButtonState kStillDown{true, false};
constexpr TMouseButtonState kClicked{false, true};

TEST(MouseButtonLatch, ReadingsTellHeldAndPressedSinceTheLastReading) {
  // "left still held" answers kStillDown only because the row before it already reported the
  // press. "told once only" answers kUp only because the click was reported one row earlier.
  const TReading readings[] = {
      {"nothing", {}, false, false, false, {kUp, kUp, kUp}},
      {"left found held", {}, true, false, false, {kNewlyDown, kUp, kUp}},
      {"left still held", {}, true, false, false, {kStillDown, kUp, kUp}},
      {"left released and pressed again between readings", {TDesktopButton::Left}, true, false, false,
       {kNewlyDown, kUp, kUp}},
      {"left released, right found held", {}, false, true, false, {kUp, kNewlyDown, kUp}},
      {"released", {}, false, false, false, {kUp, kUp, kUp}},
      {"a click the application received", {TDesktopButton::Middle}, false, false, false, {kUp, kUp, kClicked}},
      {"told once only", {}, false, false, false, {kUp, kUp, kUp}},
  };
  TMouseButtonLatch latch;
  for (const TReading& reading : readings) {
    SCOPED_TRACE(reading.name);
    // Presses are fed in before Read, in the order the application would receive them between two
    // readings.
    for (TDesktopButton button : reading.pressesBefore) latch.Pressed(button);
    // In the fourth row the left button is held in both readings. The press reported between them
    // still makes the answer kNewlyDown, because the button was released and pressed again.
    EXPECT_EQ(latch.Read(reading.left, reading.right, reading.middle), reading.answer);
  }
}

}  // namespace
