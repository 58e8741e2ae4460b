// The part record of data versions below 501, the early boards of the sibling
// product included: texts in the system code page, no object numbers, an old
// settings block in one of five forms, and each child's record stored where
// its name first occurs in its parent's pages. Every count is checked against
// the bytes left before anything is allocated for it.

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>

#include "core/Messages.h"
#include "model/Obj.h"
#include "model/ObjTreeRead.h"
#include "platform/LittleEndian.h"
#include "storage/VFile.h"

namespace {

constexpr std::int32_t kMaxConnectors = 10000;
constexpr std::int32_t kOldSettingsSize = 40;
// Nesting deeper than any board is made of is damage: it would only run the
// readers and every later walk of the tree out of stack.
constexpr int kMaxDepth = 256;

bool Skip(TVFile& stream, std::int64_t count) {
  if (!Fits(stream, count, 1)) return false;
  stream.Seek(static_cast<std::int32_t>(stream.Position + count));
  return true;
}

std::uint8_t Read8(TVFile& stream) {
  std::uint8_t value = 0;
  stream.Read(&value, 1);
  return value;
}

// Old mouse modes 0 to 7 in the order of the current ones.
constexpr std::uint8_t kMouseModeMap[8] = {0, 2, 5, 3, 4, 1, 6, 7};

// The 40-byte block of an old part into its settings.
void ApplyOldSettings(TObj& part, const std::uint8_t* b, bool shiftAnimMode) {
  part.RunFlags = 0;
  part.DispAnim = b[1];
  part.AutoZeroPage = b[2];
  part.LoopAnim = b[3];
  part.StepAnim = b[4];
  int parentMode = b[5] >> 4;
  if (parentMode >= 9) parentMode = 1;
  part.MouseModes = static_cast<std::uint8_t>(parentMode << 4 | kMouseModeMap[b[5] & 7]);
  part.MouseFlags = (b[5] & 8) ? 1 : 0;
  const int animMode = static_cast<std::int8_t>(b[7]);
  part.AnimMode = static_cast<std::uint8_t>(!shiftAnimMode ? animMode : animMode <= 0 ? 1 : animMode + 1);
  part.JumpPage = static_cast<std::int16_t>(GetLe16(b + 10));
  part.DefaultPageTime = static_cast<std::int32_t>(GetLe32(b + 12));
  part.AnimMinWait = GetLe16(b + 16);
  part.AnimMaxWait = GetLe16(b + 18);
  part.MoveStartPos = std::bit_cast<double>(GetLe64(b + 24));
  part.DefaultPageEffect = std::uint32_t(b[32]) << 16 | std::uint32_t(b[33]) << 8 | b[34];
  part.AnimCount = b[35] + 1 >= 12 ? 0 : static_cast<std::uint8_t>(b[35] + 1);
  part.AnimDirection = 0;
  part.AnimCountLeft = 0;
  part.AnimRunning = 0;
  part.PageMoveRunning = 0;
  part.MoveTargetPos = -1.0;
  part.PageEffects.reset();
}

struct TOldRead {
  TVFile& Stream;
  std::vector<TObj::TOldConnector>& Connectors;
  bool Reported = false;
  int Depth = 0;

