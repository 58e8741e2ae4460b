// The parts a single file becomes, one maker a kind of file.

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>

#include "app/OpenFileKinds.h"
#include "core/Img.h"
#include "core/ImgFiles.h"
#include "core/Messages.h"
#include "core/PictureReadAhead.h"
#include "core/SmallServices.h"
#include "documents/SaveNames.h"
#include "model/Obj.h"
#include "parts/ExeLauncher.h"
#include "parts/ExeObjData.h"
#include "parts/ImageAnimation.h"
#include "parts/ImageObjData.h"
#include "parts/TextObjData.h"
#include "parts/WMFObjData.h"
#include "parts/table/TableObjData.h"
#include "platform/Desktop.h"
#include "script/Prog.h"
#include "storage/ContainerFormat.h"
#include "storage/IcoReader.h"

namespace {

// Appended right after the path by PictureErrorMessage and MakeIconPart; its leading \r puts the
// rest of the message on a new line.
constexpr char kReadError[] = "\rの読み込みｴﾗｰが発生しました。";
// Set as the Memo of each table part made by MakeTablePart.
constexpr char kTableMemo[] =
    "上下のﾄﾞﾗｯｸﾞで表の値が変化します。左右のﾄﾞﾗｯｸﾞで上下の変化量が変わります。ﾏｳｽｶｰｿﾙが枠上にある時はｷｰﾎﾞｰﾄﾞからの入力も可能です。";
// A table's box: 8000 / 80 units a column, 2500 / 80 a row.
constexpr int kColumnUnits = 8000;
constexpr int kRowUnits = 2500;
// The multiply comes before the integer divide, so a 3-column, 4-row table gets 3 * 8000 / 80 =
// 300 by 4 * 2500 / 80 = 125 units.
constexpr int kTableUnitDivisor = 80;
// The header's flag word: bit 24 asks for the password at run time.
constexpr int kPasswordFlagShift = 24;
// At most this much of the remember file is read.
constexpr std::size_t kRememberFileLimit = 8191;

// A detached part: no parent, and -1 where a page is passed. The caller owns it through the
// returned pointer.
std::unique_ptr<TObj> NewPart(const std::string& name, int kind) {
  return std::make_unique<TObj>(nullptr, name, kind, -1);
}

// The first bytes of the file; fewer when it is shorter.
std::string FileStart(const std::string& path, std::size_t limit) {
  // The buffer is sized to the limit up front and trimmed to gcount after reading. A 1-byte file
  // asked for 2 bytes gives 1 byte. A file that can't be opened gives the same empty string as an
  // empty file.
  std::ifstream in(path, std::ios::binary);
  std::string bytes(limit, '\0');
  if (!in) return {};
  in.read(bytes.data(), static_cast<std::streamsize>(limit));
  bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return bytes;
}

// The picture of a bitmap stored as an icon: the top-left colour is clear.
bool ReadBitmapAsIcon(TImg& image, const std::string& path) {
  // Needing pixels here keeps the read of Pixels[0] below in range.
  if (!LoadBitmapFileWithMask(image, path, false) || !image.HasPixels()) return false;
  const std::uint32_t key = image.Pixels[0] & 0x00FFFFFF;
  // Widened before multiplying, so a large Width * Height does not overflow int.
  const std::int64_t count = std::int64_t{image.Width} * image.Height;
  for (std::int64_t i = 0; i < count; ++i) {
    const std::uint32_t colour = image.Pixels[i] & 0x00FFFFFF;
    // Any pixel whose RGB equals the top-left pixel's becomes all zero; every other pixel keeps
    // its RGB with alpha forced to 0xFF. With key 0x00FF00FF, 0x12FF00FF becomes 0 and 0x00102030
    // becomes 0xFF102030.
    image.Pixels[i] = colour == key ? 0 : (colour | 0xFF000000u);
  }
  return true;
}

// The board's password as stored (zero-terminated, at most 31 bytes).
std::string StoredPassword(const TPFile& file) {
  const auto* field = file.Header.data() + ContainerFormat::kPasswordField;
  // With no zero byte inside the field, end is the field's end and all kPasswordBytes bytes are
  // used.
  const auto* end = std::find(field, field + ContainerFormat::kPasswordBytes, std::uint8_t{0});
  return std::string(field, end);
}

bool PasswordRemembered(const std::string& boardPath, const std::string& password) {
  const std::filesystem::path p(boardPath);
  // Beside the board, named after its stem: dir/lesson.tbd gives dir/lesson_Password.txt.
  const std::string remember = (p.parent_path() / (p.stem().string() + "_Password.txt")).string();
  const std::string text = FileStart(remember, kRememberFileLimit);
  const std::string code = MakeMachinePasswordCode(password);
  // Both must be non-empty, since find of an empty code would match any text.
  return !text.empty() && !code.empty() && text.find(code) != std::string::npos;
}

bool PasswordGiven(const std::string& path, const std::string& password) {
  // Held for the whole dialog, so the busy cursor is released while the user types and restored on
  // return.
  const TBusyPause pause;
  TInputTextRequest request;
  request.caption = "ﾊﾟｽﾜｰﾄﾞ入力 - " + FileNameOf(path);
  request.prompt = "ﾊﾟｽﾜｰﾄﾞ";
  const TInputTextAnswer answer = CurrentDesktop().RunInputText(request);
  // Cancel, or any text not exactly equal to the stored password, counts as not given.
  return answer.accepted && answer.value == password;
}

}  // namespace

