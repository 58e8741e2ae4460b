// Reading the part-record tree of the stream "/". Every count is checked
// against the bytes left before anything is allocated for it, and every object
// number goes through the typed object table.

#include <cmath>
#include <optional>

#include "core/Messages.h"
#include "model/EquationData.h"
#include "model/Obj.h"
#include "model/ObjTreeRead.h"
#include "model/ObjectTable.h"
#include "model/PartTreeHosts.h"
#include "model/ProgramFormat.h"
#include "model/ValData.h"
#include "storage/VFile.h"

namespace {

constexpr std::int32_t kMaxConnectors = 10000;
constexpr std::int32_t kFixedRecordSize = 112;
constexpr std::int32_t kSettingsBlockSize = 48;
// Nesting deeper than any board is made of is damage: it would only run the
// reader and every later walk of the tree out of stack.
constexpr int kMaxDepth = 256;
// The least bytes a part record takes: five empty strings, the fixed record,
// the settings block and the page-list flags.
constexpr std::int64_t kLeastRecord = 5 * 4 + kFixedRecordSize + kSettingsBlockSize + 4;

bool Damaged(TVFile& stream, TObjectTable& table, const char* number) {
  // A tree received from a sharing peer fails silently: the caller discards it.
  return table.Received ? false : ReportDamage(stream, table.Reported, number);
}

// The reader of one tree.
struct TTreeRead {
  TVFile& Stream;
  TObjectTable& Table;
  const TRecordForm& Form;
  int Depth = 0;

