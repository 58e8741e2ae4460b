#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "board/PenKind.h"
#include "board/ToolButtonCode.h"

class TVFile;

// Bounds of the tables that stored values index. The tables themselves belong
// to the engine's tools and the tool-button bar.
constexpr int kEraserSizeCount = 10;      // EraserWidths
constexpr int kPenSizeCount = 8;          // PenWidthsThin, PenWidthsWide by size 0-7; PenWidthsArea by area size 1-8
constexpr int kMaxToolButtons = 32;
constexpr int kButtonCodeSlots = 99;
constexpr int kPenSlotCount = 10;         // tool codes 5 (eraser) to 14
constexpr int kGridRowCount = 16;
constexpr int kSettingsBlockSize = 840;
constexpr int kHintFontIndexLimit = 15;
// Date the writer puts into the settings block; older dates select older rules.
constexpr std::int32_t kBlockDate = 20110831;

struct TGridRow {
  std::int32_t Spacing = 0;
  std::int32_t Color1 = 0;
  std::int32_t Color2 = 0;
  std::int32_t Transparency = 0;
  bool operator==(const TGridRow&) const = default;
};

struct TConfigRect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
  bool operator==(const TConfigRect&) const = default;
};

struct TKeyString {
  std::int32_t Code = 0;
  std::string Text;
  bool operator==(const TKeyString&) const = default;
};

// The board configuration: the persistent settings of the engine and of the
// program around it, stored in every board ("TmExeConfig.dat") and in settings
// files. The engine holds one (TTmExeDM derives from it) and the program reads
// the fields there. Pen slot arrays are indexed by tool code - 5.
struct BoardConfig {
  // The main window's window mode as stored with the configuration: 0 window,
  // 2 full screen, 4 stay-on-top window.
  std::int32_t WindowMode = 0;
  std::int32_t StartMode = 0;
  std::int32_t BackdropMode = 0;
  std::int32_t ToolBarPosition = 11;
  std::int32_t ToolButtonSize = 4;
  std::array<std::uint8_t, kPenSlotCount> PenKind{};
  std::array<std::int32_t, kPenSlotCount> PenSize{};
  std::array<std::int32_t, kPenSlotCount> PenColor{};
  std::array<std::int32_t, kPenSlotCount> PenOptions{};
  std::array<std::int32_t, kPenSlotCount> PenLegacyCode{};
  std::uint16_t OptionFlags = 0x1400;
  std::int32_t MailQuality = 10;
  std::int32_t ReservedByte = 10;
  // Low 16 bits of the presence word, kept for the writer.
  std::uint16_t PresenceReserved = 0;
  std::string MailTo;
  std::string MailReplyTo;
  std::string MailText;
  std::int32_t InfoWindowSize = 0;
  std::int32_t InfoWindowSplit = 0;
  std::int32_t ToolDisplay = 0;
  std::int32_t GridLevel = 2;
  std::array<TGridRow, kGridRowCount> GridStyles{};
  std::uint8_t ConnectorsOnGrid = 1;
  std::array<std::int32_t, kButtonCodeSlots> ButtonCodes{};
  std::int32_t ButtonCount = 0;
  std::int32_t EraserClearMode = 0;
  std::int32_t ReservedInterval = 1000;
  std::uint8_t ArrowDragPaging = 1;
  std::int32_t ReservedSetting = 2;
  std::int32_t ToolTransparency = 128;
  std::array<std::int32_t, 4> CameraDefaults{};
  std::int32_t MailFileType = 0;
  std::array<std::int32_t, 2> ReservedWords{-100, -100};
  std::uint8_t MailGifTransparent = 0;
  std::uint8_t MailPngTransparent = 1;
  std::int32_t ExportFps = 10;
  std::int32_t ExportLoopCount = 0;
  std::int32_t BoardSizeWidth = 0;
  std::int32_t BoardSizeHeight = 0;
  std::array<std::uint8_t, 4> ReservedBytes{};
  std::uint8_t HideRunErrors = 0;
  std::uint8_t ShowCalcErrors = 1;
  std::uint8_t NoSpaceKeyPaging = 0;
  std::uint8_t AddConnectorInTable = 1;
  std::uint8_t ShortCalcButtons = 0;
  std::uint8_t HideCursorWhileOperating = 1;
  std::uint8_t AutoHideCursor = 1;
  std::uint8_t PinchZoom = 0;
  std::uint8_t PreferWintab = 1;
  std::uint8_t HighResolutionDrawing = 1;
  std::uint8_t UseStylus = 1;
  std::uint8_t PenByPressure = 1;
  std::uint8_t PasswordOn = 0;
  std::string Password;
  std::int32_t HintMode = 0;
  std::int32_t HintFontIndex = 6;
  std::int32_t HintDelay = 1000;
  std::uint8_t JpegQualityOn = 1;
  std::int32_t JpegQualityStep = 0;
  std::uint8_t GridOn = 0;
  std::uint8_t RecordSound = 1;
  std::uint8_t RecordPointer = 0;
  std::int32_t MonitorSizeChoice = 1;
  std::int32_t OutputMonitor = 0;
  TConfigRect WindowRect;
  std::int32_t AutoSaveMode = 0;
  std::string NamePrefix = "Tm";
  std::string SaveFolder = ".\\";
  std::string OpenFolder = ".\\";
  std::string RecordFolder = ".\\記録";
  std::string LinkName;
  std::string SecondLinkName;
  std::uint8_t KeyStringsOn = 0;
  std::vector<TKeyString> KeyStrings;
  std::uint8_t AutoStartNetServer = 1;
  std::uint8_t AutoStartNetConnect = 0;
  std::array<std::int32_t, 4> SharePorts{55089, 55188, 55289, 55388};
  std::int32_t UpdatePause = -1;
  std::int32_t SoundFormat = 0;
  TConfigRect PageListRect;
  std::int32_t PageListState = 0;
  std::int32_t RemotePort = 0;
  std::int32_t NetOptionBits = 0x20;
  std::uint8_t DispLinkInList = 1;
  std::uint8_t CreateShareMarker = 0;
  std::uint8_t SendBackImage = 1;
  std::uint8_t AutoReconnect = 1;
  std::int32_t SendBackImageInterval = 500;
  std::int32_t TimeoutCheckSeconds = 10;
  std::int32_t StartTool = CodeNumber(ToolButtonCode::Pen0);
  std::int32_t WheelMode = 1;
  std::int32_t SlideShowSettings = 0;
  std::array<std::int32_t, 4> ViewFraction{0, 0, 65536, 65536};
  // The settings block's words that no field owns, as read (the owned words
  // and bits are zero here and rebuilt by the writer).
  std::array<std::uint8_t, kSettingsBlockSize> SettingsBlock{};

