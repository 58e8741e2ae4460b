/*
 * Small process, machine and text services: a test that a process exists, a password code hashed
 * from a text and this computer's host name, and rich-edit tab stops converted from pixels to
 * points.
 */
#include "core/SmallServices.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {
constexpr size_t kNameFill = 1024;
constexpr int kStandardDpi = 96;
}  // namespace

pid_t GetProcessIdOfHandle(pid_t handle) {
  if (handle <= 0) return 0;
  // Signal 0 only asks whether the process exists; EPERM means it does.
  if (::kill(handle, 0) == 0 || errno == EPERM) return handle;
  return 0;
}

std::string MakeMachinePasswordCode(const std::string& text, const std::string& computerName) {
  const std::string& t = text.empty() ? std::string("*") : text;
  const size_t positions = t.size() + computerName.size() + 4;
  // FNV-1a over the text, the name repeated to 1024 bytes and the position;
  // each position's group depends on everything before it.
  uint32_t state = 2166136261u;
  auto mix = [&state](uint32_t byte) { state = (state ^ byte) * 16777619u; };
  std::string code;
  // Groups are not zero-padded, so each adds one to four hex digits and the code's length varies;
  // text "ab" with name "pc" gives 8 groups.
  for (size_t i = 0; i < positions; ++i) {
    // The text is read cyclically, so a position beyond its end starts over at its first byte.
    mix(static_cast<uint8_t>(t[i % t.size()]));
    const size_t fill = i % kNameFill;
    mix(computerName.empty() ? 0 : static_cast<uint8_t>(computerName[fill % computerName.size()]));
    mix(static_cast<uint32_t>(i & 0xFF));
    char group[16];
    std::snprintf(group, sizeof group, "%X", static_cast<unsigned>((state >> 8) & 0xFFFF));
    code += group;
  }
  return code;
}

std::string ComputerName() {
  char name[HOST_NAME_MAX + 1] = {};
  // Passing one byte less than the buffer keeps its last byte zero, so a truncated name still
  // ends.
  if (::gethostname(name, sizeof name - 1) != 0) name[0] = 0;
  return name;
}

std::string MakeMachinePasswordCode(const std::string& text) { return MakeMachinePasswordCode(text, ComputerName()); }

std::array<int, 40> SetRichEditTabStops(int widthOf40Letters, int pixelsPerInch) {
  // A non-positive resolution falls back to the standard 96.
  if (pixelsPerInch <= 0) pixelsPerInch = kStandardDpi;
  const double widthPoints = static_cast<double>(widthOf40Letters) * 72 / pixelsPerInch;
  std::array<int, 40> stops{};
  // Stop k lies at k / 20 of forty letters, two letter widths each; 400 pixels at 96 dpi is 300
  // points, giving 15, 30, 45 and so on.
  for (int k = 1; k <= 40; ++k) stops[k - 1] = static_cast<int>(std::floor(k * widthPoints * 0.05));
  return stops;
}
