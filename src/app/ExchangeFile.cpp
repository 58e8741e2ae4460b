/*
 * Builds the names of the exchange files that instances pass between them, checks that a given
 * path is exactly the expected file in the expected folder, and opens such a file as a board. A
 * path check resolves both the path's parent and the expected folder with canonical(), and it only
 * succeeds when the two match and the file name passes. The opener turns every failure into null.
 */
#include "app/ExchangeFile.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "model/Obj.h"
#include "platform/FamilyLink.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kEditLinkPrefix = "tarmola-edit-";
constexpr const char* kExchangeExtension = ".bhn";

// The folder holding path, with links resolved, when path is absolute and
// has no ".." step; empty otherwise.
fs::path RealParent(const std::string& path) {
  const fs::path given(path);
  // Relative paths, paths ending in a separator and empty paths give an empty parent, and
  // SameFolder refuses an empty parent.
  if (path.empty() || !given.is_absolute() || !given.has_filename()) return {};
  // Any ".." step is refused outright, even one that would resolve inside the folder.
  for (const auto& step : given)
    if (step == "..") return {};
  std::error_code ec;
  // canonical needs the folder to exist, so a missing folder gives an error and then the empty
  // result.
  fs::path parent = fs::canonical(given.parent_path(), ec);
  return ec ? fs::path() : parent;
}

bool SameFolder(const fs::path& parent, const std::string& folder) {
  // An empty side never matches, so a refused path or an instance with no known folder fails here.
  if (parent.empty() || folder.empty()) return false;
  std::error_code ec;
  const fs::path real = fs::canonical(folder, ec);
  return !ec && real == parent;
}

}  // namespace

std::string ClipExchangeName(std::uint32_t giver) {
  return "tarmola-clip-" + std::to_string(giver) + kExchangeExtension;
}

std::string DragExchangeName(std::uint32_t id) { return "tarmola-drag-" + std::to_string(id) + kExchangeExtension; }

bool IsEditLinkName(const std::string& name) {
  const std::string prefix = kEditLinkPrefix;
  // The name must not contain '/', so it cannot reach into a subfolder.
  if (!name.starts_with(prefix) || name.find('/') != std::string::npos) return false;
  for (const std::string extension : {kExchangeExtension, ".jpeg", ".jpg"})
    if (name.size() > prefix.size() + extension.size() && name.ends_with(extension)) return true;
  return false;
}

std::string EditLinkBackName(std::uint32_t sender, const std::string& extension) {
  return std::string(kEditLinkPrefix) + "back-" + std::to_string(sender) + extension;
}

bool IsExchangeFileOf(const std::string& path, std::uint32_t owner, const std::string& name) {
  // The file name is compared exactly, and only the parent folder is resolved.
  return SameFolder(RealParent(path), FamilyTempFolder(owner)) && fs::path(path).filename() == name;
}

bool IsOwnExchangeFile(const std::string& path, const std::string& folder, bool (*nameTest)(const std::string&)) {
  return SameFolder(RealParent(path), folder) && nameTest(fs::path(path).filename().string());
}

std::unique_ptr<TObj> OpenExchangeFile(const std::string& path) {
  std::unique_ptr<TObj> object;
  try {
    object = TObj::OpenBoard(path);
  } catch (const std::exception&) {
    // Opener exceptions are not passed on; they give null.
    return nullptr;
  }
  // The opener answers a blank root for what is no board.
  if (object && object->Kind == 0) object.reset();
  return object;
}
