#pragma once

#include <array>
#include <cstdint>

#include "platform/Desktop.h"

// The board's own mouse cursors: screen cursor ids 1000 to 1046, one picture
// each (assets/cursors/NAME.png, 32 x 32, with the hot spot below). The tools,
// the run engine and the recorder set these ids on the main window or the
// screen through the desktop (platform/Desktop.h).
enum TCursorId : int {
  CURPTOFF = 1000,
  CURPTON,
  CURDROFF,
  CURDRON,
  CURGROFF,
  CURGRON,
  CURDEF,
  CURPUTOFF,
  CURPUTON,
  CURPN,
  CURCPN,
  CURMPN,
  CURER,
  CURLINE,
  CURERLIN,
  CURDPN,
  CURCONNECT,
  CURCAPPN,
  CURSIZEH,
  CURSIZEV,
  CURSIZERT,
  CURSIZELT,
  CURSIZEC,
  CURPT,
  CURCPT,
  CURMPT,
  CURERPT,
  CURCAPPT,
  CURSPD,
  CURZOOM,
  CURMARKER,
  CURCUT,
  CURTMERA,
  CURLINKDRAG,
  CURLINKOFF,
  CURLINKON,
  CURMARKER1,
  CURTMERA1,
  CURDEFTM,
  CURTMERAR,
  CURTMERAS,
  CURDEFDLG,
  CURTMERAA,
  CURTMERAC,
  CURTMERAW,
  CURPOINT,
  CURHIDE,
};

constexpr int kFirstCursorId = CURPTOFF;
constexpr int kEndCursorId = CURHIDE + 1;  // one past the last
constexpr int kCursorCount = kEndCursorId - kFirstCursorId;
constexpr int kCursorSize = 32;  // every cursor picture is 32 x 32

// The resource name of a cursor (its picture's file name without ".png") and
// the pixel of the picture that is the pointer's position.
struct TCursorArt {
  const char* Name;
  int8_t HotX;
  int8_t HotY;
};

// In id order: kCursorArt[id - kFirstCursorId].
inline constexpr std::array<TCursorArt, kCursorCount> kCursorArt{{
    {"CURPTOFF", 11, 1},   {"CURPTON", 11, 1},    {"CURDROFF", 15, 15},   {"CURDRON", 15, 15},
    {"CURGROFF", 15, 15},  {"CURGRON", 15, 15},   {"CURDEF", 1, 1},       {"CURPUTOFF", 1, 1},
    {"CURPUTON", 1, 1},    {"CURPN", 1, 30},      {"CURCPN", 1, 30},      {"CURMPN", 1, 30},
    {"CURER", 15, 15},     {"CURLINE", 15, 15},   {"CURERLIN", 15, 15},   {"CURDPN", 1, 30},
    {"CURCONNECT", 1, 1},  {"CURCAPPN", 1, 30},   {"CURSIZEH", 15, 15},   {"CURSIZEV", 15, 15},
    {"CURSIZERT", 15, 15}, {"CURSIZELT", 15, 15}, {"CURSIZEC", 15, 15},   {"CURPT", 3, 28},
    {"CURCPT", 3, 28},     {"CURMPT", 3, 28},     {"CURERPT", 3, 28},     {"CURCAPPT", 3, 28},
    {"CURSPD", 1, 30},     {"CURZOOM", 11, 11},   {"CURMARKER", 1, 30},   {"CURCUT", 2, 2},
    {"CURTMERA", 15, 15},  {"CURLINKDRAG", 15, 15}, {"CURLINKOFF", 11, 1}, {"CURLINKON", 11, 1},
    {"CURMARKER1", 1, 30}, {"CURTMERA1", 15, 15}, {"CURDEFTM", 1, 1},     {"CURTMERAR", 15, 15},
    {"CURTMERAS", 15, 15}, {"CURDEFDLG", 1, 1},   {"CURTMERAA", 15, 15},  {"CURTMERAC", 15, 15},
    {"CURTMERAW", 15, 15}, {"CURPOINT", 15, 15},  {"CURHIDE", 15, 15},
}};

// The resize cursors by direction number modulo 4: 0 horizontal, 1 rising
// diagonal, 2 vertical, 3 falling diagonal; then the move cursor.
inline constexpr std::array<int, 5> kSizeCursors{CURSIZEH, CURSIZERT, CURSIZEV, CURSIZELT, kCursorSizeAll};

// The share icons: 34 pictures of 32 x 32 side by side in assets/icons/share.png.
constexpr int kShareIconCount = 34;
constexpr int kShareIconSize = 32;
