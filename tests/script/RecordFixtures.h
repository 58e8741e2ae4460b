#pragma once

// Part-record trees of older data versions, written byte by byte from the
// stored layouts, and board files that carry them under a chosen version.

#include <gtest/gtest.h>
#include <iconv.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "storage/ContainerFixture.h"

namespace fixtures {

// UTF-8 to the system code page of older boards (Shift-JIS, code page 932).
inline std::string Sjis(const std::string& utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  std::string out(utf8.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  char* dst = out.data();
  std::size_t dstLeft = out.size();
  EXPECT_NE(iconv(cd, &in, &inLeft, &dst, &dstLeft), static_cast<std::size_t>(-1)) << utf8;
  iconv_close(cd);
  out.resize(out.size() - dstLeft);
  return out;
}

struct TOut {
  std::vector<std::uint8_t> Bytes;

  void U8(std::uint8_t v) { Bytes.push_back(v); }
  void U16(std::uint16_t v) {
    U8(static_cast<std::uint8_t>(v));
    U8(static_cast<std::uint8_t>(v >> 8));
  }
  void I32(std::int32_t v) {
    for (int i = 0; i < 4; ++i) U8(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
  }
  void F64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) U8(static_cast<std::uint8_t>(bits >> (8 * i)));
  }
  void Zeros(std::size_t n) { Bytes.insert(Bytes.end(), n, 0); }
  void Raw(const std::string& bytes) { Bytes.insert(Bytes.end(), bytes.begin(), bytes.end()); }
  // String record: int32 byte length, then the bytes.
  void Utf8(const std::string& text) {
    I32(static_cast<std::int32_t>(text.size()));
    Raw(text);
  }
  // The older string record: the same in the system code page.
  void Ansi(const std::string& utf8) { Utf8(Sjis(utf8)); }
};

// ---- Data versions 501 to 979: the current record, texts in the code page ----

// The 48-byte settings block, field by field in its stored layout.
struct TSettings {
  std::uint8_t Run = 0, DispAnim = 0, AutoZero = 0, Loop = 0, Step = 0;
  std::uint8_t MouseModes = 0;
  std::uint8_t MouseFlags = 0xC4;
  std::uint8_t AnimMode = 1, AnimCount = 1;
  std::int8_t AnimDirection = 0;
  std::uint8_t AnimRunning = 0, PageMoveRunning = 0;
  std::int16_t JumpPage = 0;
  std::uint16_t AnimCountLeft = 0;
  std::int32_t DefaultPageTime = 1000;
  std::uint16_t AnimMinWait = 0, AnimMaxWait = 0;
  std::int32_t TargetPage = -1;
  std::uint32_t DefaultPageEffect = 0x40000;
  double MoveStartPos = 0, MoveTargetPos = -1.0;

  void Put(TOut& out) const {
    for (std::uint8_t b : {Run, DispAnim, AutoZero, Loop, Step, MouseModes, MouseFlags, AnimMode, AnimCount,
                           static_cast<std::uint8_t>(AnimDirection), AnimRunning, PageMoveRunning})
      out.U8(b);
    out.U16(static_cast<std::uint16_t>(JumpPage));
    out.U16(AnimCountLeft);
    out.I32(DefaultPageTime);
    out.U16(AnimMinWait);
    out.U16(AnimMaxWait);
    out.I32(TargetPage);
    out.I32(static_cast<std::int32_t>(DefaultPageEffect));
    out.F64(MoveStartPos);
    out.F64(MoveTargetPos);
  }
};

struct TState {
  std::string Child;  // the name of one of the part's children
  std::int16_t Alpha = 255;
  std::int16_t TargetPage = 0;
  double X = 0, Y = 0, ScaleX = 1, ScaleY = 1, Angle = 0, PagePos = 0;
};

struct TPage {
  std::string Entry;
  std::vector<TState> States;
};

struct TRecord {
  std::string Name, Memo, Text, Source;
  std::uint8_t Kind = 5;
  std::uint32_t Flags = 0;
  std::int32_t Width = 32, Height = 32;
  double X = 0, Y = 0;
  std::int16_t Alpha = 255;
  std::vector<std::string> DataLines;
  double PagePos = 0;
  // The variable list as stored, its entry count (twice the pairs) and how
  // many object numbers its own variables take after the part's.
  std::vector<std::uint8_t> VariableBytes;
  std::int32_t VariableEntries = 0;
  int OwnVariables = 0;
  std::vector<std::int32_t> Code;
  // Each an equation record as stored.
  std::vector<std::vector<std::uint8_t>> Equations;
  TSettings Settings;
  std::optional<std::vector<std::int32_t>> PageTimes;
  std::vector<TRecord> Children;
  std::vector<TPage> Pages{{"0\t", {}}};
};

struct TRecordWriter {
  bool Ansi = true;
  int StateBytes = 52;
  int NextNumber = 0;