  std::string Text() { return Stream.ReadAnsiString(); }
  bool Damaged(const char* number) { return ReportDamage(Stream, Reported, number); }
};

// The stored values of an old variable are skipped: compiling the statement
// text declares the variables again.
bool SkipVariables(TVFile& stream, TOldRead& read) {
  const std::int32_t count = ReadInt(stream);
  // A variable takes at least its name's length, type, flag and marker.
  if (!Fits(stream, count, 8)) return false;
  for (std::int32_t i = 0; i < count; ++i) {
    read.Text();
    const int type = Read8(stream) & 0x0F;
    Read8(stream);
    const auto marker = static_cast<std::int16_t>(Read16(stream));
    if (marker != -2) continue;
    std::int64_t elements = 1;
    for (int d = 0; d < 4; ++d) {
      const std::uint16_t size = Read16(stream);
      elements *= size == 0 ? 1 : size;
      // Beyond what is left the values cannot all be there.
      if (elements > Left(stream)) return false;
    }
    if (type == 2) {
      read.Text();
    } else if (type == 0 || type == 1 || type == 4) {
      if (!Skip(stream, elements * (type == 0 ? 8 : 4))) return false;
    } else {
      // The stream gives no size for other types: the rest cannot be found.
      return false;
    }
  }
  return Left(stream) >= 0;
}

bool ReadOldPart(TObj& part, TOldRead& read);

bool ReadOldPages(TObj& part, std::int32_t pages, bool negateStates, TOldRead& read) {
  TVFile& stream = read.Stream;
  // A page takes at least its entry's length, 24 spare bytes and its count.
  if (!Fits(stream, pages, 32)) return false;
  std::map<std::string, TObj*> children;
  part.Pages.clear();
  for (std::int32_t p = 0; p < pages; ++p) {
    if (part.Parent == nullptr) UpdateProgress("読み込み中", static_cast<int>(std::int64_t{p} * 100 / pages));
    if (Left(stream) < 0) return false;
    TPageEntry page;
    page.Text = read.Text();
    if (!Skip(stream, 24)) return false;
    const std::int32_t n = ReadInt(stream);
    // A state takes at least its name's length, opacity and six doubles.
    if (!Fits(stream, n, 4 + 4 + 6 * 8)) return false;
    if (n > 0) page.States = std::make_unique<TStateList>();
    for (std::int32_t i = 0; i < n; ++i) {
      const std::string name = read.Text();
      if (name.empty()) return false;
      auto state = std::make_unique<TObjPageState>();
      state->Alpha = static_cast<std::int16_t>(ReadInt(stream));
      ReadStatePlacement(stream, *state);
      ReadDouble(stream);
      if (negateStates) {
        state->Y = -state->Y;
        state->Angle = -state->Angle;
      }
      state->TargetPage = 0;
      state->PagePos = 0;
      std::string key = name;
      for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      TObj*& child = children[key];
      if (!child) {
        // A kind-0 part only joins the children and takes the root; its
        // record follows here.
        child = new TObj(&part, "", kKindBlank, -1);
        if (!ReadOldPart(*child, read)) return false;
      }
      state->Child = child;
      page.States->push_back(std::move(state));
    }
    part.Pages.push_back(std::move(page));
  }
  return Left(stream) >= 0;
}

bool ReadOldPart(TObj& part, TOldRead& read) {
  TVFile& stream = read.Stream;
  if (++read.Depth > kMaxDepth) return false;
  part.ChangeFlags = kChangedAll;
  std::int8_t kind = static_cast<std::int8_t>(Read8(stream));
  Read8(stream);
  if (kind == 5 || kind == 6) kind = kKindImage;
  if (kind == 9) kind = kKindImageCompressed;
  part.Kind = kind;

  part.Name = read.Text();
  if (part.Name.empty()) return false;
  part.Memo = read.Text();
  const std::uint8_t flags = Read8(stream);
  part.Lock = flags & 1;
  part.Local = (flags >> 1) & 1;
  part.Clip = (flags >> 2) & 1;
  Read16(stream);
  part.Width = std::max(1, ReadInt(stream));
  part.Height = std::max(1, ReadInt(stream));
  part.X = ReadDouble(stream);
  part.Y = ReadDouble(stream);
  const std::int32_t textMarker = ReadInt(stream);
  part.Text.clear();
  if (textMarker == 0x1235 || textMarker == 0x1234) {
    if (!Skip(stream, textMarker == 0x1235 ? 16 : 8)) return false;
    part.Text = read.Text();
  }
  part.Alpha = ReadInt(stream);
  part.ScaleX = ReadDouble(stream);
  part.ScaleY = ReadDouble(stream);
  part.Angle = ReadDouble(stream);
  part.PagePos = ReadDouble(stream);
  if (std::isnan(part.PagePos)) part.PagePos = 0;
  if (part.Kind == kKindTable) part.CreateTypeData();
  part.Source = read.Text();

  const std::int32_t connectors = ReadInt(stream);
  // A connector takes at least its name's length and 22 bytes.
  if (connectors > kMaxConnectors || !Fits(stream, connectors, 4 + 22)) return false;
  part.Connectors.clear();
  for (std::int32_t i = 0; i < connectors; ++i) {
    TObj::TOldConnector old;
    old.Variable = read.Text();
    old.Connector = std::make_unique<TConnector>();
    TConnector& c = *old.Connector;
    c.X = ReadDouble(stream);
    c.Y = ReadDouble(stream);
    c.Radius = ReadInt(stream);
    c.Kind = static_cast<std::int8_t>(Read8(stream));
    Read8(stream);
    c.Owner = &part;
    old.Owner = &part;
    read.Connectors.push_back(std::move(old));
  }

  if (!SkipVariables(stream, read)) return false;

  // The settings block comes in five forms, told by its stored size.
  const std::int32_t size = ReadInt(stream);
  std::uint8_t block[kOldSettingsSize] = {};
  bool shiftAnimMode = true;
  bool pageTimes = false;
  bool keepY = false;
  bool negateStates = true;
  if (size < 0) return false;
  if (size == 0) {
    if (!Skip(stream, 44)) return false;
  } else if (size == 32 || size >= kOldSettingsSize) {
    if (!Fits(stream, 1, size == 32 ? 32 : kOldSettingsSize)) return false;
    stream.Read(block, size == 32 ? 32 : kOldSettingsSize);
    pageTimes = block[6] != 0;
    shiftAnimMode = size == 32;
    if (size > kOldSettingsSize) {
      const std::int32_t marker = ReadInt(stream);
      if (marker == 534 || marker == 533) {
        if (!Skip(stream, 16)) return false;
        part.Text = read.Text();
      } else if (!Skip(stream, std::int64_t{size} - 44)) {
        return false;
      }
      keepY = marker == 534;
      negateStates = marker < 534;
    }
  } else if (!Skip(stream, size)) {
    return false;
  }
  if (!keepY) {
    part.Y = -part.Y;
    part.Angle = -part.Angle;
  }

  if (!part.Name.empty() && part.Name[0] == '*') return read.Damaged("#13");
  const std::int32_t pages = ReadInt(stream);
  if (pages < 1) return read.Damaged("#14");
  part.PageTimes.reset();
  if (pageTimes) {
    if (!Fits(stream, pages, 4)) return false;
    part.PageTimes.emplace(static_cast<std::size_t>(pages));
    for (std::int32_t& time : *part.PageTimes) time = ReadInt(stream);
  }
  ApplyOldSettings(part, block, shiftAnimMode);
  if (size == 32 && part.DefaultPageTime == 0) part.DefaultPageTime = 1000;

  if (!ReadOldPages(part, pages, negateStates, read)) return false;
  if (!(part.PagePos >= 0 && part.PagePos < pages)) return read.Damaged("#15");
  part.CurPage = static_cast<std::int32_t>(part.PagePos);

  part.CreateTypeData();
  if (part.TypeData) part.TypeData->CheckStreamHeader(false);
  if (part.Kind == kKindSound || part.Kind == kKindMidi) {
    if (part.Local) part.Clip = 1;
    part.Local = 1;
  }
  part.RebuildPageIds();
  --read.Depth;
  return true;
}

}  // namespace

bool TObj::ReadTreeOld(TVFile& stream, std::vector<TOldConnector>& connectors) {
  TOldRead read{stream, connectors};
  if (ReadOldPart(*this, read)) return true;
  return read.Damaged("");
}
