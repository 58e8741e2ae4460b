// The engine's side of the board configuration: loading it at attach,
// resetting it, and the settings files (".tms": a tag record, then the
// configuration's byte format).
#include <sys/stat.h>

#include <cstring>

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "core/Messages.h"
#include "model/Obj.h"
#include "platform/Desktop.h"
#include "platform/SafeFile.h"
#include "platform/Settings.h"
#include "storage/ContainerFormat.h"
#include "storage/FileM.h"
#include "storage/PFile.h"
#include "platform/Iconv.h"
#include "storage/VFile.h"

namespace {

// SaveSettingsFile writes this full tag, but ReadTag checks only the kSettingsTagStart prefix. A
// tag with any other text after that prefix is still read as a configuration.
constexpr char kSettingsTag[] = "TmConfigData 1.0";
constexpr char kSettingsTagStart[] = "TmConfigData";
// Every TSettingsStream opens this same stream name in FileM's scratch file. It clears the stream
// both when built and when destroyed.
constexpr char kSettingsStream[] = "Temp!TmpTmExeConfig.dat";
// A tag record longer than this is no tag of ours.
constexpr std::int32_t kMaxTagLength = 99;
// Settings files are a few kilobytes; anything near this is no settings file
// and is not worth holding in memory.
constexpr long long kMaxSettingsFileBytes = 64ll << 20;

// Indexed by the kind that StandardSettingsPath takes. Entry 0 is used for "" and for any
// out-of-range kind; entries 1 and 2 are used for "*" and "*2".
constexpr const char* kStandardSettingsNames[] = {
    "標準設定.tms",
    "簡単操作モード 道具の自動切替なし.tms",
    "ヒント表示あり.tms",
};

// The size the board takes when its configuration is made afresh: that of
// the monitor the board is shown on.
void BoardMonitorSize(int& width, int& height) {
  // Uses the work area of the current desktop, not the full screen. Both values are written even
  // when the caller later ignores them.
  const TDesktopRect area = CurrentDesktop().WorkArea();
  width = area.Width();
  height = area.Height();
}

std::string CurrentSettingsPath() { return WindowSettings().SettingsPath(); }
void SetCurrentSettingsPath(const std::string& path) { WindowSettings().SetSettingsPath(path); }

// "" / "*" / "*2" name the standard files.
std::string ResolveSettingsPath(const std::string& path) {
  if (path.empty()) return TTmExeDM::StandardSettingsPath(0);
  if (path == "*") return TTmExeDM::StandardSettingsPath(1);
  if (path == "*2") return TTmExeDM::StandardSettingsPath(2);
  // Any other string, including a relative path, is used as given, without checking that it
  // exists.
  return path;
}

std::string ExistingOrStandard(const std::string& path) {
  // Unlike ResolveSettingsPath, this checks existence: a missing file falls back to kind 0. If the
  // standard file is missing too, Import later fails without a message.
  return path.empty() || !FileExists(path) ? TTmExeDM::StandardSettingsPath(0) : path;
}

// The scratch stream a settings file is handled in, emptied when done.
class TSettingsStream {
 public:
  // Clearing here drops anything an earlier use left in the shared stream. The destructor clears
  // it again so the scratch file does not keep the bytes.
  TSettingsStream() : Stream(FileM->ScratchFile(), kSettingsStream) { Stream.Clear(); }
  ~TSettingsStream() { Stream.Clear(); }
  TSettingsStream(const TSettingsStream&) = delete;
  TSettingsStream& operator=(const TSettingsStream&) = delete;