  std::string Text() { return Form.AnsiTexts ? Stream.ReadAnsiString() : Stream.ReadString(); }
};

bool ReadPart(TObj& part, TTreeRead& read);

bool ReadVariableList(TObj& part, std::int32_t entries, TTreeRead& read) {
  TVFile& stream = read.Stream;
  part.Variables.clear();
  part.Variables.reserve(static_cast<std::size_t>(entries / 2));
  for (std::int32_t i = 0; i < entries / 2; ++i) {
    TVariableEntry entry;
    entry.Name = read.Text();
    entry.Key = static_cast<std::uint32_t>(ReadInt(stream));
    entry.Text = read.Text();
    const std::int32_t number = ReadInt(stream);
    if (Left(stream) < 0) return false;
    const std::size_t index = part.Variables.size();
    if (number >= 0) {
      if (KeyAttributeId(entry.Key) != 0) {
        TObj* target = read.Table.PartAt(number);
        if (!target) return false;
        entry.Referenced = target;
      } else if (KeyRelation(entry.Key) == kRelationOwn) {
        entry.Value = read.Table.ClaimVariable(number, &part);
        if (!entry.Value) return false;
        entry.Value->Number = number;
        if (!entry.Value->ReadFromStream(&part, stream, read.Table.Parts())) return false;
      } else {
        entry.ForeignValue = read.Table.VariableAt(number);
        if (!entry.ForeignValue) return false;
        read.Table.NoteForeignVariable(&part, index, number);
      }
    } else if (number != -1) {
      return false;
    }
    part.Variables.push_back(std::move(entry));
  }
  return true;
}

bool ReadPages(TObj& part, std::int32_t pages, TTreeRead& read) {
  TVFile& stream = read.Stream;
  const std::int32_t stateBytes = read.Form.StateBytes;
  part.Pages.clear();
  for (std::int32_t p = 0; p < pages; ++p) {
    TPageEntry page;
    page.Text = read.Text();
    const std::int32_t n = ReadInt(stream);
    if (!Fits(stream, n, 4 + stateBytes)) return false;
    if (n > 0) page.States = std::make_unique<TStateList>();
    for (std::int32_t i = 0; i < n; ++i) {
      const std::int32_t number = ReadInt(stream);
      auto state = std::make_unique<TObjPageState>();
      state->Alpha = static_cast<std::int16_t>(Read16(stream));
      state->TargetPage = static_cast<std::int16_t>(Read16(stream));
      ReadStatePlacement(stream, *state);
      state->PagePos = stateBytes > 44 ? ReadDouble(stream) : 0;
      if (std::isnan(state->PagePos)) state->PagePos = 0;
      // A state stands for one of this part's own children; any other
      // number is damage the page can do without.
      if (number <= 0 || number >= read.Table.Capacity()) continue;
      TObj* child = read.Table.PartAt(number);
      if (!child || child->Parent != &part) continue;
      state->Child = child;
      page.States->push_back(std::move(state));
    }
    if (page.States && page.States->empty()) page.States.reset();
    part.Pages.push_back(std::move(page));
  }
  return Left(stream) >= 0;
}

bool ReadPart(TObj& part, TTreeRead& read) {
  TVFile& stream = read.Stream;
  TObjectTable& table = read.Table;
  const TRecordForm& form = read.Form;
  part.DeleteTypeData();
  part.ChangeFlags = form.ChangeFlags;

  part.Name = read.Text();
  if (part.Name.empty() || part.Name[0] == '*') return Damaged(stream, table, form.NameMessage);
  if (form.CleanTildeNames && !table.Received && part.Name.find('~') != std::string::npos) {
    // Taken without a rename: nothing may compile or run while the tree is
    // half read.
    part.Name = part.MakeUniqueName(part.Name, true);
    if (part.Name.empty()) return Damaged(stream, table, form.NameMessage);
  }
  part.Memo = read.Text();

  if (!Fits(stream, 1, kFixedRecordSize)) return false;
  std::uint8_t kindBytes[4] = {};
  stream.Read(kindBytes, 4);
  part.Kind = static_cast<std::int8_t>(kindBytes[0]);
  const auto flags = static_cast<std::uint32_t>(ReadInt(stream));
  part.Lock = flags & 1;
  part.Local = (flags >> 1) & 1;
  part.Clip = (flags >> 2) & 1;
  part.Tag16 = static_cast<std::uint16_t>(flags >> 16);
  part.Width = ReadInt(stream);
  part.Height = ReadInt(stream);
  part.X = ReadDouble(stream);
  part.Y = ReadDouble(stream);
  part.Alpha = static_cast<std::int16_t>(Read16(stream));
  part.KindOption = Read16(stream);
  const std::int32_t dataLines = ReadInt(stream);
  part.ScaleX = ReadDouble(stream);
  part.ScaleY = ReadDouble(stream);
  part.Angle = ReadDouble(stream);
  part.PagePos = ReadDouble(stream);
  if (std::isnan(part.PagePos)) part.PagePos = 0;
  const std::int32_t pages = ReadInt(stream);
  const std::int32_t connectors = ReadInt(stream);
  const std::int32_t entries = ReadInt(stream);
  const std::int32_t codeWords = ReadInt(stream);
  const std::int32_t constants = ReadInt(stream);
  const std::int32_t strings = ReadInt(stream);
  const std::int32_t equations = ReadInt(stream);
  const std::int32_t events = ReadInt(stream);
  const std::int32_t children = ReadInt(stream);
  ReadInt(stream);
  // CurPage is the whole part of a position checked against the pages below.
  if (part.PagePos >= 0 && part.PagePos < pages) part.CurPage = static_cast<std::int32_t>(part.PagePos);

  part.Text = read.Text();
  if (part.Kind == kKindControl || part.Kind == kKindText || part.Kind == kKindTable) part.CreateTypeData();

  if (connectors > kMaxConnectors || !Fits(stream, connectors, 4 + TConnector::kRecordSize)) return false;
  part.Connectors.clear();
  for (std::int32_t i = 0; i < connectors; ++i) {
    std::unique_ptr<TConnector> connector = table.ClaimConnector(ReadInt(stream), &part);
    if (!connector) return false;
    TConnector& added = *connector;
    part.Connectors.push_back(std::move(connector));
    if (!added.ReadList(stream, &table.Connectors())) return false;
  }

  part.Source = read.Text();

  // An entry pair takes at least two strings and two words.
  if (entries % 2 != 0 || !Fits(stream, entries / 2, 16)) return false;
  if (!ReadVariableList(part, entries, read)) return false;

  if (!Fits(stream, codeWords, 4)) return false;
  part.Code.resize(static_cast<std::size_t>(codeWords));
  for (std::int32_t& word : part.Code) stream.ReadInt(word);
  if (!Fits(stream, constants, 8)) return false;
  part.Constants.resize(static_cast<std::size_t>(constants));
  for (double& value : part.Constants) stream.ReadDouble(value);
  if (dataLines < 0 || strings < dataLines || !Fits(stream, strings, 4)) return false;
  part.StringPool.resize(static_cast<std::size_t>(strings - dataLines));
  for (std::string& text : part.StringPool) text = read.Text();
  part.DataLines.resize(static_cast<std::size_t>(dataLines));
  for (std::string& line : part.DataLines) line = stream.ReadString();

  // An equation record is at least its statement index and two counts.
  if (!Fits(stream, equations, 12)) return false;
  part.Equations.clear();
  for (std::int32_t i = 0; i < equations; ++i) {
    auto equation = std::make_unique<TEquationData>(&part);
    const bool whole = equation->ReadFromStream(stream);
    if (!whole && form.EquationMessage) return Damaged(stream, table, form.EquationMessage);
    part.Equations.push_back(std::move(equation));
  }

  if (events % 3 != 0 || !Fits(stream, events, 4)) return false;
  part.EventTable.clear();
  for (std::int32_t i = 0; i < events / 3; ++i) {
    TEventEntry entry;
    entry.Code = ReadInt(stream);
    const std::int32_t number = ReadInt(stream);
    entry.Statement = ReadInt(stream);
    // -1: an entry whose handler was gone when the board was written.
    if (number != -1) {
      TObj* handler = table.PartAt(number);
      if (!handler) return false;
      entry.Handler = handler;
    }
    part.EventTable.push_back(std::move(entry));
  }

  if (!Fits(stream, 1, kSettingsBlockSize + 4)) return false;
  part.ReadSettingsBlock(stream);
  part.AnimWaitLeft = 0;
  if (form.ConvertSettings) form.ConvertSettings(part);

  const std::int32_t pageFlags = ReadInt(stream);
  if (pageFlags & ~3) return false;
  if (!Fits(stream, pages, 4 * (1 + ((pageFlags & 1) ? 1 : 0) + ((pageFlags & 2) ? 1 : 0)))) return false;
  part.PageTimes.reset();
  part.PageEffects.reset();
  if (pageFlags & 1) {
    part.PageTimes.emplace(static_cast<std::size_t>(pages));
    for (std::int32_t& time : *part.PageTimes) stream.ReadInt(time);
  }
  if (pageFlags & 2) {
    part.PageEffects.emplace(static_cast<std::size_t>(pages));
    for (std::uint32_t& word : *part.PageEffects) {
      std::int32_t value = 0;
      stream.ReadInt(value);
      word = static_cast<std::uint32_t>(value);
    }
  }

  if (!Fits(stream, children, 4 + kLeastRecord)) return false;
  for (std::int32_t i = 0; i < children; ++i) {
    TObj* child = table.ClaimPart(ReadInt(stream));
    if (!child) return false;
    // Attached before its record is read, so that a failed read leaves it
    // with the tree that its caller discards.
    child->Parent = &part;
    child->Root = part.Root;
    part.Children.push_back(child);
    if (++read.Depth > kMaxDepth || !ReadPart(*child, read)) return false;
    --read.Depth;
  }

  if (!ReadPages(part, pages, read)) return false;
  if (!(part.PagePos >= 0 && part.PagePos < pages)) return Damaged(stream, table, form.PagePosMessage);

  if (part.TypeData) part.TypeData->ConvertAfterTreeRead(form.ConvertStatements);
  if (part.Kind != kKindControl && part.Kind != kKindText && part.Kind != kKindTable) part.CreateTypeData();
  if (part.TypeData) part.TypeData->CheckStreamHeader(!form.FullStreamCheck);

  if (part.Root == &part) {
    // A tree written from a part below a board's root has no list: its
    // stream ends here.
    const std::int32_t n = Left(stream) == 0 ? 0 : ReadInt(stream);
    if (!Fits(stream, n, 8)) return false;
    part.CompileErrors.clear();
    for (std::int32_t i = 0; i < n; ++i) {
      TCompileMessage message;
      message.Line = read.Text();
      const std::int32_t number = ReadInt(stream);
      if (number != -1) {
        TObj* concerned = table.PartAt(number);
        if (!concerned) return false;
        message.Part = concerned;
      }
      part.CompileErrors.push_back(std::move(message));
    }
    part.PruneConnectorLinks();
  }
  part.RebuildPageIds();
  return Left(stream) >= 0;
}

}  // namespace

