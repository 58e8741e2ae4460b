// Part services: changing the kind, reloading type data after its streams
// were replaced, the stream to send for a part stream, and the services that
// walk a subtree for the savers.

#include <memory>

#include "core/Img.h"
#include "model/Obj.h"
#include "model/ObjChildRefs.h"
#include "model/PartTreeHosts.h"
#include "storage/ImgRawStream.h"
#include "storage/ImgStream.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

namespace {

bool IsImageKind(int kind) { return kind == kKindImage || kind == kKindImageCompressed; }

// Every stream of the part itself ("path!" and any suffix), not those of its
// descendants ("path/...").
void ClearOwnStreams(TObj& part) {
  TPFile* file = part.GetPFile();
  if (!file) return;
  const std::string prefix = part.GetPath() + "!";
  std::vector<std::string> names;
  for (auto it = file->Streams.lower_bound(prefix); it != file->Streams.end(); ++it) {
    if (it->first.compare(0, prefix.size(), prefix) != 0) break;
    names.push_back(it->first);
  }
  for (const std::string& name : names) TVFile(file, name).Clear();
}

// A frame stream that already holds the compact form: more than 4 bytes
// (fewer are one colour) and not exactly the raw pixels of the box.
bool HoldsCompactFrame(std::int64_t size, const TObj& part) {
  const std::int64_t raw = std::int64_t{part.Width} * 4 * part.Height;
  return size > 4 && size != raw;
}

}  // namespace

// ---- Changing the kind ----

void TObj::ConvertToType(int kind, TObj* source) {
  if (kind == Kind) return;
  if (IsImageKind(kind) && IsImageKind(Kind)) {
    Kind = static_cast<std::int8_t>(kind);
    return;
  }
  TObjRef self = this;
  std::unique_ptr<TObj> snapshot;
  if (source != this) snapshot.reset(CreateCopy(nullptr, this, true, -1));
  if (!self) return;
  std::unique_ptr<TImg> picture;
  if (IsImageKind(kind) || kind == kKindExe) {
    picture = std::make_unique<TImg>(Width, Height);
    DrawSelf(this, *picture, CurPage, 1, 1);
    if (!self) return;
  }

  DeleteTypeData();
  if (kind != kKindFigure) {
    for (std::size_t i = Children.size(); self && i-- > 0;) {
      if (i >= Children.size()) continue;
      TObj* child = Children[i];
      if (child->Kind == kKindPen || child->Kind == kKindPaint) child->DeleteFromPage(-1, source);
    }
    if (!self) return;
  }
  // Every old stream goes, not only "!0" up to the first empty one: image
  // frames may be empty in the middle, and a frame left after the gap would
  // be read as content of the new kind.
  ClearOwnStreams(*this);
  Kind = static_cast<std::int8_t>(kind);
  // The old kind's option bits mean something else to an image part, which
  // would take them for a storage mark.
  if (IsImageKind(kind)) KindOption = 0;
  CreateTypeData();

  if (picture && TypeData) TypeData->ReceivePicture(*picture, source);
  if (!self) return;

  if (snapshot) PartChangeReports().NotifyPartReplace(snapshot.get(), this, -1, source);
}

// ---- Reloading type data ----

void TObj::ReloadTypeData(const std::string&, std::vector<std::pair<std::string, TObjRef>>& requests) {
  ReopenStreams();
  if (TypeData) TypeData->ReloadTypeData();
  TObjRef self = this;
  SetChangeFlags(ChangeFlags | kChangedAll);
  if (!self) return;
  for (auto& [name, part] : requests)
    if (part == this) part = TObjRef();
}

// ---- The stream to send ----

std::string TObj::GetStreamForSending(const std::string& name) {
  const std::size_t bang = name.find('!');
  TPFile* file = GetPFile();
  if (bang == std::string::npos || !file) return name;
  const std::string path = name.substr(0, bang);
  const std::string suffix = name.substr(bang + 1);

  std::string examined;
  if (IsImageKind(Kind) || Kind == kKindTool) {
    std::size_t digits = 0;
    while (digits < suffix.size() && suffix[digits] >= '0' && suffix[digits] <= '9') ++digits;
    // Leading zeros and a number too long for a frame name the frame as written.
    std::string number = suffix.substr(0, digits);
    const std::size_t first = number.find_first_not_of('0');
    number = first == std::string::npos ? "0" : number.substr(first);
    examined = path + "!" + number;
  } else if ((Kind == kKindText && suffix == "1") || ((Kind == kKindExe || Kind == kKindShape) && suffix == "0")) {
    examined = name;
  } else {
    return name;
  }

  TVFile stream(file, examined);
  const std::int32_t size = stream.Size();
  if (size <= 0 || HoldsCompactFrame(size, *this)) return examined;

  const std::string scratchName = "*" + examined;
  TVFile scratch(file, scratchName);
  scratch.Clear();
  TImg pixels(Width, Height);
  ReadRawArea(pixels, &stream, pixels.Bounds);
  SaveCompressed(pixels, &scratch, 100);
  return scratchName;
}

// ---- The blank-image test ----

bool TObj::IsBlankImage(bool leafOnly) {
  if (!Parent || (leafOnly && !Children.empty()) || !IsImageKind(Kind)) return false;
  TImg image(CalcBounds(this, 1, 1, nullptr));
  DrawSelf(this, image, CurPage, 1, 1);
  return IsImageTransparent(image);
}

// ---- Subtree services ----

void TObj::ReleaseSoundData() {
  if (Kind == kKindSound && TypeData) TypeData->Stop(true);
  for (TObj* child : Children) child->ReleaseSoundData();
}

int TObj::RefreshRecordParts(bool mark) {
  const TStateList* states = StatesOf(CurPage);
  if (!states) return 0;
  const int count = static_cast<int>(states->size());
  for (const TObjRef& ref : ChildRefs(*states)) {
    TObj* child = ref.Get();
    if (!child) continue;
    if (child->Kind == kKindRecord) {
      if (mark) {
        child->SetChangeFlags(child->ChangeFlags | kChangedAll);
      } else if (child->TypeData) {
        child->TypeData->Stop(false);
      }
    }
    if (ref && !child->Children.empty()) child->RefreshRecordParts(mark);
  }
  return count;
}
