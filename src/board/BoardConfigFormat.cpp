// The stored form of BoardConfig: 39 items, little-endian, with the 840-byte
// settings block in the middle. Older boards wrote fewer words of the block;
// its date selects which ones are there.
#include <algorithm>
#include <cstring>

#include "board/BoardConfig.h"
#include "storage/ContainerFormat.h"
#include "storage/VFile.h"

using ContainerFormat::GetI32;
using ContainerFormat::PutI32;

namespace {

// Top byte of the layout's count word. 0x5A marks the older button numbering, which
// ReadButtonLayout remaps to today's codes; the writer always stores 0x5B.
constexpr std::int32_t kLayoutMarkOld = 0x5A;
constexpr std::int32_t kLayoutMark = 0x5B;
// The writer sets bits 16-18 of the presence word. The reader tests bit 17 (mail text stored as a
// string rather than a bare word) and bit 18 (reserved byte kept rather than reset to 10).
constexpr std::uint32_t kPresenceBits = 0x70000;
// The extension length read at item 33 counts only when the next word XOR this key equals it. The
// writer stores length 0 followed by the key itself, and 0 == key ^ key, so that check passes with
// nothing to skip.
constexpr std::uint32_t kExtensionKey = 0x55A70001;

// Block offsets.
constexpr int kWordMarks = 8;
// Byte offsets of 32-bit words inside the settings block. Only the top byte of the word at
// kWordSetting belongs to a field; the other bits of that word are kept as read.
constexpr int kWordSetting = 12;
constexpr int kWordTransparency = 24;
constexpr int kWordCamera = 28;
constexpr int kWordPenOptions = 40;
// The writer always stamps kBlockDate here. ApplyBlock picks the grid, net and start-tool rules by
// comparing this value.
constexpr int kWordDate = 80;
// Grid rows start here at 16 bytes (four words) each. Thirteen stored rows end at byte 84 + 13 *
// 16 = 292.
constexpr int kWordGrid = 84;
constexpr int kWordNetFlags = 320;
constexpr int kWordPorts = 324;
constexpr int kWordUpdatePause = 340;
constexpr int kWordSoundFormat = 348;
constexpr int kWordPageListRect = 352;
constexpr int kWordPageListState = 368;
constexpr int kWordRemotePort = 372;
constexpr int kWordNetOptions = 376;
constexpr int kWordStartTool = 380;
constexpr int kWordShareFlags = 384;
constexpr int kWordSendInterval = 388;
constexpr int kWordTimeout = 392;
constexpr int kWordCamera3 = 396;
// One word per pen slot, so ten words covering bytes 400-440.
constexpr int kWordPens = 400;
constexpr int kWordWheel = 444;
constexpr int kWordSlideShow = 448;
constexpr int kWordViewFraction = 452;
constexpr int kGridStoredRows = 13;

// Bits 5 and 6 of the net word (server and connect auto-start) and bits 0, 1, 2 and 5 of the share
// word. Each is stored inverted except share bit 5.
constexpr std::uint32_t kNetFlagBits = 0x60;
constexpr std::uint32_t kShareFlagBits = 0x27;

using TBlock = std::array<std::uint8_t, kSettingsBlockSize>;

// Offsets are not checked; every caller passes a constant that keeps offset + 4 within the 840
// bytes.
std::int32_t Word(const TBlock& block, int offset) { return GetI32(block.data() + offset); }
void SetWord(TBlock& block, int offset, std::int32_t value) { PutI32(block.data() + offset, value); }
void ClearWords(TBlock& block, int from, int to) { std::fill(block.begin() + from, block.begin() + to, 0); }
void ClearBits(TBlock& block, int offset, std::uint32_t bits) {
  // Only the given bits are cleared; the rest of the word stays as read.
  SetWord(block, offset, static_cast<std::int32_t>(static_cast<std::uint32_t>(Word(block, offset)) & ~bits));
}

// The block as kept for writing back: every word and bit that a field owns
// is zero, the rest as read.
TBlock UnownedWords(TBlock block) {
  // Each step clears exactly what ApplyBlock reads and BuildBlock writes back. This matters most
  // for the three bit-owned words, which BuildBlock ORs into, so a stale bit left here would
  // survive the write. The range 24-292 clears transparency, cameras 0-2, pen options, the date
  // and all 13 grid rows in one step.
  ClearWords(block, kWordMarks, kWordMarks + 4);
  ClearBits(block, kWordSetting, 0xFF000000u);
  ClearWords(block, kWordTransparency, kWordGrid + kGridStoredRows * 16);
  ClearBits(block, kWordNetFlags, kNetFlagBits);
  ClearWords(block, kWordPorts, kWordUpdatePause + 4);
  // The range 348-384 covers the sound format, page list rect and state, remote port, net options
  // and start tool. Bytes 344-348 stay as read.
  ClearWords(block, kWordSoundFormat, kWordStartTool + 4);
  ClearBits(block, kWordShareFlags, kShareFlagBits);
  // The range 388-440 covers the send interval, timeout, camera 3 and all ten pen words.
  ClearWords(block, kWordSendInterval, kWordPens + 4 * kPenSlotCount);
  ClearWords(block, kWordWheel, kWordViewFraction + 16);
  return block;
}

// Reads items from a stream that may be short (missing bytes read as zero)
// and checks counts against what is left.
class TItemReader {
 public:
  // Wraps a stream for the reader. Lengths read from it are checked against the bytes left before
  // they are used.
  explicit TItemReader(TVFile& stream) : Stream(stream) {}
  std::int32_t Int() {
    // Starts at 0, so a read past the end that fills nothing yields 0.
    std::int32_t value = 0;
    Stream.ReadInt(value);
    return value;
  }
  std::uint8_t Byte() {
    std::uint8_t value = 0;
    Stream.Read(&value, 1);
    return value;
  }
  std::string String() { return Stream.ReadString(); }
  void Bytes(void* destination, std::int32_t count) { Stream.Read(destination, count); }
  TConfigRect Rect() {
    TRect r;
    Stream.ReadRect(r);
    return {r.left, r.top, r.right, r.bottom};
  }
  // Bytes between the position and the end, never negative.
  std::int64_t Left() { return std::max<std::int64_t>(0, static_cast<std::int64_t>(Stream.Size()) - Stream.Position); }
  // A count of items of at least itemBytes each that the stream can hold.
  bool CountFits(std::int32_t n, std::int64_t itemBytes) { return n >= 0 && n * itemBytes <= Left(); }
  // n bytes as a block; false (nothing read) when n does not fit.
  bool Block(std::int32_t n, std::vector<std::uint8_t>& out) {
    // A negative length, or one larger than what is left, returns false before the vector is
    // sized.
    if (!CountFits(n, 1)) return false;
    out.assign(static_cast<std::size_t>(n), 0);
    if (n > 0) Bytes(out.data(), n);
    return true;
  }
  bool Skip(std::int32_t n) {
    if (!CountFits(n, 1)) return false;
    // Moves forward n bytes without reading them, only after the same check.
    Stream.Seek(Stream.Position + n);
    return true;
  }

