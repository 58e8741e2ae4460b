#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "parts/RichText.h"

// The two records of a table part: one settings record for the whole part and
// one record per display item. In memory every text is UTF-8; the stream
// holds fixed-width fields (TableRecordBytes.h). Field names are the names
// statements use to set them.

// What a display item shows (`disptype`).
enum class TDisplayKind : std::int32_t {
  Table = 0,
  Line = 1,
  Area = 2,
  Bar = 3,
  Pie = 4,
  Bubble = 5,
  TimeChart = 6,
  CheckBox = 7,
  PushButton = 8,
};
inline constexpr std::int32_t kLastDisplayKind = 8;

// Line types of frames, axes, grids and data lines. Values above DashDotDot
// draw solid lines.
enum class TLineType : std::int32_t { None = 0, Solid = 1, Dashed = 2, Dotted = 3, DashDot = 4, DashDotDot = 5 };

// Backgrounds of the whole part (`backtype`) and of an item (`walltype`):
// Picture and every value above it draw the named child part.
enum class TBackgroundType : std::int32_t {
  None = 0,
  Solid = 1,
  FromTop = 2,
  FromLeft = 3,
  FromTopLeft = 4,
  FromTopRight = 5,
  Picture = 6,
};

// Cell colouring of a table (`imgtype`): Pages and every value above it take
// the pages of the named child part.
enum class TCellColouring : std::int32_t { None = 0, Scale = 1, Pages = 2 };

// Out-of-range colouring of a table (`linetype` of a table item).
enum class TOutOfRange : std::int32_t { None = 0, Below = 1, Above = 2, Both = 3 };

struct TTableSettings {
  std::uint32_t version = 0;
  std::string fontname;  // in the system code page when stored
  std::uint32_t fontcolor = 0;
  float fontsize = 20.0f;
  std::uint8_t bold = 0;
  std::uint8_t italic = 0;
  std::array<std::uint8_t, 2> reserved78{};
  // Margins in per cent of half the part's width or height.
  std::int32_t leftoff = 0;
  std::int32_t rightoff = 0;
  std::int32_t topoff = 0;
  std::int32_t bottomoff = 0;
  std::int8_t backtype = 0;
  std::array<std::uint8_t, 3> reserved97{};
  std::uint32_t backcolor1 = 0xFFFFFF;
  std::uint32_t backcolor2 = 0;
  std::string backname;
  std::int8_t framelinetype = 1;
  std::int8_t axislinetype = 1;
  std::int8_t hlinetype = 1;
  std::int8_t vlinetype = 1;
  std::int8_t sublinetype = 0;
  std::array<std::uint8_t, 3> reserved177{};
  std::uint32_t framelinecolor = 0;
  std::uint32_t axislinecolor = 0;
  std::uint32_t hlinecolor = 0;
  std::uint32_t vlinecolor = 0;
  std::uint32_t sublinecolor = 0;
  std::int8_t framelinewidth = 2;
  std::int8_t axislinewidth = 2;
  std::int8_t hlinewidth = 2;
  std::int8_t vlinewidth = 2;
  std::int8_t sublinewidth = 0;
  std::int8_t hsublinecount = 0;
  std::int8_t vsublinecount = 0;
  std::uint8_t reserved207 = 0;

  bool operator==(const TTableSettings&) const = default;
};

// Column and row numbers are 0-based; cole, colname, rowe and selectcol hold
// the number plus one, 0 meaning "not set".
struct TTableDispItem {
  std::uint32_t disptype = 0;
  std::int32_t cols = 0;
  std::int32_t cole = 0;
  std::int32_t colname = 0;
  std::int32_t rows = 0;
  std::int32_t rowe = 0;
  std::int32_t selectcol = 0;
  std::int8_t walltype = 1;
  std::array<std::uint8_t, 3> reserved29{};
  std::uint32_t wallcolor1 = 0xFFFFFF;
  std::uint32_t wallcolor2 = 0;
  std::string wallname;
  std::int8_t linetype = 0;
  std::array<std::uint8_t, 3> reserved105{};
  std::uint32_t linecolors = 0;
  std::uint32_t linecolore = 0x0000FF;
  std::int32_t linewidth = 1;
  std::int8_t imgtype = 0;
  std::array<std::uint8_t, 3> reserved121{};
  std::uint32_t imgcolors = 0x0000FF;
  std::uint32_t imgcolore = 0xFF0000;
  std::int32_t imgsize = 4;
  std::string imgname;
  std::uint8_t changecolor1 = 0;
  std::uint8_t changecolor2 = 1;
  std::uint8_t stack = 0;
  std::uint8_t horzdisp = 0;
  std::int8_t inputenablemode = 1;
  std::string xtitle;
  std::int8_t xtitlesize = 20;
  std::string xmin;
  std::string xmax;
  std::string xinc;
  std::string xscalefmt;
  std::int8_t xscalealign = 1;
  std::int8_t xdispspos = 0;
  std::int8_t xdispepos = 100;
  std::int8_t xdispaxispos = 0;
  std::uint8_t xinnerscale = 0;
  std::uint8_t xhidescale = 0;
  std::uint8_t xhidelattice = 0;
  std::string ytitle;
  std::int8_t ytitlesize = 20;
  std::string ymin;
  std::string ymax;
  std::string yinc;
  std::string yscalefmt;
  std::int8_t yscalealign = 2;
  std::int8_t ydispspos = 0;
  std::int8_t ydispepos = 100;
  std::int8_t ydispaxispos = 0;
  std::uint8_t yinnerscale = 0;
  std::uint8_t yhidescale = 0;
  std::uint8_t yhidelattice = 0;
  std::array<std::uint8_t, 3> reserved669{};

  TDisplayKind Kind() const { return static_cast<TDisplayKind>(disptype); }
  bool operator==(const TTableDispItem&) const = default;
};

// How a record text is held in its fixed-width field.
enum class TFieldText {
  SystemCodePage,  // CP932, cut at whole characters
  Utf8,            // cut at whole characters; a broken tail reads as absent
  Plain,           // the bytes as they are (number texts)
};

// The text as it survives its field: cut to what width bytes of its stored
// form hold, at a whole character.
std::string FitFieldText(const std::string& text, int width, TFieldText form);
