/*
 * Saves parts as stream images, finds parts by slash-separated child names, and applies
 * part-snapshot data. Applying a snapshot can replace a part, delete it, or make it on a page.
 * With swap, the snapshot afterwards holds the part's previous image, which is empty when no part
 * existed.
 */
#include "journal/PartSnapshot.h"

#include <memory>

#include "journal/RecArrayData.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "storage/MemoryStream.h"

bool SavePartSnapshot(TObj& part, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  // The part is copied without a parent before it is saved.
  std::unique_ptr<TObj> copy(TObj::CreateCopy(nullptr, &part, true, -1));
  if (!copy) return false;
  TMemoryStream stream;
  // A non-zero result or an empty image counts as failure.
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
  // An empty path ends at the root, which gives null with no parent.
  return at == root ? nullptr : at;
}

TObj* FindPartByFolderPath(TObj* root, const std::string& path) {
  // Unlike FindByFolderPath, an empty path here names the root itself.
  if (path.empty()) return root;
  TObj* parent = nullptr;
  return FindByFolderPath(root, path, parent);
}

bool TRecArrayData::ApplyPartReplace(TObj* root, std::int32_t pageId, TObj* source, bool swap) {
  if (Kind != TRecArrayKind::PartSnapshot || !root) return false;
  const std::string path = Path();
  TObj* parent = nullptr;
  TObj* part = FindByFolderPath(root, path, parent);
  // A null parent means an earlier name in the path is missing or the path is empty, so there is
  // nowhere to act.
  if (!parent) return false;
  std::vector<std::uint8_t> present;
  // The present image is taken before any change, so it can be stored afterwards.
  if (swap && part && !SavePartSnapshot(*part, present)) return false;
  const std::span<const std::uint8_t> stored = Payload();
  // An empty payload stands for a part that should not exist.
  if (stored.empty()) {
    if (part) part->DeleteFromPage(-1, source);
  } else {
    TMemoryStream image(std::vector<std::uint8_t>(stored.begin(), stored.end()));
    std::unique_ptr<TObj> read = TObj::OpenFromStream(image);
    if (!read || read->Kind == 0) return false;
    if (part) {
      part->ReplaceWith(read.get(), false, source);
    } else {
      // The page id is mapped to the parent's page index, and an unknown id fails.
      const int page = parent->FindPageById(pageId);
      if (page < 0 || page >= parent->PageCount()) return false;
      TObjRef made = TObj::CreateCopy(parent, read.get(), true, page);
      // On the shown page, the part is shown as a new part would be.
      if (made && page == parent->CurPage) made->RunFlags |= kRunShown;
      if (made) PartChangeReports().NotifyPartReplace(nullptr, made.Get(), page, source);
      if (made) made->SetChangeFlags(kChangedAll);
    }
  }
  // When no part existed, the stored payload becomes empty, so applying the datum again deletes
  // the new part.
  if (swap) SetPayload(TRecArrayKind::PartSnapshot, present, path);
  return true;
}
