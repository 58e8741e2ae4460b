#include "parts/table/TableObjData.h"

#include <algorithm>

#include "core/Img.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

namespace {

// The mouse mode of the older push-button tables.
constexpr int kPushButtonMouseMode = 2;

// The bytes of the named stream; none when the board has no such stream.
std::vector<std::uint8_t> StoredBytes(TPFile* file, const std::string& name) {
  std::vector<std::uint8_t> bytes;
  if (!file || !file->Exists(name)) return bytes;
  TVFile stream(file, name);
  bytes.resize(static_cast<std::size_t>(std::max(stream.Size(), 0)));
  stream.Seek(0);
  if (!bytes.empty()) stream.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  return bytes;
}

}  // namespace

TTableObjData::TTableObjData(TObj* part) : Part(part) {
  ReopenStreams();
  const TTableStreamRead read =
      ReadTableStream(StoredBytes(Part->GetPFile(), StreamName("!0")), TTableLayout::AnyVersion, *this);
  OldCardMark = read.OldCardMark;
  OldPushButtons = read.OldPushButtons;
  if (OldPushButtons) Part->SetMouseMode(kPushButtonMouseMode, nullptr);
}

TTableObjData::~TTableObjData() = default;

std::string TTableObjData::StreamName(const char* suffix) const { return Part->GetPath() + suffix; }

void TTableObjData::ReopenStreams() {
  TPFile* file = Part->GetPFile();
  PixelStream = file ? std::make_unique<TVFile>(file, StreamName("!2")) : nullptr;
  ForgetRendering();
}

void TTableObjData::Save(bool report) {
  if (PressTime != 0) {
    PressTime = 0;
    NeedsRender = true;
  }
  if (NeedsRender) {
    const TObjRef self = Part;
    Render(nullptr);
    if (!self) return;
  }
  // What is saved or shared carries the last rendering in "!1". A board
  // save: the raw pixels do not go into the file. A pending cell edit was
  // committed before the writer started (PrepareSave).
  StoreCompactPicture();
  if (!report && PixelStream) {
    PixelStream->Clear();
    ForgetRendering();
  }
  if (!WriteStream() || !report) return;
  TVFile stored(Part->GetPFile(), StreamName("!0"));
  PartChangeReports().NotifyPartStreamChange(Part, "!0", stored, nullptr);
}

bool TTableObjData::WriteStream() {
  TPFile* file = Part->GetPFile();
  if (!file) return false;
  const std::vector<std::uint8_t> bytes = WriteTableStream(*this);
  TVFile stored(file, StreamName("!0"));
  if (stored.Size() == static_cast<std::int64_t>(bytes.size()) && stored.EqualsBuffer(bytes)) return false;
  stored.Clear();
  stored.Seek(0);
  stored.Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  return true;
}

void TTableObjData::BeforeStreamCopy() {
  const TObjRef self = Part;
  RenderPending();
  if (!self) return;
  StoreCompactPicture();
  WriteStream();
}

void TTableObjData::Load() {
  ReadTableStream(StoredBytes(Part->GetPFile(), StreamName("!0")), TTableLayout::Current, *this);
  if (InputItem >= static_cast<std::int32_t>(DispItems.size())) InputItem = -1;
  // The streams were replaced from outside: "!1" is theirs, and the next
  // rendering makes both pictures anew.
  if (PixelStream) PixelStream->Clear();
  ForgetRendering();
  CompactStale = false;
  NeedsRender = true;
  if (Part->Root->ShowsAtPage(Part, Part->Root->PagePos)) CardReloadHook();
}

void TTableObjData::PrepareSave() {
  const TObjRef self = Part;
  // The typed text goes into its cell now: committing it runs the part's
  // statements, which must not run while the tree is written.
  EndCellEdit(true);
  if (!self) return;
  if (PressTime != 0) {
    PressTime = 0;
    NeedsRender = true;
  }
  RenderPending();
  if (self) StoreCompactPicture();
}

void TTableObjData::StoreContent(int, std::vector<std::string>&) {
  const TObjRef self = Part;
  PrepareSave();
  if (!self) return;
  if (PixelStream) PixelStream->Clear();
  ForgetRendering();
}

void TTableObjData::SetDefaults() {
  EndCellEdit(false);
  SetDefaultRecords(*this);
}

void TTableObjData::ResetOffsets() {
  WorkOffsets = {Settings.leftoff, Settings.rightoff, Settings.topoff, Settings.bottomoff};
}

bool TTableObjData::HasPushButton() const {
  return std::any_of(DispItems.begin(), DispItems.end(),
                     [](const TTableDispItem& item) { return item.Kind() == TDisplayKind::PushButton; });
}

TDisplayKind TTableObjData::GetDisplayKind() const {
  return DispItems.empty() ? TDisplayKind::Table : DispItems.front().Kind();
}

bool TTableObjData::IsInputEnabled() const {
  return std::any_of(DispItems.begin(), DispItems.end(),
                     [](const TTableDispItem& item) { return item.inputenablemode != 0; });
}

void TTableObjData::ConvertAfterTreeRead(bool statements) {
  // The part's settings, read after the table, hold the mode it was saved with.
  if (OldPushButtons) {
    OldPushButtons = false;
    Part->SetMouseMode(kPushButtonMouseMode, nullptr);
  }
  if (statements) ConvertCardTable();
}

void TTableObjData::DropRendering(TObj* source) {
  const TObjRef self = Part;
  OnDataChanged(source, 0);
  if (!self) return;
  ForgetRendering();
  CompactStale = false;
  TPFile* file = Part->GetPFile();
  const std::string name = StreamName("!1");
  if (file && file->Exists(name)) TVFile(file, name).Clear();
}
