// A web link dropped on the board: the picture it names is fetched into the
// temporary folder and becomes an image part (or the board it holds).

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/CommandQueue.h"
#include "app/EditPanelActions.h"
#include "app/FileDrops.h"
#include "app/InsertOffer.h"
#include "app/MainForRun.h"
#include "app/TempFolder.h"
#include "app/OpenByKind.h"
#include "app/PartHitTests.h"
#include "app/OpenFileKinds.h"
#include "core/Img.h"
#include "core/Messages.h"
#include "documents/SaveNames.h"
#include "model/Obj.h"
#include "net/DownloadUrlToFile.h"
#include "parts/ImageObjData.h"

namespace {

constexpr char kHttpsMessage[] =
    "https:// からのファイルドラッグには対応していません。リンクとして追加します。\r"
    "画像として読み込む場合は一度ファイルに保存してから読み込んで下さい。";

bool IsFetchedKey(const std::string& key) {
  return IsPageImageKey(key) || key == ".gif";
}

// The link's last path segment without its extension; "file" when the link
// has no separator.
std::string LinkPartName(const std::string& url) {
  const std::size_t slash = url.find_last_of("/\\");
  if (slash == std::string::npos) return "file";
  std::string name = url.substr(slash + 1);
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
  return name;
}

// A new empty file in the folder named with the extension; empty when none
// could be made.
std::string MakeTempFile(const std::string& folder, const std::string& ext) {
  std::string pattern = (std::filesystem::path(folder.empty() ? std::filesystem::temp_directory_path().string() : folder) /
                         ("url" "XXXXXX")).string() + ext;
  const int fd = mkstemps(pattern.data(), static_cast<int>(ext.size()));
  if (fd < 0) return {};
  close(fd);
  return pattern;
}

// Removes the file when it goes out of scope.
struct TRemoveOnExit {
  std::string Path;
  ~TRemoveOnExit() {
    std::error_code error;
    if (!Path.empty()) std::filesystem::remove(Path, error);
  }
};

}  // namespace

std::unique_ptr<TObj> TFileDrops::PartFromUrl(const std::string& url) {
  if (url.starts_with("https://")) {
    ShowInfoMessage(kHttpsMessage);
    return nullptr;
  }
  if (!url.starts_with("http://")) return nullptr;
  const std::string link = url.substr(0, url.find('?'));
  const std::string key = LowerExtensionOf(link);
  if (!IsFetchedKey(key)) return nullptr;
  const TRemoveOnExit file{MakeTempFile(Main.Temp().Path(), key)};
  if (file.Path.empty()) return nullptr;
  const std::string name = LinkPartName(link);
  if (!DownloadUrlToFile(link, file.Path)) return nullptr;

  if (key == ".jpg" || key == ".jpeg") {
    bool refused = false;
    if (std::unique_ptr<TObj> board = OpenBoardChecked(file.Path, true, refused)) return board;
    if (refused) return nullptr;
  }
  if (key == ".gif") return MakeGifPart(file.Path, name);
  SetProgressTitle("ﾌｧｲﾙ読み込み - " + name, false);
  TImg picture(32, 32);
  bool incomplete = false;
  const bool read = ReadPictureFile(picture, file.Path, key, incomplete) && picture.HasPixels();
  SetProgressTitle("", false);
  if (!read) {
    ShowErrorMessage(PictureErrorMessage(file.Path, key));
    return nullptr;
  }
  if (incomplete) ShowInfoMessage(IncompletePictureMessage(link, "読み込めた部分を部品にします。"));
  auto part = std::make_unique<TObj>(nullptr, name, kKindImage, -1);
  part->SetSize(picture.Width, picture.Height, nullptr);
  if (auto* data = part->GetTypeData<TImageObjData>()) data->SetFrameImage(0, &picture, nullptr);
  return part;
}