  void Text(TOut& out, const std::string& text) const { Ansi ? out.Ansi(text) : out.Utf8(text); }

  // Numbers depth first, as the writers number a tree: the part, then its
  // its own variables, then its children (the records here carry no connectors).
  void Number(const TRecord& record, std::map<const TRecord*, int>& numbers) {
    numbers[&record] = NextNumber++;
    NextNumber += record.OwnVariables;
    for (const TRecord& child : record.Children) Number(child, numbers);
  }

  void Put(TOut& out, const TRecord& r, const std::map<const TRecord*, int>& numbers, bool root) const {
    Text(out, r.Name);
    Text(out, r.Memo);
    out.U8(r.Kind);
    out.Zeros(3);
    out.I32(static_cast<std::int32_t>(r.Flags));
    out.I32(r.Width);
    out.I32(r.Height);
    out.F64(r.X);
    out.F64(r.Y);
    out.U16(static_cast<std::uint16_t>(r.Alpha));
    out.U16(0);
    out.I32(static_cast<std::int32_t>(r.DataLines.size()));
    out.F64(1);
    out.F64(1);
    out.F64(0);
    out.F64(r.PagePos);
    out.I32(static_cast<std::int32_t>(r.Pages.size()));
    out.I32(0);  // connectors
    out.I32(r.VariableEntries);
    out.I32(static_cast<std::int32_t>(r.Code.size()));
    out.I32(0);  // constants
    out.I32(static_cast<std::int32_t>(r.DataLines.size()));
    out.I32(static_cast<std::int32_t>(r.Equations.size()));
    out.I32(0);  // event-table words
    out.I32(static_cast<std::int32_t>(r.Children.size()));
    out.I32(0);
    Text(out, r.Text);
    Text(out, r.Source);
    out.Bytes.insert(out.Bytes.end(), r.VariableBytes.begin(), r.VariableBytes.end());
    for (std::int32_t word : r.Code) out.I32(word);
    for (const std::string& line : r.DataLines) out.Utf8(line);
    for (const auto& equation : r.Equations) out.Bytes.insert(out.Bytes.end(), equation.begin(), equation.end());
    r.Settings.Put(out);
    out.I32(r.PageTimes ? 1 : 0);
    if (r.PageTimes)
      for (std::int32_t time : *r.PageTimes) out.I32(time);
    for (const TRecord& child : r.Children) {
      out.I32(numbers.at(&child));
      Put(out, child, numbers, false);
    }
    for (const TPage& page : r.Pages) {
      Text(out, page.Entry);
      out.I32(static_cast<std::int32_t>(page.States.size()));
      for (const TState& s : page.States) {
        const TRecord* child = nullptr;
        for (const TRecord& c : r.Children)
          if (c.Name == s.Child) child = &c;
        EXPECT_NE(child, nullptr) << s.Child;
        out.I32(child ? numbers.at(child) : -5);
        out.U16(static_cast<std::uint16_t>(s.Alpha));
        out.U16(static_cast<std::uint16_t>(s.TargetPage));
        for (double v : {s.X, s.Y, s.ScaleX, s.ScaleY, s.Angle}) out.F64(v);
        if (StateBytes == 52) out.F64(s.PagePos);
      }
    }
    if (root) out.I32(0);  // compile messages
  }

  // The stream "/": the object count, then the root's record.
  std::vector<std::uint8_t> Tree(const TRecord& root) {
    std::map<const TRecord*, int> numbers;
    NextNumber = 0;
    Number(root, numbers);
    TOut out;
    out.I32(NextNumber);
    Put(out, root, numbers, true);
    return out.Bytes;
  }
};

// ---- Data versions below 501: the oldest record ----

struct TOldState {
  std::string Child;
  std::int32_t Opacity = 255;
  double X = 0, Y = 0, ScaleX = 1, ScaleY = 1, Angle = 0;
};

struct TOldConnectorRecord {
  std::string Variable;
  double X = 0, Y = 0;
  std::int32_t Size = 10;
  std::uint8_t Kind = 0;
};

struct TOldRecord {
  std::uint8_t Kind = 5;
  std::string Name, Memo, Text, Source;
  std::uint8_t Flags = 0;
  std::int32_t Width = 32, Height = 32;
  double X = 0, Y = 0;
  // 0x1235: two doubles then the text; 0x1234: one double then the text.
  std::int32_t TextMarker = 0x1234;
  std::int32_t Alpha = 255;
  double ScaleX = 1, ScaleY = 1, Angle = 0, PagePos = 0;
  std::vector<TOldConnectorRecord> Connectors;
  // The variable count and records, as stored.
  std::vector<std::uint8_t> Variables{0, 0, 0, 0};
  // The settings size and what follows it up to the page count.
  std::int32_t SettingsSize = 40;
  std::array<std::uint8_t, 40> Block{};
  std::int32_t Marker = 0;         // with a size above 40
  std::string MarkerText;          // with marker 533 or 534
  std::vector<std::int32_t> PageTimes;  // written when the form carries them
  std::vector<std::pair<std::string, std::vector<TOldState>>> Pages{{"0\t", {}}};
  // Each child's record, written after the first state that names it.
  std::map<std::string, TOldRecord> Children;