  // Imports the file; a file that is missing is not worth a message.
  bool Import(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    // Directories, devices and files larger than 64 MiB are refused with a message before any byte
    // is imported.
    if (!S_ISREG(info.st_mode) || info.st_size > kMaxSettingsFileBytes) {
      ShowErrorMessage("ﾌｧｲﾙが読めません。" + path);
      return false;
    }
    if (!Stream.ImportFile(path, true)) return false;
    // Rewinds so that ReadTag starts at the tag's length word.
    Stream.Seek(0);
    return true;
  }
  // Reads the tag record; true when it names a configuration (the stream is
  // then at the configuration's first word).
  bool ReadTag() {
    std::int32_t length = 0;
    Stream.ReadInt(length);
    // The length is checked against the bytes really left after the length word. For example, a
    // length of 90 with only 40 bytes left is refused instead of being read past the end.
    const std::int64_t left = static_cast<std::int64_t>(Stream.Size()) - Stream.Position;
    if (length < 0 || length > kMaxTagLength || length > left) return false;
    std::string tag(static_cast<std::size_t>(length), '\0');
    Stream.Read(tag.data(), length);
    return tag.starts_with(kSettingsTagStart);
  }

  TVFile Stream;
};

}  // namespace

// Returns an empty string when there is no data folder and SettingsFilePath has no slash, or has
// only a leading one.
std::string TTmExeDM::StandardSettingsPath(int kind) {
  const std::string data = WindowSettings().DataFolder();
  std::string folder;
  if (!data.empty()) {
    folder = data + "/設定";
    // Without the "設定" subfolder, the standard files sit directly in the data folder.
    if (!FileExists(folder)) folder = data;
  } else {
    // An engine without its window knows no data folder: the standard files
    // go beside the program's own settings, never to the filesystem's root.
    const std::string own = SettingsFilePath();
    const std::size_t slash = own.rfind('/');
    if (slash == std::string::npos || slash == 0) return {};
    folder = own.substr(0, slash);
  }
  return folder + "/" + kStandardSettingsNames[kind < 0 || kind > 2 ? 0 : kind];
}

void TTmExeDM::MakeTextTemplatePart(bool fresh) {
  // Without fresh, an existing part is kept. With fresh, the part is rebuilt and both stored
  // template streams are dropped.
  if (TextTemplatePart && !fresh) return;
  TextTemplatePart = std::make_unique<TObj>(nullptr, "Text", kKindText, -1);
  TextTemplatePart->SetText("TEXT");
  TextTemplateStream.clear();
  TextTemplateEffect.clear();
}

void TTmExeDM::ResetBoardConfig(bool takeMonitorSize, int kind) {
  // A kind of -1, as LoadBoardConfig passes, leaves the current settings path unchanged.
  if (kind >= 0 && kind <= 2) SetCurrentSettingsPath(StandardSettingsPath(kind));
  int width = 0, height = 0;
  if (takeMonitorSize) BoardMonitorSize(width, height);
  // Width and height stay 0 when the monitor size is not taken.
  Reset(kind, takeMonitorSize, width, height);
  MakeTextTemplatePart(true);
  SettingsModified = 0;
}

bool TTmExeDM::ReadBoardConfig(TVFile& stream) {
  int width = 0, height = 0;
  BoardMonitorSize(width, height);
  BoardConfig& config = *this;
  // Fields are changed in place as they are read, so a damaged stream leaves whatever was read
  // before the damage.
  TConfigReadResult read = ReadBoardConfigFrom(stream, config, width, height);
  // Here the template part is rebuilt, so the call with false just below only creates a part when
  // none exists yet.
  if (read.ResetToStandard) {
    SetCurrentSettingsPath(StandardSettingsPath(0));
    MakeTextTemplatePart(true);
  }
  MakeTextTemplatePart(false);
  // The text part reloads its settings from these when it reads its streams.
  if (read.HasTemplateText) TextTemplateStream = std::move(read.TemplateText);
  if (read.HasTemplateEffect) TextTemplateEffect = std::move(read.TemplateEffect);
  // Runs even when neither stream was present, with both flags false.
  LoadTextTemplateStreams(read.HasTemplateText, read.HasTemplateEffect);
  SettingsModified = 0;
  // Callers choose what to do with a damaged read: LoadSettingsFile restores its snapshot, while
  // LoadBoardConfig keeps what was read.
  return !read.Damaged;
}

int TTmExeDM::WriteBoardConfig(TVFile& stream) {
  MakeTextTemplatePart(false);
  // WriteBoardConfigTo writes TextTemplateStream and TextTemplateEffect as they stand after this
  // call.
  KeepTextTemplateStreams();
  WriteBoardConfigTo(stream, *this, TextTemplateStream, TextTemplateEffect);
  SettingsModified = 0;
  // Always returns 0.
  return 0;
}

