// Refuses #include lines in src/ that reach a higher layer, whether they
// name the file in quotes or in angle brackets.
//
//   check_layers LAYERS_FILE SRC_DIR
//
// LAYERS_FILE lists the layers lowest first, one a line: "name: folder ...",
// folders relative to SRC_DIR, "*" standing for one folder name ("ui/*/qt").
// A folder belongs to its longest matching entry, so "platform" holds
// platform/x but not platform/qt when platform/qt is listed. A file may
// include from its own layer and the layers listed before it. Lines starting
// with "#" are comments.
//
// Prints each upward include as file:line and each folder that no layer
// holds; exits 1 when there is any, 2 when the layers file cannot be used.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct TEntry {
  std::vector<std::string> Parts;  // the folder's names, "*" for any one
  int Layer;
};

struct TLayers {
  std::vector<std::string> Names;
  std::vector<TEntry> Entries;
};

std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> parts;
  std::stringstream in(path);
  for (std::string part; std::getline(in, part, '/');)
    if (!part.empty()) parts.push_back(part);
  return parts;
}

std::string Trim(const std::string& text) {
  const auto begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1);
}

std::optional<TLayers> ReadLayers(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    std::cerr << path << ": cannot be read\n";
    return std::nullopt;
  }
  TLayers layers;
  std::set<std::string> folders;
  int lineNo = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNo;
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    const auto colon = line.find(':');
    const std::string name = colon == std::string::npos ? "" : Trim(line.substr(0, colon));
    std::stringstream list(colon == std::string::npos ? "" : line.substr(colon + 1));
    std::vector<std::string> entries;
    for (std::string folder; list >> folder;) entries.push_back(folder);
    if (name.empty() || entries.empty() ||
        std::find(layers.Names.begin(), layers.Names.end(), name) != layers.Names.end()) {
      std::cerr << path << ":" << lineNo << ": expected \"layer: folder ...\" with a new layer name\n";
      return std::nullopt;
    }
    for (const std::string& folder : entries) {
      if (!folders.insert(folder).second) {
        std::cerr << path << ":" << lineNo << ": folder " << folder << " is listed twice\n";
        return std::nullopt;
      }
      layers.Entries.push_back({SplitPath(folder), static_cast<int>(layers.Names.size())});
    }
    layers.Names.push_back(name);
  }
  if (layers.Names.empty()) {
    std::cerr << path << ": lists no layer\n";
    return std::nullopt;
  }
  return layers;
}

// The layer of the longest entry that is a leading part of folder.
std::optional<int> LayerOf(const TLayers& layers, const std::vector<std::string>& folder) {
  std::optional<int> layer;
  std::size_t longest = 0;
  for (const TEntry& entry : layers.Entries) {
    if (entry.Parts.size() > folder.size() || (layer && entry.Parts.size() <= longest)) continue;
    if (!std::equal(entry.Parts.begin(), entry.Parts.end(), folder.begin(),
                    [](const std::string& want, const std::string& have) { return want == "*" || want == have; }))
      continue;
    longest = entry.Parts.size();
    layer = entry.Layer;
  }
  return layer;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : "/") + part;
  return out;
}

// The name an #include line names, in quotes or in angle brackets, and
// which form it used; an empty name for any other line.
struct TIncluded {
  std::string Name;
  bool Angled = false;
};

TIncluded IncludedName(const std::string& line) {
  std::size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line[at] != '#') return {};
  at = line.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos || line.compare(at, 7, "include") != 0) return {};
  at = line.find_first_not_of(" \t", at + 7);
  if (at == std::string::npos || (line[at] != '"' && line[at] != '<')) return {};
  const bool angled = line[at] == '<';
  const auto end = line.find(angled ? '>' : '"', at + 1);
  if (end == std::string::npos) return {};
  return {line.substr(at + 1, end - at - 1), angled};
}

bool IsSource(const fs::path& path) {
  static const std::set<std::string> kExtensions = {".h", ".hpp", ".c", ".cc", ".cpp"};
  return kExtensions.count(path.extension().string()) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: check_layers LAYERS_FILE SRC_DIR\n";
    return 2;
  }
  const std::optional<TLayers> layers = ReadLayers(argv[1]);
  if (!layers) return 2;
  const fs::path root = argv[2];
  std::error_code error;
  std::vector<fs::path> files;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error))
    if (it->is_regular_file() && IsSource(it->path())) files.push_back(it->path());
  if (error) {
    std::cerr << root.string() << ": " << error.message() << "\n";
    return 2;
  }
  std::sort(files.begin(), files.end());

  int upward = 0;
  std::map<std::string, std::string> unknown;  // folder -> first place it was met
  for (const fs::path& file : files) {
    const std::vector<std::string> folder = SplitPath(file.parent_path().lexically_relative(root).generic_string());
    const std::optional<int> own = LayerOf(*layers, folder);
    if (!own) {
      unknown.emplace(Joined(folder), file.string());
      continue;
    }
    std::ifstream in(file);
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
      ++lineNo;
      const TIncluded included = IncludedName(line);
      std::vector<std::string> target = SplitPath(included.Name);
      // Names without a folder, or outside src/, are not layered. The
      // compiler looks for an angle-bracket name in src/ before the system
      // folders, so it is ours when src/ holds it; otherwise it is a system
      // header that shares a folder name with a layer (<net/if.h>).
      if (target.size() < 2 || !fs::is_directory(root / target.front())) continue;
      if (included.Angled && !fs::is_regular_file(root / included.Name)) continue;
      target.pop_back();
      const std::string place = file.string() + ":" + std::to_string(lineNo);
      const std::optional<int> theirs = LayerOf(*layers, target);
      if (!theirs) {
        unknown.emplace(Joined(target), place);
      } else if (*theirs > *own) {
        std::cout << place << ": " << Trim(line) << ": " << layers->Names[*own] << " may not include "
                  << layers->Names[*theirs] << "\n";
        ++upward;
      }
    }
  }
  for (const auto& [folder, place] : unknown)
    std::cout << place << ": folder " << (folder.empty() ? "." : folder) << " is in no layer of " << argv[1] << "\n";
  std::cout << upward << " upward includes, " << unknown.size() << " folders in no layer\n";
  return upward == 0 && unknown.empty() ? 0 : 1;
}