  void Put(TOut& out) const {
    out.U8(Kind);
    out.U8(0);
    out.Ansi(Name);
    out.Ansi(Memo);
    out.U8(Flags);
    out.Zeros(2);
    out.I32(Width);
    out.I32(Height);
    out.F64(X);
    out.F64(Y);
    out.I32(TextMarker);
    if (TextMarker == 0x1235 || TextMarker == 0x1234) {
      out.Zeros(TextMarker == 0x1235 ? 16 : 8);
      out.Ansi(Text);
    }
    out.I32(Alpha);
    for (double v : {ScaleX, ScaleY, Angle, PagePos}) out.F64(v);
    out.Ansi(Source);
    out.I32(static_cast<std::int32_t>(Connectors.size()));
    for (const TOldConnectorRecord& c : Connectors) {
      out.Ansi(c.Variable);
      out.F64(c.X);
      out.F64(c.Y);
      out.I32(c.Size);
      out.U8(c.Kind);
      out.U8(0);
    }
    out.Bytes.insert(out.Bytes.end(), Variables.begin(), Variables.end());
    out.I32(SettingsSize);
    bool times = false;
    if (SettingsSize == 0) {
      out.Zeros(44);
    } else if (SettingsSize == 32) {
      out.Bytes.insert(out.Bytes.end(), Block.begin(), Block.begin() + 32);
      times = Block[6] != 0;
    } else if (SettingsSize >= 40) {
      out.Bytes.insert(out.Bytes.end(), Block.begin(), Block.end());
      times = Block[6] != 0;
      if (SettingsSize > 40) {
        out.I32(Marker);
        if (Marker == 533 || Marker == 534) {
          out.Zeros(16);
          out.Ansi(MarkerText);
        } else if (SettingsSize > 44) {
          out.Zeros(static_cast<std::size_t>(SettingsSize - 44));
        }
      }
    } else if (SettingsSize > 0) {
      out.Zeros(static_cast<std::size_t>(SettingsSize));
    }
    out.I32(static_cast<std::int32_t>(Pages.size()));
    if (times)
      for (std::int32_t t : PageTimes) out.I32(t);
    std::set<std::string> written;
    for (const auto& [entry, states] : Pages) {
      out.Ansi(entry);
      out.Zeros(24);
      out.I32(static_cast<std::int32_t>(states.size()));
      for (const TOldState& s : states) {
        out.Ansi(s.Child);
        out.I32(s.Opacity);
        for (double v : {s.X, s.Y, s.ScaleX, s.ScaleY, s.Angle, 0.0}) out.F64(v);
        std::string key = s.Child;
        for (char& c : key)
          if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (key.empty() || !written.insert(key).second) continue;
        const auto child = Children.find(s.Child);
        EXPECT_NE(child, Children.end()) << s.Child;
        if (child != Children.end()) child->second.Put(out);
      }
    }
  }

  std::vector<std::uint8_t> Tree() const {
    TOut out;
    Put(out);
    return out.Bytes;
  }
};

// A native board whose stream "/" holds the tree, with the data version
// written into its header's format tag.
inline void SaveBoardFile(const std::string& path, const std::vector<std::uint8_t>& tree, int version) {
  {
    TPFile file("");
    WriteStream(file, "/", tree);
    ASSERT_EQ(file.SaveNative(path, false), 0);
  }
  TBytes bytes = FileBytes(path);
  char digits[8];
  std::snprintf(digits, sizeof digits, "%04d", version);
  std::memcpy(bytes.data() + ContainerFormat::kTagOffset + 12, digits, 4);
  PutFileBytes(path, bytes);
}

}  // namespace fixtures
