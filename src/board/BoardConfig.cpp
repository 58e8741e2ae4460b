/*
 * Default values and resets for the board's stored settings, and conversion between a pen slot's
 * kind and size and its older one-code form. The constructor sets pens, grid and buttons, and
 * Reset nearly everything, with a few values chosen by board kind and monitor size. Both pen
 * conversions go through kLegacyCodes and the size tables.
 */
#include "board/BoardConfig.h"

#include <algorithm>
#include <climits>

namespace {

using Tool = ToolButtonCode;
// The buttons a fresh layout shows, in order; SetDefaultButtonLayout copies their numbers to the
// front of ButtonCodes.
constexpr std::array<Tool, 14> kDefaultButtons{Tool::Dialog, Tool::Magnifier, Tool::Record,     Tool::Undo,
                                               Tool::Redo,   Tool::Scissors,  Tool::Arrow,      Tool::Eraser,
                                               Tool::Pen0,   Tool::Pen1,      Tool::Pen2,       Tool::PageUp,
                                               Tool::PageNumber, Tool::PageDown};
constexpr std::array<std::int32_t, kPenSlotCount> kDefaultPenColors{15, 0x000000, 0xFF0000, 0x0000FF, 0x00FF00,
                                                                    0xAAAAAA, 0, 0, 0, 0};

struct TKindSize {
  TPenKind Kind;
  std::int32_t Size;
};

// Older one-code form of a pen slot, by code 0-24.
using Kind = TPenKind;
// Indexed by legacy code; a code outside 0-24 reads as kind None, size 0.
constexpr std::array<TKindSize, 25> kLegacyCodes{{
    {Kind::Pen, 0},           {Kind::Pen, 2},            {Kind::Pen, 4},            {Kind::Pen, 5},
    {Kind::Pen, 5},           {Kind::Pen, 6},            {Kind::Pen, 7},            {Kind::Marker, 1},
    {Kind::Marker, 4},        {Kind::Marker, 6},         {Kind::FigurePen, 3},      {Kind::Bucket, 0},
    {Kind::FigurePen, 3},     {Kind::FigurePen, 7},      {Kind::Pen, 1},            {Kind::Pen, 3},
    {Kind::StraightMarker, 1}, {Kind::StraightMarker, 4}, {Kind::StraightMarker, 5}, {Kind::StraightMarker, 6},
    {Kind::HidingPen, 1},     {Kind::HidingPen, 4},      {Kind::HidingPen, 5},      {Kind::HidingPen, 6},
    {Kind::TextPen, 0},
}};
// Legacy code per size 0-7 for thin kinds; each reads back in kLegacyCodes as a Pen of that size:
// size 3 gives 15, read as Pen 3.
constexpr std::array<std::int32_t, kPenSizeCount> kThinPenCodes{0, 14, 1, 15, 2, 4, 5, 6};
// Wide kinds share three codes: sizes 0-2 give 8, sizes 3-6 give 9 and size 7 gives 7.
constexpr std::array<std::int32_t, kPenSizeCount> kWidePenCodes{8, 8, 8, 9, 9, 9, 9, 7};

}  // namespace

// Sets only the pens, grid and buttons; Reset sets the other settings.
BoardConfig::BoardConfig() {
  ResetPenSlots();
  SetDefaultGrid(-1);
  SetDefaultButtonLayout();
}