 private:
  TVFile& Stream;
};

// The writing counterpart of TItemReader, one method per item kind. Nothing is checked on the
// writing side.
class TItemWriter {
 public:
  explicit TItemWriter(TVFile& stream) : Stream(stream) {}
  void Int(std::int32_t value) { Stream.WriteInt(value); }
  void Byte(std::uint8_t value) { Stream.Write(&value, 1); }
  void String(const std::string& text) { Stream.WriteString(text); }
  // The count is narrowed to 32 bits for the stream call.
  void Bytes(const void* source, std::size_t count) { Stream.Write(source, static_cast<std::int32_t>(count)); }
  void Rect(const TConfigRect& r) { Stream.WriteRect({r.Left, r.Top, r.Right, r.Bottom}); }

 private:
  TVFile& Stream;
};

std::uint8_t Bit(std::uint32_t word, int bit) { return static_cast<std::uint8_t>((word >> bit) & 1); }
// Used for flags stored inverted, where a clear bit means on; for example NotBit(0x20, 5) is 0.
std::uint8_t NotBit(std::uint32_t word, int bit) { return static_cast<std::uint8_t>(Bit(word, bit) ^ 1); }

// The 400 bytes are 99 code words (396 bytes) plus a count word with the mark in its top byte and
// the count in its low byte. For example, 0x5B000010 gives mark 0x5B and count 16.
void ReadButtonLayout(const std::array<std::uint8_t, 400>& bytes, BoardConfig& config) {
  for (int i = 0; i < kButtonCodeSlots; ++i) config.ButtonCodes[i] = GetI32(bytes.data() + 4 * i);
  const std::uint32_t countWord = static_cast<std::uint32_t>(GetI32(bytes.data() + 4 * kButtonCodeSlots));
  // The count can only be 0-255 because of the mask, so the count < 1 and count == 0 tests below
  // select the same case.
  const std::int32_t mark = static_cast<std::int32_t>(countWord >> 24);
  const std::int32_t count = static_cast<std::int32_t>(countWord & 0xFF);
  config.ButtonCount = count;
  bool useDefault = false;
  // With the current mark 0x5B, a zero count alone does not bring in the default layout; only the
  // checks after this branch can.
  if (mark == kLayoutMarkOld) {
    // Codes of the older numbering (the cases) become today's.
    for (std::int32_t& code : config.ButtonCodes) {
      switch (code) {
        case 22:
        case 24:
        case 30: code = CodeNumber(ToolButtonCode::NormalDisp); break;
        case 23: code = CodeNumber(ToolButtonCode::TopmostDisp); break;
        case 25: code = CodeNumber(ToolButtonCode::FullDisp); break;
        case 26: code = CodeNumber(ToolButtonCode::PageModePc); break;
        case 27: code = CodeNumber(ToolButtonCode::Grid); break;
        case 28: code = CodeNumber(ToolButtonCode::Hint); break;
        case 29: code = CodeNumber(ToolButtonCode::Help); break;
        default: break;
      }
    }
    useDefault = count < 1;
  } else if (mark != kLayoutMark) {
    useDefault = count == 0;
  }
  // Any of these replaces the whole layout with the default: more than 32 buttons, or any of the
  // first count slots holding a number that is no button's code.
  if (count > kMaxToolButtons) useDefault = true;
  for (int i = 0; i < std::min(count, kMaxToolButtons) && !useDefault; ++i)
    useDefault = config.SlotCode(i) == ToolButtonCode::None;
  if (useDefault) config.SetDefaultButtonLayout();
}

TGridRow GridRowAt(const TBlock& block, int row) {
  // Row r starts at byte 84 + 16r and holds the spacing, both colours and the transparency, in
  // that order.
  const int at = kWordGrid + 16 * row;
  return {Word(block, at), Word(block, at + 4), Word(block, at + 8), Word(block, at + 12)};
}

// Rows 13-15 travel in the spacing words of rows 4-12; those spacings are
// never stored, so they read as 0.
void UnfoldGridRows(BoardConfig& config, int lastRow) {
  auto& g = config.GridStyles;
  for (int folded = 13; folded <= lastRow; ++folded) {
    // Row 13 takes the spacing words of rows 4, 5 and 6, row 14 those of rows 7-9, and row 15
    // those of rows 10-12. The third word is masked to 16 bits like every transparency.
    const int from = 4 + 3 * (folded - 13);
    g[folded] = {0, g[from].Spacing, g[from + 1].Spacing, g[from + 2].Spacing & 0xFFFF};
  }
  // Rows 4-12 get a zero spacing even when lastRow is 13, where only rows 4-6 were borrowed.
  for (int row = 4; row < kGridStoredRows; ++row) g[row].Spacing = 0;
}

void ApplyBlock(const TBlock& block, BoardConfig& config) {
  const std::uint32_t marks = static_cast<std::uint32_t>(Word(block, kWordMarks));
  // BuildBlock always writes 7 in the low nibble. Any other value means the marked words were
  // never stored, and defaults are taken for them. The mark word holds the eraser mode in bits
  // 4-7, an interval in units of 500 in bits 12-19, and arrow-drag paging in bit 21.
  if ((marks & 0xF) == 7) {
    const std::int32_t eraser = static_cast<std::int32_t>((marks >> 4) & 0xF);
    // Eraser modes 3-15 become 2.
    config.EraserClearMode = eraser >= 3 ? 2 : eraser;
    // An interval byte of 4 gives 2000; a byte of 0 gives 1000.
    const std::int32_t interval = static_cast<std::int32_t>((marks >> 12) & 0xFF) * 500;
    config.ReservedInterval = interval == 0 ? 1000 : interval;
    config.ArrowDragPaging = Bit(marks, 21);
    // Only the top byte is this setting. A value of 0 or above 3 becomes 2.
    const std::int32_t setting = static_cast<std::int32_t>(static_cast<std::uint32_t>(Word(block, kWordSetting)) >> 24);
    config.ReservedSetting = setting == 0 || setting > 3 ? 2 : setting;
    const std::int32_t alpha = Word(block, kWordTransparency);
    // Transparency outside 1-255 becomes 128.
    config.ToolTransparency = alpha < 1 || alpha > 255 ? 128 : alpha;
    for (int i = 0; i < 3; ++i) config.CameraDefaults[i] = Word(block, kWordCamera + 4 * i);
    for (int i = 0; i < kPenSlotCount; ++i) {
      std::int32_t options = Word(block, kWordPenOptions + 4 * i);
      // Byte 1 is the area size: 0 none, 1-8 the area widths.
      const std::int32_t area = std::min((options >> 8) & 0xFF, kPenSizeCount);
      options = (options & ~0xFF00) | area << 8;
      config.PenOptions[i] = options;
    }
  } else {
    config.EraserClearMode = 0;
    config.ReservedInterval = 1000;
    config.ArrowDragPaging = 1;
    config.ReservedSetting = 2;
    config.ToolTransparency = 128;
    config.CameraDefaults.fill(0);
    config.PenOptions.fill(0);
  }

  const std::int32_t date = Word(block, kWordDate);
  auto readRows = [&](int count) {
    for (int row = 0; row < count; ++row) {
      TGridRow r = GridRowAt(block, row);
      // Bit 16 of row 1's transparency word carries ConnectorsOnGrid. Only the low 16 bits stay in
      // the row.
      if (row == 1) config.ConnectorsOnGrid = Bit(static_cast<std::uint32_t>(r.Transparency), 16);
      r.Transparency &= 0xFFFF;
      config.GridStyles[row] = r;
    }
  };
  // From 20110825 on, all 13 rows plus folded rows 13-15 are read. At exactly 20110811, the
  // defaults for the spacing level are laid down first, then 13 rows are read and only row 13 is
  // unfolded. At 20100512, 12 rows are read over the defaults. For any other date, the grid comes
  // from GridLevel, which is why the block waits for item 13.
  if (date >= 20110825) {
    readRows(kGridStoredRows);
    UnfoldGridRows(config, 15);
  } else if (date == 20110811) {
    config.SetDefaultGrid(-1);
    readRows(kGridStoredRows);
    UnfoldGridRows(config, 13);
  } else if (date == 20100512) {
    config.SetDefaultGrid(-1);
    readRows(12);
  } else {
    config.SetDefaultGrid(config.GridLevel);
  }

  // Blocks before 20110811 have no net words, so net settings go to their defaults and both
  // auto-starts are turned off.
  if (date < 20110811) {
    config.ResetNetSettings();
    config.AutoStartNetServer = 0;
    config.AutoStartNetConnect = 0;
  } else {
    const std::uint32_t net = static_cast<std::uint32_t>(Word(block, kWordNetFlags));
    config.AutoStartNetServer = NotBit(net, 5);
    config.AutoStartNetConnect = NotBit(net, 6);
    for (int i = 0; i < 4; ++i) config.SharePorts[i] = Word(block, kWordPorts + 4 * i);
    config.UpdatePause = Word(block, kWordUpdatePause);
    config.SoundFormat = Word(block, kWordSoundFormat);
    config.PageListRect = {Word(block, kWordPageListRect), Word(block, kWordPageListRect + 4),
                           Word(block, kWordPageListRect + 8), Word(block, kWordPageListRect + 12)};
    config.PageListState = Word(block, kWordPageListState);
    config.RemotePort = Word(block, kWordRemotePort);
    config.NetOptionBits = Word(block, kWordNetOptions);
    // Bit 1 of the net options forces start mode 1, overriding the value read in item 1.
    if (config.NetOptionBits & 2) config.StartMode = 1;
    const std::uint32_t share = static_cast<std::uint32_t>(Word(block, kWordShareFlags));
    config.DispLinkInList = NotBit(share, 0);
    config.SendBackImage = NotBit(share, 1);
    config.AutoReconnect = NotBit(share, 2);
    config.CreateShareMarker = Bit(share, 5);
    config.SendBackImageInterval = Word(block, kWordSendInterval);
    const std::int32_t timeout = Word(block, kWordTimeout);
    // A timeout below 1 second becomes 3, not the field's default of 10.
    config.TimeoutCheckSeconds = timeout < 1 ? 3 : timeout;
    config.CameraDefaults[3] = Word(block, kWordCamera3);
    config.WheelMode = Word(block, kWordWheel);
    config.SlideShowSettings = Word(block, kWordSlideShow);
  }
  // Blocks dated before kBlockDate carry no start tool, so the eraser is used.
  config.StartTool = date < 20110831 ? CodeNumber(ToolButtonCode::Eraser) : Word(block, kWordStartTool);
  for (int i = 0; i < 4; ++i) config.ViewFraction[i] = Word(block, kWordViewFraction + 4 * i);
  // A left edge at or past the right edge replaces the whole view fraction with the full view.
  // Only elements 0 and 2 are compared.
  if (config.ViewFraction[0] >= config.ViewFraction[2]) config.ViewFraction = {0, 0, 65536, 65536};
  // Taken after every owned word has been read, so the writer starts from a block where only
  // unowned words survive.
  config.SettingsBlock = UnownedWords(block);
}

// Pen slots come last: their legacy codes (item 4) and options (block) must
// both be known.
void ApplyPenSlots(const TBlock& block, BoardConfig& config) {
  // Bit 31 of the first pen word marks the new form; BuildBlock sets it on every pen word. Without
  // the mark, each slot is rebuilt from its legacy code read in item 4.
  const bool newForm = static_cast<std::uint32_t>(Word(block, kWordPens)) & 0x80000000u;
  for (int i = 0; i < kPenSlotCount; ++i) {
    if (newForm) {
      const std::uint32_t word = static_cast<std::uint32_t>(Word(block, kWordPens + 4 * i));
      const std::uint8_t kind = static_cast<std::uint8_t>(word & 0xFF);
      // A stored kind of None becomes Pen.
      config.PenKind[i] = kind == KindNumber(TPenKind::None) ? KindNumber(TPenKind::Pen) : kind;
      const int sizes = i == 0 ? kEraserSizeCount : kPenSizeCount;
      // Slot 0 is the eraser, with sizes 0-9; the other slots allow 0-7. A size byte of 12 in slot
      // 3 is stored as 7.
      config.PenSize[i] = std::min(static_cast<std::int32_t>((word >> 8) & 0xFF), sizes - 1);
    } else {
      config.PenSlotFromLegacyCode(i);
    }
  }
}

TBlock BuildBlock(const BoardConfig& config) {
  // Starts from the unowned words and overlays every owned word and bit, in the same layout
  // ApplyBlock reads.
  TBlock block = config.SettingsBlock;
  auto orWord = [&](int offset, std::uint32_t bits) {
    SetWord(block, offset, static_cast<std::int32_t>(static_cast<std::uint32_t>(Word(block, offset)) | bits));
  };
  // EraserClearMode 1, interval 2000 and paging on give 7 | 0x10 | 4 << 12 | 1 << 21 = 0x204017.
  // Intervals round down to a multiple of 500; 400 stores 0, which reads back as 1000.
  SetWord(block, kWordMarks,
          static_cast<std::int32_t>(7u | (static_cast<std::uint32_t>(config.EraserClearMode) & 0xF) << 4 |
                                    (static_cast<std::uint32_t>(config.ReservedInterval / 500) & 0xFF) << 12 |
                                    static_cast<std::uint32_t>(config.ArrowDragPaging & 1) << 21));
  // The OR relies on UnownedWords having cleared the top byte.
  orWord(kWordSetting, static_cast<std::uint32_t>(config.ReservedSetting) << 24);
  SetWord(block, kWordTransparency, config.ToolTransparency);
  for (int i = 0; i < 3; ++i) SetWord(block, kWordCamera + 4 * i, config.CameraDefaults[i]);
  for (int i = 0; i < kPenSlotCount; ++i) SetWord(block, kWordPenOptions + 4 * i, config.PenOptions[i]);
  // A rewritten block therefore always reads back under the newest-date rules in ApplyBlock.
  SetWord(block, kWordDate, kBlockDate);
  std::array<TGridRow, kGridStoredRows> rows;
  std::copy_n(config.GridStyles.begin(), kGridStoredRows, rows.begin());
  rows[1].Transparency = (rows[1].Transparency & 0xFFFF) | (config.ConnectorsOnGrid & 1) << 16;
  // This is the inverse of UnfoldGridRows. The colour and transparency words of rows 13-15
  // overwrite the spacing words of rows 4-12, so the real spacings of those rows are not stored.
  for (int folded = 13; folded < kGridRowCount; ++folded) {
    const TGridRow& r = config.GridStyles[folded];
    const int to = 4 + 3 * (folded - 13);
    rows[to].Spacing = r.Color1;
    rows[to + 1].Spacing = r.Color2;
    rows[to + 2].Spacing = r.Transparency;
  }
  for (int row = 0; row < kGridStoredRows; ++row) {
    const int at = kWordGrid + 16 * row;
    SetWord(block, at, rows[row].Spacing);
    SetWord(block, at + 4, rows[row].Color1);
    SetWord(block, at + 8, rows[row].Color2);
    SetWord(block, at + 12, rows[row].Transparency);
  }
  // Inverted flags: a bit is set when the feature is off.
  orWord(kWordNetFlags, static_cast<std::uint32_t>(config.AutoStartNetServer ? 0 : 0x20) |
                            static_cast<std::uint32_t>(config.AutoStartNetConnect ? 0 : 0x40));
  for (int i = 0; i < 4; ++i) SetWord(block, kWordPorts + 4 * i, config.SharePorts[i]);
  SetWord(block, kWordUpdatePause, config.UpdatePause);
  SetWord(block, kWordSoundFormat, config.SoundFormat);
  SetWord(block, kWordPageListRect, config.PageListRect.Left);
  SetWord(block, kWordPageListRect + 4, config.PageListRect.Top);
  SetWord(block, kWordPageListRect + 8, config.PageListRect.Right);
  SetWord(block, kWordPageListRect + 12, config.PageListRect.Bottom);
  SetWord(block, kWordPageListState, config.PageListState);
  SetWord(block, kWordRemotePort, config.RemotePort);
  SetWord(block, kWordNetOptions, config.NetOptionBits);
  SetWord(block, kWordStartTool, config.StartTool);
  orWord(kWordShareFlags, (config.DispLinkInList ? 0u : 1u) | (config.SendBackImage ? 0u : 2u) |
                              (config.AutoReconnect ? 0u : 4u) | (config.CreateShareMarker ? 0x20u : 0u));
  SetWord(block, kWordSendInterval, config.SendBackImageInterval);
  SetWord(block, kWordTimeout, config.TimeoutCheckSeconds);
  SetWord(block, kWordCamera3, config.CameraDefaults[3]);
  // Each pen word holds the new-form mark in bit 31, the size in byte 1 and the kind in the low
  // byte.
  for (int i = 0; i < kPenSlotCount; ++i)
    SetWord(block, kWordPens + 4 * i,
            static_cast<std::int32_t>(0x80000000u | (static_cast<std::uint32_t>(config.PenSize[i]) & 0xFF) << 8 |
                                      config.PenKind[i]));
  SetWord(block, kWordWheel, config.WheelMode);
  SetWord(block, kWordSlideShow, config.SlideShowSettings);
  for (int i = 0; i < 4; ++i) SetWord(block, kWordViewFraction + 4 * i, config.ViewFraction[i]);
  return block;
}

}  // namespace