  BoardConfig();
  bool operator==(const BoardConfig&) const = default;

  // Grid rows for a spacing level (-1 = 2).
  void SetDefaultGrid(int level);
  void ResetNetSettings();
  // Pen slots to their defaults.
  void ResetPenSlots();
  // Every field to its default for the kind (0 standard, 1 simple mode, 2
  // hints shown). With a monitor size, the board size is taken from it.
  void Reset(int kind, bool takeMonitorSize, int monitorWidth, int monitorHeight);
  void SetDefaultButtonLayout();
  // The code of a slot of the layout (stored as a number: one that is no
  // button's code holds no button).
  ToolButtonCode SlotCode(int slot) const { return ToolButtonCodeFromNumber(ButtonCodes[slot]); }
  // The configured start tool; a stored number that is no drawing tool
  // (scissors to the pen slots) starts with the first pen.
  ToolButtonCode StartToolCode() const;

  // The pen kind of a slot (stored as a number: see PenKindFromNumber).
  TPenKind SlotPenKind(std::size_t slot) const { return PenKindFromNumber(PenKind[slot]); }

  // Older one-code form of a pen slot.
  void PenSlotFromLegacyCode(int slot);
  std::int32_t LegacyCodeOfPenSlot(int slot) const;
};

// What a read of the byte format found beyond the fields.
struct TConfigReadResult {
  // A count or length was out of range: reading stopped there and the fields
  // after it kept their values.
  bool Damaged = false;
  // The stored configuration was marked for replacement: the standard
  // defaults were taken at item 28.
  bool ResetToStandard = false;
  // Whole contents of the text template's text and effect streams, when
  // stored (item 29 and 30, n > 0).
  bool HasTemplateText = false;
  bool HasTemplateEffect = false;
  std::vector<std::uint8_t> TemplateText;
  std::vector<std::uint8_t> TemplateEffect;
};

// The byte format. The reader fills config from the stream's position;
// monitor size is what the item-28 reset takes the board size from.
TConfigReadResult ReadBoardConfigFrom(TVFile& stream, BoardConfig& config, int monitorWidth,
                                      int monitorHeight);
// Writes config (updating its PenLegacyCode) with the template's streams.
void WriteBoardConfigTo(TVFile& stream, BoardConfig& config, const std::vector<std::uint8_t>& templateText,
                        const std::vector<std::uint8_t>& templateEffect);