void BoardConfig::SetDefaultGrid(int level) {
  if (level == -1) level = 2;
  // A stored level can be anything; the spacing and ten times it must stay
  // within an int.
  const std::int64_t wide = level <= 0 ? 0 : level == 1 ? 2 : level == 2 ? 10 : 10 * std::int64_t{level} - 20;
  const auto s = static_cast<std::int32_t>(std::min<std::int64_t>(wide, INT32_MAX / 10));
  ConnectorsOnGrid = 1;
  // Rows 0, 1 and 3 take the level's spacing; the other rows set here get none.
  auto set = [this](int row, std::int32_t spacing, std::uint32_t c1, std::uint32_t c2, std::int32_t alpha) {
    GridStyles[row] = {spacing, static_cast<std::int32_t>(c1), static_cast<std::int32_t>(c2), alpha};
  };
  set(0, s, 0x0000FF, 0x8080FF, 64);
  set(1, 10 * s, 0x00FF00, 0x910090, 128);
  set(2, 0, 0x0000FF, 0x8080FF, 64);
  set(3, s, 0x0000FF, 0x8080FF, 64);
  set(5, 0, 0xFFFF0000, 0xFFFFFFFF, 128);
  set(6, 0, 0xFF000000, 0xFFFFFFFF, 32);
  set(7, 0, 0xFFFF0000, 0xFFFFFFFF, 32);
  set(8, 0, 0xFF00FFFF, 0xFFFFFFFF, 32);
  set(9, 0, 0xFF00FF00, 0xFFFFFFFF, 32);
  set(10, 0, 0xFF0000FF, 0xFFFFFFFF, 32);
  set(11, 0, 0xFF000000, 0xFF00FF00, 128);
  set(12, 0, 0xFFC0C000, 0xFFFFFFFF, 32);
  set(13, 0, 0xFFFF00FF, 0xFFFFFFFF, 32);
  set(14, 0, 0xFF000000, 0xFFFFFFFF, 32);
  set(15, 0, 0xFF00C000, 0xFFFFFFFF, 32);
}

void BoardConfig::ResetNetSettings() {
  AutoStartNetServer = 1;
  AutoStartNetConnect = 0;
  SharePorts = {55089, 55188, 55289, 55388};
  UpdatePause = -1;
  LinkName.clear();
  SecondLinkName.clear();
  DispLinkInList = 1;
  CreateShareMarker = 0;
  SendBackImage = 1;
  AutoReconnect = 1;
  SendBackImageInterval = 500;
  TimeoutCheckSeconds = 10;
  RemotePort = 0;
  NetOptionBits = 0;
}

void BoardConfig::ResetPenSlots() {
  for (int i = 0; i < kPenSlotCount; ++i) {
    PenKind[i] = KindNumber(TPenKind::Pen);
    PenSize[i] = i == 0 ? 4 : 1;
    PenColor[i] = kDefaultPenColors[i];
    // Only the first four slots start with option bit 1, the bit that turns codes 7-9 into
    // pressure variants in PenSlotFromLegacyCode.
    PenOptions[i] = i < 4 ? 1 : 0;
    // Set last because it reads the size just set; slot 0's code is its size, 4.
    PenLegacyCode[i] = LegacyCodeOfPenSlot(i);
  }
}

void BoardConfig::SetDefaultButtonLayout() {
  // Cleared first so no older code stays past the 14 written.
  ButtonCodes.fill(0);
  std::transform(kDefaultButtons.begin(), kDefaultButtons.end(), ButtonCodes.begin(),
                 [](Tool c) { return CodeNumber(c); });
  ButtonCount = static_cast<std::int32_t>(kDefaultButtons.size());
}

ToolButtonCode BoardConfig::StartToolCode() const {
  const ToolButtonCode tool = ToolButtonCodeFromNumber(StartTool);
  // Any stored number outside Scissors to Pen4, in the enum's order, starts with Pen0.
  return tool >= ToolButtonCode::Scissors && tool <= ToolButtonCode::Pen4 ? tool : ToolButtonCode::Pen0;
}

