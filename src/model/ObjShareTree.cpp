// The whole part tree as live sharing sends it to a board that joins, and the
// list of the streams that board asks for afterwards.

#include <optional>

#include "model/Obj.h"
#include "model/ObjectTable.h"
#include "model/ObjTreeRead.h"
#include "model/PartTreeHosts.h"
#include "model/TypeData.h"
#include "storage/VFile.h"

namespace {

// Nothing of a damaged tree may stay: its parts, lists and stored code go,
// and the root is left a blank node with one empty page.
void Discard(TObj& root) {
  root.ClearContents();
  root.Kind = kKindBlank;
  root.Source.clear();
  root.Code.clear();
  root.Constants.clear();
  root.StringPool.clear();
  root.DataLines.clear();
  root.Pages.clear();
  root.Pages.emplace_back();
  root.PagePos = 0;
  root.CurPage = 0;
  root.RebuildPageIds();
}

void AddName(const TObj& part, const std::string& suffix, bool shown, std::vector<std::string>& first,
             std::vector<std::string>& rest) {
  (shown ? first : rest).push_back(part.GetPath() + "!" + suffix);
}

// The received tree's scripts name its parts' devices afresh.
void ApplyDeviceVariablesTree(TObj& part) {
  if (part.TypeData) part.TypeData->ApplyDeviceVariables();
  for (TObj* child : part.Children) ApplyDeviceVariablesTree(*child);
}

}  // namespace

// The part streams do not travel with the tree: the joining board asks for
// each of them afterwards. Of the kinds' content only a table's is stored
// first, with its report to the change hub.
void TObj::WriteShareTree(TVFile& stream) { WriteTree(stream, true); }

bool TObj::ReadShareTree(TVFile& stream) {
  bool ok = false;
  {
    std::int32_t count = 0;
    const bool counted = stream.ReadInt(count) == 4;
    TObjectTable table(this, count, stream.Size());
    table.Received = true;
    ok = counted && ReadTree(stream, table);
  }
  if (!ok) {
    Discard(*this);
    return false;
  }
  AdoptCodeTree(*this);
  ApplyDeviceVariablesTree(*this);
  return true;
}

void TObj::ListDataStreams(std::vector<std::string>& first, std::vector<std::string>& rest) {
  const bool shown = RunFlags & kRunShown;
  switch (Kind) {
    case kKindImage:
    case kKindImageCompressed:
      // Of a shown image part only the frame on the screen is needed first.
      for (int page = 0; page < PageCount(); ++page)
        AddName(*this, std::to_string(page), shown && page == CurPage, first, rest);
      break;
    case kKindControl:
    case kKindRecord:
    case kKindText:
    case kKindTable:
    case kKindExe:
    case kKindIllustration:
    case kKindTool:
      AddName(*this, "0", shown, first, rest);
      AddName(*this, "1", shown, first, rest);
      break;
    case kKindPen:
    case kKindPaint:
    case kKindFigure:
    case kKindSound:
    case kKindMidi:
    case kKindShape: AddName(*this, "0", shown, first, rest); break;
    default: break;
  }
  for (TObj* child : Children) child->ListDataStreams(first, rest);
}