TConfigReadResult ReadBoardConfigFrom(TVFile& stream, BoardConfig& config, int monitorWidth, int monitorHeight) {
  TConfigReadResult result;
  TItemReader in(stream);

  // 1-3
  const std::uint32_t first = static_cast<std::uint32_t>(in.Int());
  // The first word holds the window mode in its low byte (a stored 1 becomes 2, full screen), the
  // backdrop mode in byte 1 and the start mode in byte 2.
  const std::int32_t mode = static_cast<std::int32_t>(first & 0xFF);
  config.WindowMode = mode == 1 ? 2 : mode;
  config.BackdropMode = static_cast<std::int32_t>((first >> 8) & 0xFF);
  config.StartMode = static_cast<std::int32_t>((first >> 16) & 0xFF);
  config.ToolBarPosition = in.Int();
  std::int32_t buttonSize = in.Int();
  // A word with a zero top byte and a value up to 8 is the older size form. It is shifted by 4 and
  // capped at 8: old 3 becomes 7, old 5 becomes 8. The writer adds 0x01000000, so 0x01000006 reads
  // as 6.
  if ((static_cast<std::uint32_t>(buttonSize) >> 24) == 0 && buttonSize <= 8) buttonSize = std::min(buttonSize + 4, 8);
  config.ToolButtonSize = buttonSize & 0xFFFFFF;
  // 4-10
  for (int i = 0; i < kPenSlotCount; ++i) {
    config.PenLegacyCode[i] = in.Int();
    config.PenColor[i] = in.Int();
  }
  config.MailReplyTo = in.String();
  // Ignored; the writer stores 0 here.
  in.Int();
  const std::uint32_t options = static_cast<std::uint32_t>(in.Int());
  // The low 15 bits are option flags, bits 16-23 the mail quality and the top byte the reserved
  // byte.
  config.OptionFlags = static_cast<std::uint16_t>(options & 0x7FFF);
  config.MailQuality = static_cast<std::int32_t>((options >> 16) & 0xFF);
  config.ReservedByte = static_cast<std::int32_t>(options >> 24);
  const std::uint32_t presence = static_cast<std::uint32_t>(in.Int());
  config.PresenceReserved = static_cast<std::uint16_t>(presence & 0xFFFF);
  if (!(presence & 0x40000)) config.ReservedByte = 10;
  // Without bit 17, a single word stands where the mail text would be. It is skipped and the text
  // is emptied.
  if (presence & 0x20000) {
    config.MailText = in.String();
  } else {
    in.Int();
    config.MailText.clear();
  }
  config.InfoWindowSize = in.Int();
  // 11-16: the block is applied once the grid level and layout are known.
  TBlock block{};
  in.Bytes(block.data(), kSettingsBlockSize);
  config.ToolDisplay = in.Int() & 0xFF;
  config.GridLevel = in.Int();
  config.InfoWindowSplit = in.Int();
  config.MailTo = in.String();
  std::array<std::uint8_t, 400> layout{};
  in.Bytes(layout.data(), static_cast<std::int32_t>(layout.size()));
  ReadButtonLayout(layout, config);
  // The block is applied before items 17-28 are read. Pen slots are left for later because they
  // also need the legacy codes.
  ApplyBlock(block, config);
  // 17-28
  config.MailFileType = in.Int();
  config.ReservedWords[0] = in.Int();
  config.ReservedWords[1] = in.Int();
  config.MailGifTransparent = in.Byte();
  config.MailPngTransparent = in.Byte();
  config.ExportFps = in.Int();
  config.ExportLoopCount = in.Int();
  config.BoardSizeWidth = in.Int();
  config.BoardSizeHeight = in.Int();
  in.Bytes(config.ReservedBytes.data(), 4);
  const std::uint8_t a = in.Byte();
  config.HideRunErrors = Bit(a, 0);
  config.ShowCalcErrors = NotBit(a, 1);
  config.PenByPressure = NotBit(a, 2);
  config.PreferWintab = NotBit(a, 3);
  config.RecordSound = NotBit(a, 4);
  config.RecordPointer = NotBit(a, 5);
  config.GridOn = Bit(a, 7);
  const std::uint8_t b = in.Byte();
  config.NoSpaceKeyPaging = Bit(b, 0);
  config.ShortCalcButtons = Bit(b, 1);
  config.PinchZoom = Bit(b, 2);
  config.AddConnectorInTable = NotBit(b, 3);
  config.HighResolutionDrawing = NotBit(b, 4);
  config.UseStylus = NotBit(b, 5);
  config.HideCursorWhileOperating = NotBit(b, 6);
  config.AutoHideCursor = NotBit(b, 7);
  config.PasswordOn = in.Byte();
  config.Password = in.String();
  config.HintMode = in.Int();
  const std::int32_t hint = in.Int();
  // The word is delay * 1000 + font index, so 600006 gives delay 600 and font 6. A delay below 1
  // becomes 600, and the font index is clamped to 0-15.
  config.HintDelay = hint / 1000 < 1 ? 600 : hint / 1000;
  config.HintFontIndex = std::clamp(hint % 1000, 0, kHintFontIndexLimit);
  config.JpegQualityOn = in.Byte();
  config.JpegQualityStep = in.Int();

  // A stored configuration that never got past its first version is
  // replaced by the standard one; the rest is read over those defaults.
  if (config.ReservedWords[0] == 0 || config.BoardSizeWidth < 1) {
    config.Reset(0, true, monitorWidth, monitorHeight);
    result.ResetToStandard = true;
  }
  // Runs after the possible reset, using the block read at item 11.
  ApplyPenSlots(block, config);

  // 29-30
  std::int32_t n = in.Int();
  // A bad length stops the read here. Every later field keeps the value it had before this call.
  if (!in.Block(n, result.TemplateText)) {
    result.Damaged = true;
    return result;
  }
  // A length of 0 reads nothing and leaves the flag false.
  result.HasTemplateText = n > 0;
  n = in.Int();
  if (!in.Block(n, result.TemplateEffect)) {
    result.Damaged = true;
    return result;
  }
  result.HasTemplateEffect = n > 0;
  // 31-35
  const std::uint32_t monitors = static_cast<std::uint32_t>(in.Int());
  // The low half of the word is the size choice and the high half the output monitor. 0xFFFF in
  // either half becomes 0.
  config.MonitorSizeChoice = (monitors & 0xFFFF) == 0xFFFF ? 0 : static_cast<std::int32_t>(monitors & 0xFFFF);
  config.OutputMonitor = (monitors >> 16) > 0xFFFE ? 0 : static_cast<std::int32_t>(monitors >> 16);
  config.WindowRect = in.Rect();
  std::uint32_t extension = static_cast<std::uint32_t>(in.Int());
  const std::uint32_t check = static_cast<std::uint32_t>(in.Int());
  // A check that does not match means nothing is skipped. Otherwise the low 24 bits give the byte
  // count to skip.
  if ((check ^ kExtensionKey) != extension) extension = 0;
  if (!in.Skip(static_cast<std::int32_t>(extension & 0xFFFFFF))) {
    result.Damaged = true;
    return result;
  }
  // Ignored; the writer stores 0 here.
  in.Int();
  const std::int32_t autoSave = in.Int();
  // Auto-save modes outside 0-3 become 0.
  config.AutoSaveMode = autoSave < 0 || autoSave > 3 ? 0 : autoSave;
  // 36-39
  config.NamePrefix = in.String();
  config.SaveFolder = in.String();
  config.OpenFolder = in.String();
  config.RecordFolder = in.String();
  config.LinkName = in.String();
  config.SecondLinkName = in.String();
  config.KeyStringsOn = in.Byte();
  // Cleared before the count check, so a damaged count leaves the list empty.
  config.KeyStrings.clear();
  n = in.Int();
  // Each entry takes at least its code and a string length.
  if (!in.CountFits(n, 8)) {
    result.Damaged = true;
    return result;
  }
  for (std::int32_t i = 0; i < n; ++i) {
    TKeyString entry;
    entry.Code = in.Int();
    entry.Text = in.String();
    config.KeyStrings.push_back(std::move(entry));
  }
  return result;
}