void AdoptCodeTree(TObj& part) {
  for (TObj* child : part.Children) AdoptCodeTree(*child);
  ProgramHost().AdoptStoredCode(&part);
}

void RefreshToolsTree(TObj& part) {
  // A figure refreshes the inner figures that take its pen and paint; the
  // others are refreshed here.
  const bool inherits = part.Parent && part.Parent->Kind == kKindFigure && !part.Local;
  if (part.TypeData && !inherits) part.TypeData->RefreshTools();
  for (TObj* child : part.Children) RefreshToolsTree(*child);
}

bool ReportDamage(TVFile& stream, bool& reported, const char* number) {
  if (!reported) {
    reported = true;
    const std::string file = stream.Container ? stream.Container->FileName : std::string();
    ShowErrorMessage(std::string("部品が正しく読み込めません。") + number + "\r\"" + file + "\"");
  }
  return false;
}

bool ReadPartRecord(TObj& part, TVFile& stream, TObjectTable& table, const TRecordForm& form) {
  TTreeRead read{stream, table, form};
  return ReadPart(part, read);
}

bool ReadRecordTree(TObj& root, TVFile& stream, bool useCount,
                    const std::function<bool(TObjectTable& table)>& readRoot) {
  bool ok = false;
  {
    // A tree is read a field at a time: the fields come from reads of many
    // of its bytes at once.
    struct TReadAhead {
      TVFile& Stream;
      ~TReadAhead() { Stream.ReadAheadSmallReads(false); }
    } readAhead{stream};
    stream.ReadAheadSmallReads(true);
    stream.Seek(0);
    std::int32_t count = 0;
    stream.ReadInt(count);
    TObjectTable table(&root, useCount ? count : 0, stream.Size());
    ok = stream.Size() >= 4 && readRoot(table);
    if (!ok) Damaged(stream, table, "");
  }
  if (!ok) return false;
  AdoptCodeTree(root);
  RefreshToolsTree(root);
  return true;
}

bool TObj::ReadTree(TVFile& stream, TObjectTable& table) { return ReadPartRecord(*this, stream, table, TRecordForm{}); }

bool TObj::ReadWholeTree(TVFile& stream) {
  return ReadRecordTree(*this, stream, true, [&](TObjectTable& table) { return ReadTree(stream, table); });
}
