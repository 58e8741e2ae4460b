// Board roots made from board files and container images, and the name fix
// that older boards get after reading.

#include <optional>
#include <vector>

#include "model/Obj.h"
#include "model/ObjTreeRead.h"
#include "model/PartTreeHosts.h"
#include "storage/FileM.h"
#include "storage/MemoryStream.h"
#include "storage/VFile.h"

namespace {

// A root before its tree is read: a blank part's defaults without pages.
// It is also what every caller takes for a board that did not open (kind 0,
// no container): the damaged tree goes with the root that held it, so nothing
// of it stays loaded.
std::unique_ptr<TObj> BlankRoot() {
  std::unique_ptr<TObj> root = TObj::CreateBlank();
  root->Pages.clear();
  return root;
}

// The connectors of an oldest-form board join their parts once the first
// compile has declared the variables they are bound to.
void AttachOldConnectors(std::vector<TObj::TOldConnector>& connectors) {
  for (TObj::TOldConnector& old : connectors) {
    TObj* owner = old.Owner.Get();
    if (!owner) continue;
    TConnector* connector = old.Connector.get();
    owner->Connectors.push_back(std::move(old.Connector));
    connector->BindVariableByName(old.Variable);
    connector->RelinkByPosition(nullptr);
  }
}

// The tree by the reader of the container's data version.
bool ReadTreeByVersion(TObj& root, TVFile& stream, std::vector<TObj::TOldConnector>& oldConnectors) {
  const std::int32_t version = root.PFile->DataVersion;
  if (version >= 980) return root.ReadWholeTree(stream);
  if (version >= 555)
    return ReadRecordTree(root, stream, true, [&](TObjectTable& table) { return root.ReadTree555(stream, table); });
  if (version >= 501) {
    // These boards numbered their objects differently: the count is not used.
    return ReadRecordTree(root, stream, false,
                          [&](TObjectTable& table) { return root.ReadTree501(stream, table, version); });
  }
  stream.Seek(0);
  return root.ReadTreeOld(stream, oldConnectors);
}

// An empty "/" (also that of a container that did not open, which has said
// why) fails without a box.
bool ReadBoardTree(TObj& root, std::vector<TObj::TOldConnector>& oldConnectors) {
  TVFile stream(root.PFile.get(), "/");
  if (stream.Size() == 0) return false;
  if (!ReadTreeByVersion(root, stream, oldConnectors)) return false;
  // Kind 0 is what callers take for a board that failed to open.
  bool reported = false;
  return root.Kind != kKindBlank || ReportDamage(stream, reported, "");
}

// Older boards are brought up to date: their names, the order of children
// and their statement texts, which are then compiled and run.
void Convert(TObj& root, std::int32_t version, std::vector<TObj::TOldConnector>& oldConnectors) {
  if (version < 501) {
    ProgramHost().CompileTree(&root, true);
    AttachOldConnectors(oldConnectors);
    RefreshToolsTree(root);
  }
  if (version < 555) root.PrefixDigitNames();
  if (version < 610) root.SortChildrenByNameTree();
  if (version >= 970) return;
  if (version <= 200) ProgramHost().UpgradeSystemVariableNames(&root);
  if (version < 610) ProgramHost().UpgradeGetAndDelayedAssignment(&root);
  if (version <= 610) ProgramHost().UpgradeStringPlus(&root, true);
  ProgramHost().CompileTree(&root, true);
}

}  // namespace

std::unique_ptr<TObj> TObj::OpenBoard(const std::string& fileName) {
  if (!FileM) return BlankRoot();
  std::unique_ptr<TObj> root = BlankRoot();
  try {
    root->PFile = FileM->OpenPFile(fileName);
    root->PFile->Root = root.get();
    std::vector<TOldConnector> oldConnectors;
    if (ReadBoardTree(*root, oldConnectors)) {
      Convert(*root, root->PFile->DataVersion, oldConnectors);
      return root;
    }
  } catch (...) {
    // Whatever broke off the open leaves the state of a failed one.
  }
  return BlankRoot();
}

std::unique_ptr<TObj> TObj::OpenFromStream(TMemoryStream& image) {
  if (!FileM) return BlankRoot();
  image.Seek(0);
  std::unique_ptr<TObj> root = BlankRoot();
  try {
    root->PFile = FileM->OpenPFileFromStream(image.Bytes());
    root->PFile->Root = root.get();
    TVFile stream(root->PFile.get(), "/");
    if (stream.Size() > 0 && root->ReadWholeTree(stream)) return root;
  } catch (...) {
  }
  return BlankRoot();
}

void TObj::PrefixDigitNames() {
  const TObjRef self(this);
  if (!Name.empty() && Name[0] >= '0' && Name[0] <= '9') {
    Rename("_" + Name, false);
    if (!self) return;
    ProgramHost().CompilePart(this, true);
    if (!self) return;
  }
  // Renaming sorts the siblings and running statements may delete parts: the
  // children are walked from a list of references taken first.
  const std::vector<TObjRef> children(Children.begin(), Children.end());
  for (const TObjRef& child : children)
    if (TObj* part = child.Get()) part->PrefixDigitNames();
}