void TTmExeDM::WriteBoardConfig() {
  TPFile* file = BoardPart ? BoardPart->GetPFile() : nullptr;
  // With no board part, or a part without a file, nothing is written.
  if (!file) return;
  TVFile stream(file, kConfigStream);
  // Cleared first so that a shorter configuration leaves no old bytes at the stream's end.
  stream.Clear();
  WriteBoardConfig(stream);
}

void TTmExeDM::LoadBoardConfig(TVFile& boardStream) {
  SettingsModified = 0;
  ResetBoardConfig(true, -1);
  // An empty board stream holds no configuration. Window-level fields get defaults, the current
  // settings file is loaded in full, and the result is written into the stream, so the read below
  // treats it like any other board.
  if (boardStream.Size() == 0) {
    WindowMode = 0;
    MailText.clear();
    KeyStringsOn = 0;
    SetDefaultButtonLayout();
    LoadSettingsFile(CurrentSettingsPath(), true);
    boardStream.Seek(0);
    WriteBoardConfig(boardStream);
  }
  boardStream.Seek(0);
  // On damage, the error is noted and the part that was read stays in use.
  if (!ReadBoardConfig(boardStream)) boardStream.NoteReadError("ボードの設定データが壊れています。読めた所までの設定を使います。");

  CurrentTool = StartToolCode();
  PreviousTool = CurrentTool;
  // When the start tool is not a pen slot, for example the eraser, the last pen falls back to
  // Pen0.
  LastPenSlot = IsPenSlot(CurrentTool) ? CurrentTool : ToolButtonCode::Pen0;
}

bool TTmExeDM::SaveSettingsFile(const std::string& path) {
  const std::string file = ResolveSettingsPath(path);
  // The path becomes current even if the export below fails.
  SetCurrentSettingsPath(file);
  TSettingsStream settings;
  // The tag record goes first, so that ReadTag finds it ahead of the configuration bytes.
  settings.Stream.WriteString(kSettingsTag);
  // A settings file does not carry the window's place.
  const TConfigRect windowRect = WindowRect;
  // WindowRect is cleared only for this write and restored at once. The object keeps its own
  // window place.
  WindowRect = {};
  WriteBoardConfig(settings.Stream);
  WindowRect = windowRect;
  return settings.Stream.ExportFile(file, true);
}

void TTmExeDM::LoadSettingsFile(const std::string& path, bool full) {
  // An empty or missing path loads the kind 0 standard file.
  const std::string file = ExistingOrStandard(path);
  SetCurrentSettingsPath(file);
  TSettingsStream settings;
  // A missing file or a foreign tag returns with the configuration untouched, but the current
  // settings path has already been set.
  if (!settings.Import(file) || !settings.ReadTag()) return;

  // Snapshot taken because ReadBoardConfig changes fields in place even when it fails.
  const BoardConfig before = *this;
  const std::vector<std::uint8_t> textBefore = TextTemplateStream;
  const std::vector<std::uint8_t> effectBefore = TextTemplateEffect;
  if (!ReadBoardConfig(settings.Stream)) {
    // A damaged file changes nothing.
    static_cast<BoardConfig&>(*this) = before;
    TextTemplateStream = textBefore;
    TextTemplateEffect = effectBefore;
    // An empty saved stream is passed as absent.
    LoadTextTemplateStreams(!textBefore.empty(), !effectBefore.empty());
    // Set again because ReadBoardConfig may have switched the path to the standard file.
    SetCurrentSettingsPath(file);
    ShowErrorMessage("設定ファイルが壊れています。設定は変わりません。\r" + file);
    return;
  }
  // A partial load keeps the board size, monitor choice, output monitor and window place from
  // before the read.
  if (!full) {
    BoardSizeWidth = before.BoardSizeWidth;
    BoardSizeHeight = before.BoardSizeHeight;
    MonitorSizeChoice = before.MonitorSizeChoice;
    OutputMonitor = before.OutputMonitor;
    WindowRect = before.WindowRect;
  }
}