void WriteBoardConfigTo(TVFile& stream, BoardConfig& config, const std::vector<std::uint8_t>& templateText,
                        const std::vector<std::uint8_t>& templateEffect) {
  // Legacy codes are rebuilt from the slots first, so item 4 matches the pen words in the block.
  for (int i = 0; i < kPenSlotCount; ++i) config.PenLegacyCode[i] = config.LegacyCodeOfPenSlot(i);
  // The second link name is cleared in config itself. It is written empty and stays empty after
  // the call.
  config.SecondLinkName.clear();
  const TBlock block = BuildBlock(config);
  TItemWriter out(stream);

  out.Int(static_cast<std::int32_t>((static_cast<std::uint32_t>(config.WindowMode) & 0xFF) |
                                    (static_cast<std::uint32_t>(config.BackdropMode) & 0xFF) << 8 |
                                    (static_cast<std::uint32_t>(config.StartMode) & 0xFF) << 16));
  out.Int(config.ToolBarPosition);
  // The added top byte marks the current size form for the reader, so 6 is stored as 0x01000006.
  out.Int(static_cast<std::int32_t>(static_cast<std::uint32_t>(config.ToolButtonSize) + 0x01000000u));
  for (int i = 0; i < kPenSlotCount; ++i) {
    out.Int(config.PenLegacyCode[i]);
    out.Int(config.PenColor[i]);
  }
  out.String(config.MailReplyTo);
  // Placeholder word that the reader ignores.
  out.Int(0);
  out.Int(static_cast<std::int32_t>((config.OptionFlags & 0x7FFFu) |
                                    (static_cast<std::uint32_t>(config.MailQuality) & 0xFF) << 16 |
                                    (static_cast<std::uint32_t>(config.ReservedByte) & 0xFF) << 24));
  // All three presence bits are set, so the reader takes the mail text as a string and keeps the
  // reserved byte.
  out.Int(static_cast<std::int32_t>(kPresenceBits | config.PresenceReserved));
  out.String(config.MailText);
  out.Int(config.InfoWindowSize);
  out.Bytes(block.data(), block.size());
  out.Int(config.ToolDisplay & 0xFF);
  out.Int(config.GridLevel);
  out.Int(config.InfoWindowSplit);
  out.String(config.MailTo);
  for (std::int32_t code : config.ButtonCodes) out.Int(code);
  // The current mark goes in the top byte and the count in the low byte. The 99 code words are
  // written just before it.
  out.Int(static_cast<std::int32_t>(static_cast<std::uint32_t>(kLayoutMark) << 24 |
                                    (static_cast<std::uint32_t>(config.ButtonCount) & 0xFF)));
  out.Int(config.MailFileType);
  out.Int(config.ReservedWords[0]);
  out.Int(config.ReservedWords[1]);
  out.Byte(config.MailGifTransparent);
  out.Byte(config.MailPngTransparent);
  out.Int(config.ExportFps);
  out.Int(config.ExportLoopCount);
  out.Int(config.BoardSizeWidth);
  out.Int(config.BoardSizeHeight);
  out.Bytes(config.ReservedBytes.data(), 4);
  // Each flag uses the bit the reader tests, inverted where the reader uses NotBit. Bit 6 of this
  // byte is neither written nor read.
  out.Byte(static_cast<std::uint8_t>((config.HideRunErrors & 1) | (config.ShowCalcErrors ? 0 : 2) |
                                     (config.PenByPressure ? 0 : 4) | (config.PreferWintab ? 0 : 8) |
                                     (config.RecordSound ? 0 : 0x10) | (config.RecordPointer ? 0 : 0x20) |
                                     (config.GridOn ? 0x80 : 0)));
  out.Byte(static_cast<std::uint8_t>((config.NoSpaceKeyPaging & 1) | (config.ShortCalcButtons ? 2 : 0) |
                                     (config.PinchZoom ? 4 : 0) | (config.AddConnectorInTable ? 0 : 8) |
                                     (config.HighResolutionDrawing ? 0 : 0x10) | (config.UseStylus ? 0 : 0x20) |
                                     (config.HideCursorWhileOperating ? 0 : 0x40) |
                                     (config.AutoHideCursor ? 0 : 0x80)));
  out.Byte(config.PasswordOn);
  out.String(config.Password);
  out.Int(config.HintMode);
  // Multiplied in 64 bits, then narrowed to the stored 32-bit word; 600 and 6 give 600006.
  out.Int(static_cast<std::int32_t>(static_cast<std::int64_t>(config.HintDelay) * 1000 + config.HintFontIndex));
  out.Byte(config.JpegQualityOn);
  out.Int(config.JpegQualityStep);
  // Each template stream is written as its length followed by its bytes, matching the reader's
  // Block calls.
  out.Int(static_cast<std::int32_t>(templateText.size()));
  out.Bytes(templateText.data(), templateText.size());
  out.Int(static_cast<std::int32_t>(templateEffect.size()));
  out.Bytes(templateEffect.data(), templateEffect.size());
  out.Int(static_cast<std::int32_t>((static_cast<std::uint32_t>(config.OutputMonitor) & 0xFFFF) << 16 |
                                    (static_cast<std::uint32_t>(config.MonitorSizeChoice) & 0xFFFF)));
  out.Rect(config.WindowRect);
  // Extension length 0, then the key as its check, then the word the reader ignores.
  out.Int(0);
  out.Int(static_cast<std::int32_t>(kExtensionKey));
  out.Int(0);
  out.Int(config.AutoSaveMode);
  out.String(config.NamePrefix);
  out.String(config.SaveFolder);
  out.String(config.OpenFolder);
  out.String(config.RecordFolder);
  out.String(config.LinkName);
  out.String(config.SecondLinkName);
  out.Byte(config.KeyStringsOn);
  // The count is written first, then each entry's code and text.
  out.Int(static_cast<std::int32_t>(config.KeyStrings.size()));
  for (const TKeyString& entry : config.KeyStrings) {
    out.Int(entry.Code);
    out.String(entry.Text);
  }
}
