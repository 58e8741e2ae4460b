// Boards that share stay equal: the whole board for a board that joins, the
// sections it asks for, and the journal lines of every later change.

#include <algorithm>
#include <charconv>
#include <optional>

#include "journal/CommToBLink.h"
#include "journal/PartSnapshot.h"
#include "journal/RecArrayData.h"
#include "journal/RecObjData.h"
#include "model/Obj.h"
#include "net/Net.h"
#include "platform/LittleEndian.h"
#include "script/Prog.h"
#include "script/RunServices.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

namespace {

constexpr const char* kConfigName = "TmExeConfig.dat";
constexpr const char* kDrawPrefix = "DrawData.";
constexpr std::size_t kMaxChangedStreams = 100000;

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

std::vector<std::uint8_t> StreamBytes(TPFile* file, const std::string& name) {
  if (!file || !file->Exists(name)) return {};
  TVFile stream(file, name);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max<std::int32_t>(stream.Size(), 0)));
  stream.Seek(0);
  if (bytes.empty()) return bytes;
  const std::int32_t read = stream.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(std::max(read, 0)));
  return bytes;
}

void WriteStream(TPFile* file, const std::string& name, std::span<const std::uint8_t> data) {
  if (!file) return;
  TVFile stream(file, name);
  stream.Clear();
  if (!data.empty()) stream.Write(data.data(), static_cast<std::int32_t>(data.size()));
}

// The page of a "DrawData." name: up to ten digits, a page of the board.
std::optional<int> DrawPage(const std::string& name, const TObj* board) {
  const std::string digits = name.substr(std::char_traits<char>::length(kDrawPrefix), 10);
  int page = -1;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), page);
  if (error != std::errc() || end != digits.data() + digits.size() || !board || page < 0 ||
      page >= board->PageCount())
    return std::nullopt;
  return page;
}

// The two integers of an "@m=x,y;" line.
std::optional<std::array<int, 2>> PointerPosition(const std::string& text) {
  const char* p = text.data() + 3;
  const char* end = text.data() + text.size();
  std::array<int, 2> at{};
  auto [next, error] = std::from_chars(p, end, at[0]);
  if (error != std::errc() || next == end || *next != ',') return std::nullopt;
  auto [last, error2] = std::from_chars(next + 1, end, at[1]);
  if (error2 != std::errc()) return std::nullopt;
  return at;
}

// The client number after a "?PointerData." section name.
std::optional<int> PointerDataClient(const std::string& name) {
  constexpr std::size_t kPrefix = std::char_traits<char>::length("?PointerData.");
  int client = 0;
  const auto [end, error] = std::from_chars(name.data() + kPrefix, name.data() + name.size(), client);
  if (error != std::errc() || end != name.data() + name.size()) return std::nullopt;
  return client;
}

}  // namespace

// ---- The whole board ----

std::vector<std::uint8_t> TNetF::BuildWholeBoard(int clientNumber) {
  if (!Board || !Board->GetPFile()) return ::BuildWholeBoard(static_cast<std::uint32_t>(clientNumber), {});
  {
    TVFile tree(Board->GetPFile(), "/");
    tree.Clear();
    tree.WriteInt(Board->NumberObjects(0));
    Board->WriteShareTree(tree);
  }
  const std::vector<std::uint8_t> bytes = StreamBytes(Board->GetPFile(), "/");
  return ::BuildWholeBoard(static_cast<std::uint32_t>(clientNumber), bytes);
}