int TTmExeDM::ReadStartMode(const std::string& path) {
  TSettingsStream settings;
  if (!settings.Import(ExistingOrStandard(path)) || !settings.ReadTag()) return 0;
  std::int32_t first = 0;
  settings.Stream.ReadInt(first);
  // The start mode is bits 16 to 23 of the first configuration word. For example, 0x00030000 gives
  // 3. A missing or foreign file gives 0.
  return static_cast<int>((static_cast<std::uint32_t>(first) >> 16) & 0xFF);
}

void TTmExeDM::WriteStartMode(const std::string& path, int mode) {
  // Here a missing file is not replaced by the standard one: Import fails and nothing is written.
  const std::string file = ResolveSettingsPath(path);
  TSettingsStream settings;
  if (!settings.Import(file) || !settings.ReadTag()) return;
  // Remembered so that the first configuration word can be rewritten in place.
  const std::int32_t at = settings.Stream.Position;
  std::int32_t first = 0;
  settings.Stream.ReadInt(first);
  // Only bits 16 to 23 change. For example, a first word of 0x12345678 with mode 5 becomes
  // 0x12055678, and only the low byte of mode is used.
  first = static_cast<std::int32_t>((static_cast<std::uint32_t>(first) & ~0xFF0000u) |
                                    (static_cast<std::uint32_t>(mode) & 0xFF) << 16);
  settings.Stream.Seek(at);
  settings.Stream.WriteInt(first);
  // The export result is not reported.
  settings.Stream.ExportFile(file, true);
}

void TTmExeDM::ApplyBoardConfig() {
  WindowSettings().TakeBoardSwitches(HideRunErrors != 0, ShowCalcErrors != 0, NoSpaceKeyPaging != 0, HintMode);
  if (TPFile* file = BoardPart ? BoardPart->GetPFile() : nullptr) {
    using namespace ContainerFormat;
    // The header bytes of the board's file are changed in place. Field offsets and the password
    // size come from ContainerFormat.
    std::uint8_t* header = file->Header.data();
    const auto setBit = [](std::uint32_t word, int bit, bool on) {
      return on ? word | (1u << bit) : word & ~(1u << bit);
    };
    std::uint32_t flags = GetU32(header + kFlagsField);
    flags = setBit(flags, 30, HideRunErrors != 0);
    // Inverted: bit 31 is set when calculation errors are not shown.
    flags = setBit(flags, 31, ShowCalcErrors == 0);
    flags = setBit(flags, 18, NoSpaceKeyPaging != 0);
    flags = setBit(flags, 24, PasswordOn != 0);
    PutU32(header + kFlagsField, flags);
    std::uint32_t options = GetU32(header + kSettings3Field);
    // Clears bits 0 to 7 and 20 to 23, then stores the quality step and the hint mode. For
    // example, HintMode 2 with step 80 gives 0x00200050 before bit 16 is set.
    options = (options & ~0x00F000FFu) | (static_cast<std::uint32_t>(HintMode & 0xF) << 20) |
              static_cast<std::uint32_t>(JpegQualityStep & 0xFF);
    options = setBit(options, 16, JpegQualityOn != 0);
    PutU32(header + kSettings3Field, options);
    std::string password = Utf8ToCp932(Password);
    // Converted to CP932 and cut to kPasswordBytes. The field is zeroed one byte beyond that, so a
    // zero always follows the stored bytes.
    if (password.size() > kPasswordBytes) password.resize(kPasswordBytes);
    std::memset(header + kPasswordField, 0, kPasswordBytes + 1);
    std::memcpy(header + kPasswordField, password.data(), password.size());
    // Stored with an offset of 9: index 3 is stored as 12.
    header[kHintFontSizeField] = static_cast<std::uint8_t>(HintFontIndex + 9);
  }
  std::int32_t width = 0, height = 0;
  DrawPlaneSize(width, height);
  // The caches are dropped and the page data is selected again only when a drawing buffer exists
  // and the plane size has changed.
  if (DrawBuffer && (width != DrawWidth || height != DrawHeight)) {
    FreeDrawDataCaches(false);
    SelectPageDrawData();
  }
}
