// Bulk data of one stream of a part's content (kind 11): the whole stream,
// and the part's folder path with the stream's name after the part's path.
// It reaches a peer as one line instead of the whole part.

#include <string>
#include <vector>

#include "journal/PartSnapshot.h"
#include "journal/RecArrayData.h"
#include "model/ChangeCode.h"
#include "model/Obj.h"
#include "storage/VFile.h"

namespace {

// The part's streams are named by its path and a suffix beginning with "!";
// a suffix that reaches past it (another part's path, a separator) would
// write into a stream the part does not own.
bool IsOwnStreamSuffix(const std::string& suffix) {
  return suffix.size() > 1 && suffix[0] == '!' && suffix.find('/') == std::string::npos;
}

}  // namespace

bool TRecArrayData::BuildPartStream(TObj& part, const std::string& suffix, TVFile& stream) {
  Reset();
  if (!IsOwnStreamSuffix(suffix)) return false;
  const std::int32_t size = stream.Size();
  if (size < 0) return false;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  stream.Seek(0);
  if (size > 0 && stream.Read(bytes.data(), size) != size) return false;
  SetPayload(TRecArrayKind::PartStream, bytes, part.GetFolderPathFrom(part.Root) + "," + suffix);
  return true;
}

bool TRecArrayData::ApplyPartStream(TObj* root) {
  if (Kind != TRecArrayKind::PartStream || Ints.size() < 2 || Ints[0] < 0 || Ints[1] < 0 || Ints[1] > Ints[0] ||
      static_cast<std::size_t>(Ints[0]) != Data.size())
    return false;
  const std::string path = Path();
  const std::size_t comma = path.find(',');
  if (comma == std::string::npos) return false;
  const std::string suffix = path.substr(comma + 1);
  if (!IsOwnStreamSuffix(suffix)) return false;
  TObj* part = FindPartByFolderPath(root, path.substr(0, comma));
  TPFile* file = part ? part->GetPFile() : nullptr;
  if (!file) return false;
  const std::string name = part->GetPath() + suffix;
  {
    TVFile stream(file, name);
    stream.Clear();
    stream.Seek(0);
    const std::span<const std::uint8_t> payload = Payload();
    if (!payload.empty()) stream.Write(payload.data(), static_cast<std::int32_t>(payload.size()));
  }
  const TObjRef alive = part;
  std::vector<std::pair<std::string, TObjRef>> requests;
  part->ReloadTypeData(name, requests);
  if (alive) part->FireEvent(TChangeCode::Text);
  if (alive) part->FireEvent(TChangeCode::Data);
  return true;
}