bool TNetF::ApplyWholeBoard(const std::vector<std::uint8_t>& message) {
  const std::optional<TWholeBoardView> view = ReadWholeBoard(message);
  if (!view || !Board) return false;
  // The tree is read once into a scratch root: a tree that does not read
  // leaves the board as it was.
  {
    auto file = std::make_unique<TPFile>(std::string());
    WriteStream(file.get(), "/", view->Tree);
    std::unique_ptr<TObj> scratch = TObj::CreateBlank();
    scratch->Pages.clear();
    TVFile in(file.get(), "/");
    in.Seek(0);
    if (!scratch->ReadShareTree(in)) return false;
  }
  if (NetView() && !NetView()->BeforeBoardReceive()) {
    // The shown board could not be kept: it stays, and this board leaves
    // rather than follow a host whose board it does not show.
    PrintPartMessage(Board, "ボードを保存できなかったため、受信したボードを受け取らずに共有を終了しました。");
    PendingLeave = true;
    return true;
  }
  EnsureJournalParts();
  Board->ClearContents();
  Board->Pages.clear();
  for (TObj* journal : {SendJournalPart.get(), ReceiveJournalPart.get()})
    if (TRecObjData* data = TRecObjData::Of(journal)) data->ClearJournalOnBoardReceive();
  Board->PFile = std::make_unique<TPFile>(std::string());
  if (NetView()) NetView()->WriteConfigStream();
  Participant = static_cast<int>(view->ClientNumber & 0x7FF);
  WriteStream(Board->GetPFile(), "/", view->Tree);
  {
    TVFile in(Board->GetPFile(), "/");
    in.Seek(0);
    Board->ReadShareTree(in);
  }
  if (NetView()) NetView()->AfterBoardReceive();
  // The data streams, in the order that shows the current page soonest.
  std::vector<std::string> first, rest;
  Board->ListDataStreams(first, rest);
  RequestedSections.clear();
  RequestedSections.push_back(kConfigName);
  RequestedSections.push_back(kDrawPrefix + std::to_string(Board->CurPage));
  RequestedSections.insert(RequestedSections.end(), first.begin(), first.end());
  for (int page = 0; page < Board->PageCount(); ++page)
    if (page != Board->CurPage) RequestedSections.push_back(kDrawPrefix + std::to_string(page));
  RequestedSections.insert(RequestedSections.end(), rest.begin(), rest.end());
  std::string text;
  for (const std::string& name : RequestedSections) text += name + "\r\n";
  QueueToHost(MakeText(text));
  for (const std::string& name : RequestedSections) WriteStream(Board->GetPFile(), name, {});
  ReceivingSection = RequestedSections.empty() ? std::string() : RequestedSections.back();
  for (TObj* journal : {SendJournalPart.get(), ReceiveJournalPart.get()})
    if (TRecObjData* data = TRecObjData::Of(journal)) data->ClearJournalOnBoardReceive();
  return true;
}

// ---- Sections ----

void TNetF::SendSections(const std::string& name, TNetClientData& connection) {
  if (!Board) return;
  TPFile* file = Board->GetPFile();
  const std::array<int, 2> size = NetView() ? NetView()->BoardImageSize() : std::array<int, 2>{0, 0};
  const std::size_t bang = name.find('!');
  if (bang != std::string::npos) {
    const std::string path = name.substr(0, bang);
    TObj* part = Board->FindByPath(path);
    if (!part) {
      connection.Enqueue(MakeSection(0, 0, "*" + path, {}));
      return;
    }
    const std::string stream = part->GetStreamForSending(name);
    const std::vector<std::uint8_t> bytes = StreamBytes(file, stream);
    const std::string sent = stream.rfind('*', 0) == 0 ? stream.substr(1) : stream;
    connection.Enqueue(MakeSection(static_cast<std::uint32_t>(part->Width) & 0x00FFFFFF, part->Height, sent, bytes));
    if (stream != name && stream.rfind('*', 0) == 0) WriteStream(file, stream, {});
    return;
  }
  if (StartsWith(name, kDrawPrefix)) {
    const std::optional<int> page = DrawPage(name, Board);
    if (!page) return;
    if (NetView()) NetView()->WriteDrawingStream(*page);
    connection.Enqueue(MakeSection(static_cast<std::uint32_t>(size[0]) & 0x00FFFFFF, size[1], name,
                                   StreamBytes(file, name)));
    return;
  }
  // Names that a peer could use to read outside the board's streams do not
  // exist in a container; any other name is sent as it stands.
  connection.Enqueue(MakeSection(static_cast<std::uint32_t>(size[0]) & 0x00FFFFFF, size[1], name,
                                 StreamBytes(file, name)));
}

void TNetF::ReceiveSection(const std::vector<std::uint8_t>& message, bool fromConnection) {
  const std::optional<TSectionView> s = ReadSection(message);
  if (!s || !Board) return;
  const std::string& name = s->Name;
  const std::size_t bang = name.find('!');
  const bool partImage = bang != std::string::npos && bang + 2 == name.size() && name[bang + 1] == 'j';
  // The serving board asked nobody for sections: from its connections it
  // takes part images and command sections only, never a stream of its own.
  if (fromConnection && !partImage && !StartsWith(name, "?")) return;
  // A part's picture waits for the journal lines that came before it, which
  // the tail applies first: the line making the part must come first.
  if (fromConnection && partImage) {
    ReceivedSections.push_back(std::make_shared<std::vector<std::uint8_t>>(message));
    return;
  }
  if (!ReceivingSection.empty() && (name == ReceivingSection || name == "*" + ReceivingSection))
    ReceivingSection.clear();
  if (StartsWith(name, "?")) {
    if (StartsWith(name, kBackImageName) && !fromConnection) ApplyBackImage(*s);
    if (StartsWith(name, "?PointerData."))
      if (const std::optional<int> client = PointerDataClient(name))
        SetRemotePointerImage(*client, static_cast<int>(s->WidthWord), s->Height, s->Data.data(), s->Data.size());
    return;
  }
  if (StartsWith(name, "*")) {
    if (TObj* part = Board->FindByPath(name.substr(1)); part && part != Board) part->DeleteFromPage(-1, ShareSource);
    return;
  }
  if (partImage) {
    TObj* part = Board->FindByPath(name.substr(0, bang));
    if (part && (part->Kind == kKindText || part->Kind == kKindIllustration || part->Kind == kKindExe))
      part->ApplyTransferImage(s->Data.data(), s->Data.size(), s->Width(), s->Height, s->CompactRecord());
    return;
  }
  if (name.empty() || name == "/") return;
  WriteStream(Board->GetPFile(), name, s->Data);
  if (bang != std::string::npos) {
    if (ChangedStreams.size() < kMaxChangedStreams) ChangedStreams.push_back(name);
  } else if (name == kConfigName) {
    if (NetView()) NetView()->ConfigStreamReceived();
  } else if (StartsWith(name, kDrawPrefix)) {
    if (const std::optional<int> page = DrawPage(name, Board); page && NetView()) NetView()->DrawingStreamReceived(*page);
  }
}

