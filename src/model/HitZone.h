#pragma once

#include <cstdint>

// Where on a part the pointer is, as the main window's hit test reports it:
// the part's body, a handle of the selected part's edit frame, a table cell
// or a connector. The engine's hover, the cursor choice and the run engine's
// pointer handling act on it.
enum class THitZone : std::int16_t {
  None = 0,
  Body = 1,  // inside: moves the part
  TopLeft = 2,
  Left = 3,
  BottomLeft = 4,
  TopRight = 5,
  Right = 6,
  BottomRight = 7,
  Top = 8,
  Bottom = 9,
  TableCell = 10,  // an input cell of a table part
  Connector = 12,  // 12 + n: connector n of the part (0 and 1 its end connectors)
};

constexpr bool IsConnectorZone(THitZone zone) { return zone >= THitZone::Connector; }

// A hit code given as a number: 11 is taken as the body, and a number that
// is no zone (below 0, or beyond connector 1000) as none.
constexpr THitZone HitZoneFromNumber(std::int32_t number) {
  if (number == 11) return THitZone::Body;
  if (number < 0 || number > 1012) return THitZone::None;
  return static_cast<THitZone>(number);
}