void BoardConfig::Reset(int kind, bool takeMonitorSize, int monitorWidth, int monitorHeight) {
  SetDefaultGrid(-1);
  ResetNetSettings();
  OutputMonitor = 0;
  WindowMode = 0;
  StartMode = 0;
  BackdropMode = 0;
  // Kind 1 gets tool bar position 4 and no arrow-drag paging, kind 2 hint mode 4; other kinds the
  // common values.
  ToolBarPosition = kind == 1 ? 4 : 11;
  ToolButtonSize = 4;
  ToolDisplay = 0;
  StartTool = CodeNumber(ToolButtonCode::Pen0);
  ResetPenSlots();
  GridLevel = 2;
  MailText.clear();
  KeyStringsOn = 0;
  // The simple and hints-shown settings have no layout of their own.
  SetDefaultButtonLayout();
  SettingsBlock.fill(0);
  PresenceReserved = 0;
  InfoWindowSize = 0;
  InfoWindowSplit = 0;
  ToolTransparency = 128;
  CameraDefaults.fill(0);
  WheelMode = 1;
  SlideShowSettings = 0;
  SoundFormat = 0;
  EraserClearMode = 0;
  ReservedInterval = 1000;
  OptionFlags = 0x1400;
  // ResetNetSettings has just zeroed these bits, so they end as exactly 0x20.
  NetOptionBits |= 0x20;
  ArrowDragPaging = kind == 1 ? 0 : 1;
  HintMode = kind == 2 ? 4 : 0;
  ReservedSetting = 2;
  MailQuality = 10;
  ReservedByte = 10;
  MailFileType = 0;
  ReservedWords = {-100, -100};
  MailGifTransparent = 0;
  MailPngTransparent = 1;
  ExportFps = 10;
  ExportLoopCount = 0;
  // Without it the board size, monitor choice and window rect keep their stored values.
  if (takeMonitorSize) {
    BoardSizeWidth = monitorWidth;
    BoardSizeHeight = monitorHeight;
    MonitorSizeChoice = 1;
    OutputMonitor = 0;
    WindowRect = {};
  }
  HideRunErrors = 0;
  ShowCalcErrors = 1;
  NoSpaceKeyPaging = 0;
  ShortCalcButtons = 0;
  AddConnectorInTable = 1;
  HideCursorWhileOperating = 1;
  AutoHideCursor = 1;
  PinchZoom = 0;
  PenByPressure = 1;
  PreferWintab = 1;
  HighResolutionDrawing = 1;
  UseStylus = 1;
  GridOn = 0;
  RecordSound = 1;
  RecordPointer = 0;
  PasswordOn = 0;
  Password.clear();
  HintFontIndex = 6;
  HintDelay = 1000;
  JpegQualityOn = 1;
  JpegQualityStep = 0;
  AutoSaveMode = 0;
  NamePrefix = "Tm";
  SaveFolder = ".\\";
  OpenFolder = ".\\";
  RecordFolder = ".\\記録";
  PageListRect = {};
  PageListState = 0;
}

void BoardConfig::PenSlotFromLegacyCode(int slot) {
  std::int32_t code = PenLegacyCode[slot];
  // Slot 0 stores its size as the code, clamped to 0-7; its kind is left unchanged.
  if (slot == 0) {
    PenSize[slot] = std::clamp(code, 0, 7);
    return;
  }
  // The pressure variants of the plain pens had codes of their own.
  if ((PenOptions[slot] & 1) && (code == 7 || code == 8 || code == 9)) code = code == 7 ? 16 : code == 8 ? 17 : 19;
  const TKindSize found =
      code >= 0 && code < static_cast<int>(kLegacyCodes.size()) ? kLegacyCodes[code] : TKindSize{TPenKind::None, 0};
  PenKind[slot] = KindNumber(found.Kind);
  PenSize[slot] = found.Size;
}

std::int32_t BoardConfig::LegacyCodeOfPenSlot(int slot) const {
  const std::int32_t size = PenSize[slot];
  if (slot == 0) return size;
  // Sizes outside 0-7 are clamped before indexing the size tables.
  const int s = std::clamp(size, 0, kPenSizeCount - 1);
  switch (SlotPenKind(static_cast<std::size_t>(slot))) {
    case TPenKind::None:
    case TPenKind::TextPen: return 14;
    case TPenKind::Pen:
    case TPenKind::StraightLine: return kThinPenCodes[s];
    case TPenKind::Marker:
    case TPenKind::StraightMarker:
    case TPenKind::HidingPen:
    case TPenKind::SilhouettePen: return kWidePenCodes[s];
    // Figure pens keep two codes: sizes up to 3 give 10, larger give 13, read back as sizes 3 and
    // 7.
    case TPenKind::FigurePen: return size > 3 ? 13 : 10;
    case TPenKind::Bucket: return 11;
    // A Drop keeps the code already stored, as does any kind number not listed in the switch.
    case TPenKind::Drop: return PenLegacyCode[slot];
  }
  return PenLegacyCode[slot];
}