// ---- Journal lines ----

bool TNetF::ApplyPartDatum(const std::string& text, TRecArrayData& datum) {
  TObj* source = ReceiveJournalPart.get();
  switch (datum.Kind) {
    case TRecArrayKind::PartSnapshot:
      // A take of the record button ends where the board's parts change.
      if (CommToBLinkF) CommToBLinkF->SplitRecordTake(Board, false);
      datum.ApplyPartReplace(Board, datum.PageId, source, false);
      return true;
    case TRecArrayKind::PartImage:
      if (CommToBLinkF) CommToBLinkF->SplitRecordTake(Board, false);
      datum.ApplyPartImage(Board, datum.PageId, source, false);
      return true;
    case TRecArrayKind::PageList: {
      // The part is named as the line's target: the folder path before its
      // attribute, none for the board itself.
      const std::size_t at = text.find('@');
      const std::size_t slash = at == std::string::npos ? std::string::npos : text.rfind('/', at);
      const std::string folder = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
      datum.ApplyPageList(FindPartByFolderPath(Board, folder), source, false);
      return true;
    }
    case TRecArrayKind::Connectors: datum.ApplyConnectors(Board, source, false); return true;
    case TRecArrayKind::ParentChild: datum.ApplyParentChild(Board, source, false); return true;
    case TRecArrayKind::PartInfo: datum.ApplyPartInfo(Board, source, false); return true;
    default: return false;
  }
}

bool TNetF::ApplyJournalLines() {
  std::vector<TReceivedLine> lines = std::move(ReceivedLines);
  ReceivedLines.clear();
  EnsureJournalParts();
  TRecObjData* journal = TRecObjData::Of(ReceiveJournalPart.get());
  if (!journal || !Board) return false;
  bool failed = false;
  // The program's compiler when there is one: a compiler made here would take
  // the program's place as the one the rest of the program uses.
  std::optional<TProgF> own;
  if (!ProgF) own.emplace();
  TProgF& lexer = *ProgF;
  for (TReceivedLine& line : lines) {
    const std::string& text = line.Text;
    if (StartsWith(text, "+tm=")) {
      if (!line.Datum) continue;
      // A drawing for a page this board does not have changes nothing.
      const int page = Board->FindPageById(line.Datum->PageId);
      if (page < 0) continue;
      journal->ApplyDrawingDiff(page, *line.Datum);
      PageToFollow = page;
      continue;
    }
    if (StartsWith(text, "+zoom=")) {
      ApplyViewLine(text);
      continue;
    }
    if (StartsWith(text, "@m=")) {
      if (const std::optional<std::array<int, 2>> at = PointerPosition(text)) MoveRemotePointer((*at)[0], (*at)[1], line.Datum.get());
      continue;
    }
    const bool follows = StartsWith(text, "@p=") || StartsWith(text, "@PageUID_=") || StartsWith(text, "@PageUID=") ||
                         StartsWith(text, "@run=");
    if (follows && RemoteUpdatesPaused) continue;
    if (line.Datum && ApplyPartDatum(text, *line.Datum)) continue;
    if (line.Datum && line.Datum->PageId != 0xFFFFF && Board->FindPageById(line.Datum->PageId) < 0 &&
        !StartsWith(text, "@"))
      continue;
    TTokenList tokens;
    std::vector<int> positions;
    lexer.ErrorFlag = false;
    lexer.Tokenize(ReceiveJournalPart.get(), tokens, &positions, text);
    if (lexer.ErrorFlag) {
      lexer.ErrorFlag = false;
      failed = true;
      continue;
    }
    journal->ApplyShareCommand(text, tokens, positions, std::move(line.Datum));
  }
  journal->ClearJournal();
  return failed;
}
