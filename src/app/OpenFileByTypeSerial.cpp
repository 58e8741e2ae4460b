// Serial-numbered pictures (photo1.jpg, photo2.jpg, ...) beside a picture
// that is opened: offered as the pages of one image part.

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "app/OpenByKind.h"
#include "app/OpenFileKinds.h"
#include "core/Messages.h"
#include "core/TextRules.h"
#include "documents/SaveNames.h"

namespace {

// The name up to its trailing digits; false when it ends in none.
bool SerialPrefix(const std::string& stem, std::string& prefix) {
  // Steps back over trailing ASCII digits: "photo12" gives prefix "photo" and true; "photo" gives
  // false; "12" gives an empty prefix and true.
  std::size_t end = stem.size();
  while (end > 0 && stem[end - 1] >= '0' && stem[end - 1] <= '9') --end;
  prefix = stem.substr(0, end);
  return end < stem.size();
}

}  // namespace

// Answers 1 with the sorted series in list, or 0 with list holding only path.
int TOpenByKind::CollectSerialImages(const std::string& path, std::vector<std::string>& list) {
  list.clear();
  const auto alone = [&] {
    list = {path};
    return 0;
  };
  const std::string key = LowerExtensionOf(path);
  std::string prefix;
  // A picture kind not read page by page, or a name without trailing digits, is opened alone.
  if (!IsPageImageKey(key) || !SerialPrefix(PartNameOf(path), prefix)) return alone();

  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::error_code error;
  std::vector<std::string> found;
  // An empty parent means the current folder. An iteration error ends the scan with whatever was
  // found so far.
  for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, error), end; !error && it != end;
       it.increment(error)) {
    const std::string entry = it->path().filename().string();
    std::string other;
    // The opened file matches itself, so it is counted among found.
    if (LowerExtensionOf(entry) == key && SerialPrefix(PartNameOf(entry), other) &&
        SameTextIgnoringCase(other, prefix))
      found.push_back((folder / entry).string());
  }
  // At least one other numbered file is needed besides the one opened.
  if (found.size() < 2) return alone();

  // The indices are sorted rather than the strings, because CompareByLengthThenText takes the list
  // and two indices.
  std::vector<std::size_t> order(found.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return CompareByLengthThenText(found, a, b) < 0; });
  std::vector<std::string> sorted;
  sorted.reserve(found.size());
  for (std::size_t i : order) sorted.push_back(found[i]);

  // SerialAnswer 2 or more takes the whole series without asking; 0 asks the user; any other value
  // opens the file alone.
  bool all = SerialAnswer >= 2;
  if (SerialAnswer == 0) {
    const TBusyPause pause;
    all = AskYesNo("フォルダ内に連番画像が見つかりました。\r\r[ " + FileNameOf(sorted[0]) + " , " +
                   FileNameOf(sorted[1]) + " ... ]\r\r連番画像をまとめて読み込みますか？\rいいえを選ぶと１枚だけを読み込みます。");
  }
  if (!all) return alone();
  // list[0] is the first file of the sorted series, which may not be path.
  list = std::move(sorted);
  return 1;
}
