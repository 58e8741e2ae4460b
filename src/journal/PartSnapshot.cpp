#include "journal/PartSnapshot.h"

#include <memory>

#include "model/Obj.h"
#include "storage/MemoryStream.h"

bool SavePartSnapshot(TObj& part, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  std::unique_ptr<TObj> copy(TObj::CreateCopy(nullptr, &part, true, -1));
  if (!copy) return false;
  TMemoryStream stream;
  if (copy->SaveToMemory(stream, -1) != 0 || stream.Size() == 0) return false;
  const std::span<const std::uint8_t> image = stream.Bytes();
  bytes.assign(image.begin(), image.end());
  return true;
}

TObj* FindByFolderPath(TObj* root, const std::string& path, TObj*& parent) {
  parent = nullptr;
  if (!root) return nullptr;
  TObj* at = root;
  std::size_t from = 0;
  while (from < path.size()) {
    std::size_t slash = path.find('/', from);
    if (slash == std::string::npos) slash = path.size();
    const std::string name = path.substr(from, slash - from);
    from = slash + 1;
    TObj* next = nullptr;
    for (TObj* child : at->Children)
      if (child->Name == name) {
        next = child;
        break;
      }
    if (!next) {
      // Only the last name may be missing: the part is to be made there.
      parent = from >= path.size() ? at : nullptr;
      return nullptr;
    }
    parent = at;
    at = next;
  }
  return at == root ? nullptr : at;
}

TObj* FindPartByFolderPath(TObj* root, const std::string& path) {
  if (path.empty()) return root;
  TObj* parent = nullptr;
  return FindByFolderPath(root, path, parent);
}