// The constructor and destructor make a pair, so the scope of a TBusyPause decides how long the
// busy cursor stays off.
TBusyPause::TBusyPause() { SetBusyCursor(nullptr, false); }

TBusyPause::~TBusyPause() { SetBusyCursor(nullptr, true); }

bool IsPowerPointFile(const std::string& path) {
  const std::string ext = LowerExtensionOf(path);
  // The extension from LowerExtensionOf is compared against nine presentation extensions.
  for (const char* known : {".ppt", ".pptx", ".pptm", ".pot", ".potx", ".potm", ".pps", ".ppsx", ".ppsm"})
    if (ext == known) return true;
  return false;
}

std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// Only double quotes are escaped, each with a backslash; backslashes already in the text pass
// unchanged, so a"b becomes "a\"b".
std::string QuotedArgument(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string PartNameOf(const std::string& path) { return std::filesystem::path(path).stem().string(); }

bool IsPageImageKey(const std::string& key) {
  // Exact comparison, so the key must already be lower case.
  return key == ".bmp" || key == ".dib" || key == ".png" || key == ".jpg" || key == ".jpeg";
}

bool ReadPictureFile(TImg& image, const std::string& path, const std::string& key, bool& incomplete) {
  // Reset first, because only the JPEG loader can set it.
  incomplete = false;
  if (key == ".jpg" || key == ".jpeg") return LoadJpegFileWithMask(image, path, false, incomplete);
  if (key == ".bmp" || key == ".dib") return LoadBitmapFileWithMask(image, path, false);
  // Any key other than JPEG or BMP goes to the PNG loader.
  return LoadPngFile(image, path);
}

std::string PictureErrorMessage(const std::string& path, const std::string& key) {
  // The same three-way choice as ReadPictureFile, so the message names the loader that was used.
  const char* kind = (key == ".jpg" || key == ".jpeg") ? "JPEGﾌｧｲﾙ\r" : (key == ".bmp" || key == ".dib") ? "BMPﾌｧｲﾙ\r"
                                                                                                    : "PNGﾌｧｲﾙ\r";
  return kind + path + kReadError;
}

std::string IncompletePictureMessage(const std::string& path, const std::string& then) {
  return "ﾌｧｲﾙ " + path + " の画像は途中までしか読み込めませんでした。\r\rﾌｧｲﾙが途中で切れているか、壊れています。\r" +
         then;
}

std::unique_ptr<TObj> MakeImagePages(const std::vector<std::string>& list, const std::string& name,
                                     const std::string& key, bool& failed) {
  // An empty list gives no part and leaves failed untouched.
  if (list.empty()) return nullptr;
  SetProgressTitle("ﾌｧｲﾙ読み込み - " + FileNameOf(list[0]), false);
  std::unique_ptr<TObj> part = NewPart(name, kKindImage);
  SetProgressTitle("画像読み込み中", false);
  // An int, for the progress arithmetic: the second of 4 files gives -(1 * 100 / 4) = -25.
  const int n = static_cast<int>(list.size());
  // The next files are decoded while each picture is stored; the workers
  // note the files that broke off.
  std::mutex cutLock;
  std::set<std::string> cut;
  // The key is captured by value. Only a read that succeeded but broke off is recorded, under the
  // lock, because the workers insert while this loop reads.
  TPictureReadAhead pictures(list, [key, &cutLock, &cut](TImg& picture, const std::string& path) {
    bool incomplete = false;
    const bool read = ReadPictureFile(picture, path, key, incomplete);
    if (read && incomplete) {
      const std::lock_guard lock(cutLock);
      cut.insert(path);
    }
    return read;
  });
  std::string firstCut;
  for (int i = 0; i < n; ++i) {
    UpdateProgress("", -(i * 100 / n));
    std::unique_ptr<TImg> picture = pictures.Take();
    // A null picture means list[i] could not be read. The error is shown, failed is set, and the
    // loop ends; the part is then dropped at the return.
    if (!picture) {
      ShowErrorMessage(PictureErrorMessage(list[i], key));
      failed = true;
      break;
    }
    auto* data = part->GetTypeData<TImageObjData>();
    // Without image data the loop stops, and the pages stored so far are returned, because failed
    // is not set.
    if (!data) break;
    if (i == 0) {
      // The first picture fixes the part's size; every later picture is brought to that size
      // before it is stored.
      part->SetSize(picture->Width, picture->Height, nullptr);
    } else {
      if (picture->Width != part->Width || picture->Height != part->Height)
        picture->ResizeCanvas(static_cast<std::int32_t>(part->Width), static_cast<std::int32_t>(part->Height));
      // Page i is inserted before its frame is set, so frame i exists for SetFrameImage.
      part->InsertPage(i, "", -1);
    }
    data->SetFrameImage(i, picture.get(), nullptr);
    // Handed back to the read-ahead only after its frame has been stored.
    pictures.GiveBack(std::move(picture));
    // Only the first broken-off file is kept for the message. Its entry is looked up after Take
    // returned its picture.
    if (firstCut.empty()) {
      const std::lock_guard lock(cutLock);
      if (cut.count(list[static_cast<std::size_t>(i)])) firstCut = list[static_cast<std::size_t>(i)];
    }
  }
  SetProgressTitle("", false);
  // The notice is skipped when reading failed, since no part is returned then.
  if (!failed && !firstCut.empty())
    ShowInfoMessage(IncompletePictureMessage(firstCut, "読み込めた部分を部品にします。元のﾌｧｲﾙは変更しません。"));
  return failed ? nullptr : std::move(part);
}

std::unique_ptr<TObj> MakeIconPart(const std::string& path, const std::string& name, bool& failed) {
  TImg picture(1, 1);
  // The bitmap reader is tried only when the file starts with "BM". If it fails, the ICO reader
  // still gets a turn.
  const bool bitmap = FileStart(path, 2) == "BM" && ReadBitmapAsIcon(picture, path);
  if (!bitmap && !ReadIcoFile(path, picture)) {
    ShowErrorMessage("ICOﾌｧｲﾙ\r" + path + kReadError);
    failed = true;
    return nullptr;
  }
  std::unique_ptr<TObj> part = NewPart(name, kKindImage);
  // The part takes the size of the picture that was read, not the 1x1 placeholder.
  part->SetSize(picture.Width, picture.Height, nullptr);
  if (auto* data = part->GetTypeData<TImageObjData>()) data->SetFrameImage(0, &picture, nullptr);
  return part;
}

std::unique_ptr<TObj> MakeTablePart(const std::string& path, const std::string& name) {
  std::unique_ptr<TObj> part = NewPart(name, kKindTable);
  part->Memo = kTableMemo;
  if (ProgF) ProgF->CompilePart(part.get(), true);
  auto* table = part->GetTypeData<TTableObjData>();
  // Without table data no part is returned, and the compiled part is dropped.
  if (!table) return nullptr;
  table->LoadCsv(path, 0, 0, "");
  // Numbers read from a file are plain values: no out-of-range colouring.
  table->ClearTableLineTypes();
  std::int32_t columns = 0, rows = 0;
  // DataGrid reports the grid that LoadCsv filled, and those counts size the part.
  table->DataGrid(columns, rows);
  part->SetSize(columns * kColumnUnits / kTableUnitDivisor, rows * kRowUnits / kTableUnitDivisor, nullptr);
  return part;
}

std::unique_ptr<TObj> MakeMetafilePart(const std::string& path, const std::string& name) {
  std::unique_ptr<TObj> part = NewPart(name, kKindIllustration);
  auto* data = part->GetTypeData<TWMFObjData>();
  // A file that holds no metafile makes no empty illustration.
  if (!data || !data->LoadMetafile(path, 0, 0)) return nullptr;
  return part;
}

std::unique_ptr<TObj> MakeGifPart(const std::string& path, const std::string& name) {
  std::unique_ptr<TObj> part = NewPart(name, kKindImage);
  // A zero result from LoadAnimatedImage drops the part.
  if (LoadAnimatedImage(part.get(), path) == 0) return nullptr;
  return part;
}

std::unique_ptr<TObj> MakeTextFilePart(const std::string& path, const std::string& name, TObj* model) {
  SetProgressTitle("ﾌｧｲﾙ読み込み - " + FileNameOf(path), false);
  std::unique_ptr<TObj> part = NewPart(name, kKindText);
  // Marked shown before compiling, as for the other parts compiled here.
  part->RunFlags |= kRunShown;
  if (ProgF) ProgF->CompilePart(part.get(), true);
  if (auto* text = part->GetTypeData<TTextObjData>()) text->ImportText(path, model);
  return part;
}

std::unique_ptr<TObj> MakeLauncherPart(const std::string& path, const std::string& name, const std::string& label) {
  std::unique_ptr<TObj> part = NewPart(name, kKindExe);
  auto* data = part->GetTypeData<TExeObjData>();
  if (!data) return nullptr;
  // The launcher data is filled before compiling.
  CreateExePartForFile(*data, path, label);
  if (ProgF) ProgF->CompilePart(part.get(), true);
  return part;
}

std::unique_ptr<TObj> OpenBoardChecked(const std::string& path, bool checkPassword, bool& failed) {
  SetProgressTitle("ﾌｧｲﾙ読み込み - " + FileNameOf(path), false);
  std::unique_ptr<TObj> board;
  try {
    board = TObj::OpenBoard(path);
  } catch (const std::exception&) {
    board.reset();
  }
  // A blank board is also none. failed is not set, so the caller may still try other kinds.
  if (!board || board->Kind == kKindBlank) return nullptr;
  const TPFile* file = board->GetPFile();
  // Asked only when the caller wants the check and the board has a file header.
  if (checkPassword && file) {
    const std::uint32_t flags = ContainerFormat::GetU32(file->Header.data() + ContainerFormat::kFlagsField);
    // Flags 0x01000000 shift down to 1, so a password is required.
    if ((flags >> kPasswordFlagShift) & 1) {
      const std::string password = StoredPassword(*file);
      // The remember file is checked first, so the dialog appears only when this computer's code
      // is not found. A refused password discards the opened board.
      if (!PasswordRemembered(path, password) && !PasswordGiven(path, password)) {
        failed = true;
        return nullptr;
      }
    }
  }
  return board;
}
