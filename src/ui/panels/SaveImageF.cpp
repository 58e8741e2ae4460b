/*
 * Runs the picture and movie export dialog. FormShow decodes the subject's stored settings word,
 * with the chosen file name's extension taking precedence, into plain fields; FileTypeRBtnClick
 * and UpdateCaption then derive the enabled controls and the caption, and StoreSettings packs the
 * fields back into one word. Both OK handlers go through RunExport, which stores the settings,
 * cuts FileName to its stem and calls WriteImages or WriteMovie. Those call PrepareSubject, which
 * may point Subject at an owned copy with only the needed pages. RunExport puts the entry subject
 * back, and ReleaseCopy frees the copy when CopyHold allows it, on the next FormShow, on FormClose
 * or in the destructor.
 */
#include "ui/panels/SaveImageF.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <span>
#include <system_error>

#include "core/Bmp.h"
#include "core/DecodedImage.h"
#include "core/HeaderIcon.h"
#include "core/Img.h"
#include "core/ImgFiles.h"
#include "core/Messages.h"
#include "model/Obj.h"
#include "model/RenderPass.h"
#include "platform/SafeFile.h"
#include "script/PartAnimation.h"
#include "script/RunControl.h"
#include "script/run/SimMain.h"
#include "storage/ContainerFormat.h"
#include "storage/PFile.h"
#include "ui/panels/ExportFolder.h"
#include "ui/panels/MovieExport.h"
#include "ui/panels/MovieLines.h"

namespace fs = std::filesystem;

namespace {

// Flag bits of the settings word. Bits 0-3 hold the image kind, 4-7 the compression position, 8-15
// the frame rate, 22-23 the page range, 24-27 the size item and 28-31 the movie kind. The "No"
// bits are set when their option is off, so a zero word means open the folder, keep PNG
// transparency and hide media.
constexpr std::uint32_t kAllPagesBit = 1u << 16;
constexpr std::uint32_t kMaskBit = 1u << 17;
constexpr std::uint32_t kGifTransparentBit = 1u << 18;
constexpr std::uint32_t kNoOpenFolderBit = 1u << 19;
constexpr std::uint32_t kNoPngTransparentBit = 1u << 20;
constexpr std::uint32_t kNoHideMediaBit = 1u << 21;
// These two bits make word >> 28 equal 1 for a record file and 2 for an animated GIF, the values
// FormShow tests.
constexpr std::uint32_t kRecordFileBit = 1u << 28;
constexpr std::uint32_t kAnimatedGifBit = 1u << 29;

// Prefix of the save error messages; callers append the file name.
const char kSaveError[] = "ﾌｧｲﾙ保存ｴﾗｰが発生しました。 ";

// The C runtime's decimal conversion: leading blanks, a sign, digits; 0 for
// text that is no number, saturated instead of overflowing.
int IntOf(const std::string& text) {
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  return static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// Lower-cases ASCII letters only, so ".PNG" matches ".png"; every other byte passes through
// unchanged.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Bits 0-3 of the settings word; values of no kind leave the still GIF.
TImageExportKind KindOfWord(std::uint32_t word) {
  // Example: word 0x1E32 has low nibble 2, so Jpeg; nibbles 3, 4 and 7 to 15 fall to the default.
  switch (word & 0xF) {
    case 0: return TImageExportKind::Bmp;
    case 1: return TImageExportKind::Icon;
    case 2: return TImageExportKind::Jpeg;
    case 5: return TImageExportKind::StillGif;
    case 6: return TImageExportKind::Png;
    default: return TImageExportKind::StillGif;
  }
}

// Only these kinds can write every page or a grey mask beside each page in WriteImages; still GIF
// and icon write a single file.
bool WritesSeveralPages(TImageExportKind kind) {
  return kind == TImageExportKind::Bmp || kind == TImageExportKind::Jpeg || kind == TImageExportKind::Png;
}

// The picture's red, green and blue as a 24-bit bitmap file.
bool SaveBmp24(const TImg& picture, const std::string& path) {
  // An empty encoding counts as failure, and in that case nothing is written.
  const std::vector<std::uint8_t> bytes = EncodeBmp24(picture.Pixels, picture.Width, picture.Height, picture.Width);
  return !bytes.empty() && WriteFileSafely(path, bytes);
}

// The error_code overload swallows every failure, including a file that does not exist.
void RemoveIfThere(const std::string& path) {
  std::error_code error;
  fs::remove(path, error);
}

// The movie panel's size: the subject's, brought down to 480 lines unless
// the board configuration keeps movie sizes.
void SetMovieSizeFields(const TObj& subject, std::string& width, std::string& height) {
  // The sizes are widened to 64 bits before FitMovieLines adjusts them in place; the results fill
  // the movie panel's text fields.
  std::int64_t w = subject.Width, h = subject.Height;
  if (!KeepMovieSize()) FitMovieLines(w, h);
  width = std::to_string(w);
  height = std::to_string(h);
}

}  // namespace

TSaveImageF::TSaveImageF() = default;

TSaveImageF::~TSaveImageF() { ReleaseCopy(); }

// Clears OwnedCopy before handing the copy off, so a nested call finds nothing to release. The
// copy is deleted here when there is no SimMainF or when it does not take the deferred delete.
void TSaveImageF::ReleaseCopy() {
  if (!OwnedCopy) return;
  TObj* copy = OwnedCopy;
  OwnedCopy = nullptr;
  if (!SimMainF || !SimMainF->DeferPartDelete(copy, nullptr)) delete copy;
}

std::vector<std::string> TSaveImageF::SizeItemsFor(int width, int height) {
  std::vector<std::string> items{"今のｻｲｽﾞ", "２倍ｻｲｽﾞ", "1/2ｻｲｽﾞ"};
  // Four sizes of the subject's shape, as a 4:3 board would have them.
  const double r = height > 0 ? (width * 0.0015625) / (height * (1.0 / 480)) : 1.0;
  const int sizes[][2] = {{160, 120}, {320, 240}, {640, 480}, {800, 600}};
  for (const auto& size : sizes) {
    // Each width is the 4:3 width scaled by r and rounded half up. An 800x400 subject gives r =
    // 1.5 and the items 240x120, 480x240, 960x480 and 1200x600. A height of 0 sets r to 1, so the
    // plain 4:3 sizes are listed.
    const double columns = std::isfinite(r) ? std::clamp(std::trunc(r * size[0] + 0.5), 0.0, 1e9) : 0.0;
    items.push_back(std::to_string(static_cast<long long>(columns)) + "x" + std::to_string(size[1]));
  }
  return items;
}

void TSaveImageF::FormShow() {
  // Clears any state left by a previous showing, including a copy that an earlier export still
  // held.
  Saved = false;
  ReleaseCopy();
  LongJpegExtension = false;
  if (!Subject) return;
  const TImageExportSettings settings = TImageExportSettings::Read(*Subject);
  const std::uint32_t word = settings.Word;

  // These defaults stay for ".wmv" and ".avi"; a recognised image extension overrides them, and
  // any other extension, or none, takes the kinds from the stored word.
  ImageKind = TImageExportKind::StillGif;
  MovieKind = TMovieExportKind::Movie;
  const std::string ext = Lower(fs::path(FileName).extension().string());
  if (ext == ".bmp") {
    ImageKind = TImageExportKind::Bmp;
  } else if (ext == ".jpg") {
    ImageKind = TImageExportKind::Jpeg;
  } else if (ext == ".jpeg") {
    ImageKind = TImageExportKind::Jpeg;
    LongJpegExtension = true;
  } else if (ext == ".ico") {
    ImageKind = TImageExportKind::Icon;
  } else if (ext == ".gif") {
    ImageKind = TImageExportKind::StillGif;
    MovieKind = TMovieExportKind::AnimatedGif;
  } else if (ext == ".png") {
    ImageKind = TImageExportKind::Png;
  } else if (ext == ".tmr") {
    MovieKind = TMovieExportKind::Record;
  } else if (ext != ".wmv" && ext != ".avi") {
    ImageKind = KindOfWord(word);
    const std::uint32_t movie = word >> 28;
    if (movie == 1) MovieKind = TMovieExportKind::Record;
    if (movie == 2) MovieKind = TMovieExportKind::AnimatedGif;
  }

  const int w = Subject->Width, h = Subject->Height;
  // The stored size is used only when the settings accept it for the subject's current width and
  // height; otherwise the subject's own size is used.
  const bool keepSaved = settings.KeepsSavedSize(w, h);
  SaveSizeW = std::to_string(keepSaved ? settings.SavedWidth : w);
  SaveSizeH = std::to_string(keepSaved ? settings.SavedHeight : h);
  SetMovieSizeFields(*Subject, SaveSizeW2, SaveSizeH2);

  // Example: word 0x1E32 gives compression position 3 and 30 fps. A stored rate of 0 means unset
  // and becomes 10.
  CompPosition = static_cast<int>((word >> 4) & 0xF);
  Fps = static_cast<int>((word >> 8) & 0xFF);
  if (Fps == 0) Fps = 10;
  AllPages = (word & kAllPagesBit) != 0;
  ImageAndMask = (word & kMaskBit) != 0;
  GifTransparent = (word & kGifTransparentBit) != 0;
  // The inverted bits are read back so that a clear bit means the option is on.
  OpenAfterSave = (word & kNoOpenFolderBit) == 0;
  PngTransparent = (word & kNoPngTransparentBit) == 0;
  HideMedia = (word & kNoHideMediaBit) == 0;

  SizeItems = SizeItemsFor(w, h);
  SizeIndex = 0;
  // -1 means no movie size item has been chosen. StoreSettings records only items above 0.
  SizeIndex2 = -1;
  LoopCount = "0 (連続)";
  GifTransparent2 = GifTransparent;
  OpenAfterSave2 = OpenAfterSave;
  // Value 3, both bits set, leaves PageRange as it was.
  switch ((word >> 22) & 3) {
    case 0: PageRange = TExportPageRange::All; break;
    case 1: PageRange = TExportPageRange::Shown; break;
    case 2: PageRange = TExportPageRange::Range; break;
    default: break;
  }
  StartPageNo = "0";
  EndPageNo = std::to_string(Subject->PageCount() - 1);
  // Runs last, so the enabling and the caption follow the kinds chosen above.
  FileTypeRBtnClick();
}

void TSaveImageF::FileTypeRBtnClick() {
  // On the movie panel only the GIF transparency enable changes; the image-only enables keep their
  // last values.
  const bool image = !MoviePanel;
  AllPagesEnabled = image && WritesSeveralPages(ImageKind);
  CompEnabled = image && ImageKind == TImageExportKind::Jpeg;
  GifTransparentEnabled = image ? ImageKind == TImageExportKind::StillGif : MovieKind == TMovieExportKind::AnimatedGif;
  if (image) {
    PngTransparentEnabled = ImageKind == TImageExportKind::Png;
    ImageAndMaskEnabled = ImageKind == TImageExportKind::Bmp || ImageKind == TImageExportKind::Jpeg;
    SizeEnabled = ImageKind != TImageExportKind::Icon;
  }
  UpdateCaption();
}

void TSaveImageF::UpdateCaption() {
  // The stem drops whatever extension was typed, so the caption always shows the extension of the
  // chosen kind.
  const std::string stem = fs::path(FileName).stem().string();
  std::string ext;
  if (MoviePanel) {
    // For a plain movie, MoviesAsWmv decides between ".wmv" and ".avi".
    ext = MovieKind == TMovieExportKind::AnimatedGif ? ".gif"
          : MovieKind == TMovieExportKind::Record    ? ".tmr"
          : MoviesAsWmv()                            ? ".wmv"
                                                     : ".avi";
  } else {
    switch (ImageKind) {
      case TImageExportKind::StillGif: ext = ".gif"; break;
      case TImageExportKind::Bmp: ext = ".bmp"; break;
      case TImageExportKind::Icon: ext = ".ico"; break;
      case TImageExportKind::Jpeg: ext = ".jpg"; break;
      case TImageExportKind::Png: ext = ".png"; break;
    }
  }
  Caption = "保存 " + stem + ext;
}

void TSaveImageF::SizeSelectCBoxClick(int item) {
  if (!Subject) return;
  // Starts from the image panel's typed fields, which unparsable text turns into 0.
  int w = IntOf(SaveSizeW), h = IntOf(SaveSizeH);
  if (item == 0) {
    w = Subject->Width, h = Subject->Height;
  } else if (item == 1) {
    // Doubling is done in 64 bits and capped at INT32_MAX, so a huge typed size cannot overflow.
    w = static_cast<int>(std::min<long long>(2LL * w, INT32_MAX));
    h = static_cast<int>(std::min<long long>(2LL * h, INT32_MAX));
  } else if (item == 2) {
    // Halving truncates, so 301x201 becomes 150x100, and 1 becomes 0 before the floor below lifts
    // it to 1.
    w /= 2, h /= 2;
  } else if (item > 2 && item < static_cast<int>(SizeItems.size())) {
    const std::string& text = SizeItems[static_cast<std::size_t>(item)];
    const std::size_t x = text.find('x');
    w = IntOf(text.substr(0, x));
    h = x == std::string::npos ? 0 : IntOf(text.substr(x + 1));
  }
  w = std::max(w, 1), h = std::max(h, 1);
  // Both panels get the same size, whichever panel the list belongs to.
  SaveSizeW = SaveSizeW2 = std::to_string(w);
  SaveSizeH = SaveSizeH2 = std::to_string(h);
}

void TSaveImageF::SetDefaultBtnClick() {
  AllPages = ImageAndMask = false;
  CompPosition = 0;
  GifTransparent = GifTransparent2 = false;
  PngTransparent = true;
  Fps = 10;
  LoopCount = "0(連続)";
  OpenAfterSave = OpenAfterSave2 = true;
  HideMedia = true;
  PageRange = TExportPageRange::All;
  StartPageNo = "0";
  // Fields unrelated to the subject are reset even when there is none; the page and size fields
  // need the subject.
  if (!Subject) return;
  EndPageNo = std::to_string(Subject->PageCount() - 1);
  SizeIndex = 0;
  SaveSizeW = std::to_string(Subject->Width);
  SaveSizeH = std::to_string(Subject->Height);
  SetMovieSizeFields(*Subject, SaveSizeW2, SaveSizeH2);
  SizeIndex2 = -1;
}



void TSaveImageF::StoreSettings() {
  if (!Subject) return;
  // Inverse of FormShow's decoding. Example: Jpeg, compression 3, 30 fps and every other choice at
  // its default gives 0x1E32.
  std::uint32_t word = static_cast<std::uint32_t>(ImageKind) & 0xF;
  if (MovieKind == TMovieExportKind::Record) word |= kRecordFileBit;
  if (MovieKind == TMovieExportKind::AnimatedGif) word |= kAnimatedGifBit;
  // Clamped so each value fits its 4-bit or 8-bit field and cannot spill into the neighbouring
  // bits.
  word |= static_cast<std::uint32_t>(std::clamp(CompPosition, 0, 15)) << 4;
  word |= static_cast<std::uint32_t>(std::clamp(Fps, 0, 255)) << 8;
  if (AllPages) word |= kAllPagesBit;
  if (ImageAndMask) word |= kMaskBit;
  if (!PngTransparent) word |= kNoPngTransparentBit;
  if (PageRange == TExportPageRange::Shown) word |= 1u << 22;
  if (PageRange == TExportPageRange::Range) word |= 1u << 23;
  // Transparency, folder opening, size item and size come from whichever panel is showing.
  const bool gif = MoviePanel ? GifTransparent2 : GifTransparent;
  const bool open = MoviePanel ? OpenAfterSave2 : OpenAfterSave;
  const int item = MoviePanel ? SizeIndex2 : SizeIndex;
  if (gif) word |= kGifTransparentBit;
  if (!open) word |= kNoOpenFolderBit;
  // Item 0 (the current size) and -1 store nothing. Higher items are capped at 15 for the 4-bit
  // field.
  if (item > 0) word |= static_cast<std::uint32_t>(std::min(item, 15)) << 24;
  if (!HideMedia) word |= kNoHideMediaBit;
  TImageExportSettings::Store(*Subject, word, IntOf(MoviePanel ? SaveSizeW2 : SaveSizeW),
                              IntOf(MoviePanel ? SaveSizeH2 : SaveSizeH));
}

void TSaveImageF::HideMediaParts(TObj* part, std::vector<TObj*>& list) {
  if (!part) return;
  // Recursion is depth first and also reaches the children of parts that were already hidden.
  const bool media = part->Kind == kKindRecord || part->Kind == kKindSound || part->Kind == kKindMidi;
  if (media && !part->Hidden) {
    part->Hidden = true;
    list.push_back(part);
  }
  for (TObj* child : part->Children) HideMediaParts(child, list);
}

std::string TSaveImageF::PageBase(const std::string& fileName, int page) {
  std::string base = fileName;
  std::size_t end = base.size();
  while (end > 0 && base[end - 1] >= '0' && base[end - 1] <= '9') --end;
  if (end > 0 && base[end - 1] == '_') base.resize(end - 1);
  char number[16];
  std::snprintf(number, sizeof number, "_%03d", page);
  return base + number;
}

bool TSaveImageF::WritePage(TImg& picture, const std::string& base, int page, std::uint32_t background, int quality,
                            bool masks) {
  const bool icon = ImageKind == TImageExportKind::Icon;
  const bool clear = ImageKind == TImageExportKind::Png && PngTransparent;
  // Draws the page into the reused picture. An icon is drawn fitted; any other kind turns the
  // subject to the page and scales the draw by the picture's size over the subject's, with max(1,
  // …) preventing division by zero.
  const auto render = [&](std::uint32_t fill) {
    picture.Fill(fill);
    if (icon) {
      Subject->DrawFitted(picture, page);
    } else {
      Subject->SetPagePosition(page);
      Subject->Draw(Subject, picture, -1, static_cast<double>(picture.Width) / std::max(1, Subject->Width),
                    static_cast<double>(picture.Height) / std::max(1, Subject->Height));
    }
  };
  // An icon keeps the board colour as it is, a transparent PNG starts fully clear, and any other
  // kind gets the colour with alpha forced to 0xFF.
  render(icon ? background : clear ? 0u : (background | 0xFF000000u));

  const std::string jpegExt = LongJpegExtension ? ".jpeg" : ".jpg";
  bool written = false;
  std::string maskPath;
  // Each kind writes its file and names its mask path. A still GIF writes nothing here because
  // WriteImages saves it through SaveAnimatedGif instead.
  switch (ImageKind) {
    case TImageExportKind::Jpeg:
      written = SaveImageAsJpegFile(picture, base + jpegExt, quality);
      maskPath = base + "_M" + jpegExt;
      break;
    case TImageExportKind::Png:
      written = SavePngFile(picture, base + ".png", PngTransparent);
      maskPath = base + "_M.bmp";
      break;
    case TImageExportKind::Bmp:
      written = SaveBmp24(picture, base + ".bmp");
      maskPath = base + "_M.bmp";
      break;
    case TImageExportKind::Icon: {
      // The rendered icon replaces the header icon in the board file, and kIconSize bytes from the
      // start of the file's header are written as the .ico. WriteImages restores the board's own
      // icon afterwards.
      TPFile* file = Subject->GetPFile();
      std::array<std::uint8_t, 2176> bits{};
      const std::string path = base + ".ico";
      if (file && MakeHeaderIconBits(picture, bits)) {
        file->SetHeaderIcon(bits);
        written = WriteFileSafely(path, std::span<const std::uint8_t>(file->Header.data(), ContainerFormat::kIconSize));
      }
      // The icon reports its own error message, so WriteImages stops without adding a second one.
      if (!written) ShowErrorMessage("保存できません。 " + path);
      maskPath = base + "_M.ico";
      break;
    }
    case TImageExportKind::StillGif:
      break;
  }
  // Without masks, a mask left by an earlier export with the same base is deleted; the result is
  // the picture's alone.
  if (!masks) {
    RemoveIfThere(maskPath);
    return written;
  }
  if (!written) return false;
  // The page is drawn again on a clear fill, so the alpha values come from the drawing alone.
  render(0);
  // The mask is the picture's opacity as grey.
  const std::size_t count = static_cast<std::size_t>(picture.Width) * static_cast<std::size_t>(picture.Height);
  // Each pixel becomes opaque grey equal to its alpha; alpha 0x80 gives 0xFF808080.
  for (std::uint32_t* p = picture.Pixels; p != picture.Pixels + count; ++p) {
    const std::uint32_t a = *p >> 24;
    *p = 0xFF000000u | a << 16 | a << 8 | a;
  }
  // A JPEG's mask is saved as JPEG at the same quality; BMP and PNG masks are saved as 24-bit BMP.
  return ImageKind == TImageExportKind::Jpeg ? SaveImageAsJpegFile(picture, maskPath, quality)
                                             : SaveBmp24(picture, maskPath);
}

void TSaveImageF::RunExport(const std::string& sizeW, const std::string& sizeH, bool openFolder,
                            const std::function<bool(int width, int height, bool& openFolder)>& write) {
  if (!Subject) return;
  // Saved is true while writing and is cleared at the end if the write failed.
  Saved = true;
  // Settings are stored before writing, so they are kept even when the export fails.
  StoreSettings();
  ExportFailed = false;
  // The copy an export works on lives until the dialog closes; the subject
  // is again the caller's when the handler ends.
  TObj* const entrySubject = Subject;
  const fs::path chosen(FileName);
  const std::string folder = chosen.has_parent_path() ? chosen.parent_path().string() : ".";
  // FileName becomes the folder plus the stem, and the writers append their own extensions.
  // Example: "out/pic.png" gives folder "out" and FileName "out/pic".
  FileName = (chosen.parent_path() / chosen.stem()).string();
  int width = IntOf(sizeW), height = IntOf(sizeH);
  // If either typed value is unusable, both are replaced by the subject's size.
  if (width < 1 || height < 1) width = Subject->Width, height = Subject->Height;

  CopyHold.Begin();
  bool failed = !write(width, height, openFolder);
  if (!failed && !ExportFailed && openFolder) {
    // A true result from OpenExportFolder is counted as failure.
    if (OpenExportFolder(folder, "フォルダを開いています。")) failed = true;
  }
  SetProgressTitle("", false);
  Subject = entrySubject;
  // CopyHold brackets the write; the copy is released here only when End says so, and otherwise at
  // FormClose or the next FormShow.
  if (CopyHold.End()) ReleaseCopy();
  if (failed || ExportFailed) Saved = false;
}

void TSaveImageF::PrepareSubject(bool copy, int first, int last) {
  SetProgressTitle("画像ﾌｧｲﾙ保存中 - " + Subject->Name, true);
  UpdateProgress("", -1);
  // Pages after last are deleted from the end first, then pages before first downward, so no
  // deletion shifts a page still to be deleted. With 5 pages, first 1 and last 2, pages 4, 3 and 0
  // go. If CreateCopy fails, the original subject is drawn.
  if (copy) {
    ReleaseCopy();
    OwnedCopy = TObj::CreateCopy(nullptr, Subject, false, -1);
    if (OwnedCopy) {
      for (int page = OwnedCopy->PageCount() - 1; page > last; --page) OwnedCopy->DeletePage(page, nullptr);
      for (int page = first - 1; page >= 0; --page) OwnedCopy->DeletePage(page, nullptr);
      Subject = OwnedCopy;
    }
  }
  // The part animation is stopped only while a run root exists.
  if (RunControl().GetRunRoot() && Subject->AnimRunning) PartAnimation().StopPartAnimation(Subject, nullptr);
}

void TSaveImageF::OKBtnClick() {
  // The image writer never changes openFolder, so OpenAfterSave alone decides whether the folder
  // opens.
  RunExport(SaveSizeW, SaveSizeH, OpenAfterSave, [this](int width, int height, bool&) { return WriteImages(width, height); });
}

bool TSaveImageF::WriteImages(int width, int height) {
  const std::uint32_t background = ContainerFormat::BoardColour(Subject->GetPFile());
  const bool several = WritesSeveralPages(ImageKind) && AllPages;
  const bool masks = WritesSeveralPages(ImageKind) && ImageAndMask;
  // Compression position 0 gives quality 100 and 10 gives 50, in steps of 5.
  const int quality = 100 - 5 * std::clamp(CompPosition, 0, 10);
  // A part is exported alone, at its own size, from a copy of it.
  PrepareSubject(Subject->Parent != nullptr, 0, Subject->PageCount() - 1);
  std::vector<TObj*> hidden;
  if (HideMedia) HideMediaParts(Subject, hidden);

  bool failed = false;
  if (ImageKind == TImageExportKind::StillGif) {
    // A still GIF goes through the GIF writer with animated false, as one file of the shown page.
    if (!SaveAnimatedGif(FileName, false, width, height)) {
      ShowErrorMessage(kSaveError + FileName);
      failed = true;
    }
  } else {
    const int pages = std::max(1, Subject->PageCount());
    // A single page is the shown page's index, clamped into range.
    const int first = several ? 0 : std::clamp(PageIndexOf(Subject->PagePos), 0, pages - 1);
    const int last = several ? pages - 1 : first;
    const bool icon = ImageKind == TImageExportKind::Icon;
    // A size typed or stored beyond any picture is refused, not allocated.
    const bool sane = icon || IsSanePictureSize(width, height);
    // An icon always uses 32x32. An unusable size allocates only a 32x32 placeholder so the
    // failure can be reported.
    TImg picture(icon || !sane ? 32 : width, icon || !sane ? 32 : height);
    if (!sane || !picture.HasPixels()) {
      ShowErrorMessage(kSaveError + FileName);
      failed = true;
    }
    const int n = last - first + 1;
    // Writing a page turns the subject to it; the board on screen goes back
    // to the page it showed.
    const double entryPage = Subject->PagePos;
    for (int i = first; !failed && i <= last; ++i) {
      const int k = i - first + 1;
      // Progress runs to 80 percent; with 4 pages it shows 20, 40, 60 and 80. A true result means
      // cancel.
      if (UpdateProgress("ﾌｧｲﾙ保存中 (" + std::to_string(k) + "/" + std::to_string(n) + ")", k * 80 / n)) {
        failed = true;
        break;
      }
      // Page files are numbered by page index, not by their position in this run.
      const std::string base = several ? PageBase(FileName, i) : FileName;
      if (!WritePage(picture, base, i, background, quality, masks)) {
        failed = true;
        // The icon has said which file it could not write; nothing more is tried.
        if (icon) break;
        ShowErrorMessage(kSaveError + FileName + "\r\rﾌｧｲﾙが書き込み禁止の場合は別名保存で保存下さい。");
      }
    }
    // Icons draw without turning the subject, so only the other kinds restore the page position.
    if (!icon && Subject->PagePos != entryPage) Subject->SetPagePosition(entryPage);
    if (icon) {
      // The board file's own icon goes back into its header.
      TImg own(32, 32);
      std::array<std::uint8_t, 2176> bits{};
      if (TPFile* file = Subject->GetPFile(); file && own.HasPixels()) {
        Subject->Root->DrawIcon(own, false);
        if (MakeHeaderIconBits(own, bits)) file->SetHeaderIcon(bits);
      }
    }
  }
  // Media parts hidden for the export are shown again on every path through this method.
  for (TObj* part : hidden) part->Hidden = false;
  return !failed;
}

void TSaveImageF::OKBtn2Click() {
  // The movie writer may clear openFolder when it opens the folder itself.
  RunExport(SaveSizeW2, SaveSizeH2, OpenAfterSave2,
            [this](int width, int height, bool& openFolder) { return WriteMovie(width, height, openFolder); });
}

bool TSaveImageF::WriteMovie(int width, int height, bool& openFolder) {
  const int pages = Subject->PageCount();
  int first = 0, last = pages - 1;
  if (PageRange == TExportPageRange::Shown) {
    first = last = PageIndexOf(Subject->PagePos);
  } else if (PageRange == TExportPageRange::Range) {
    // The range is clamped to the existing pages; an end before the start pulls the start down to
    // it. With 5 pages, "3" to "1" gives page 1 alone.
    first = std::max(IntOf(StartPageNo), 0);
    last = std::min(IntOf(EndPageNo), pages - 1);
    if (last < first) first = last;
  }
  // A range that keeps no page is the whole board.
  if (first < 0 || last < first) first = 0, last = pages - 1;
  const bool partial = first != 0 || last != pages - 1;
  // A copy is needed for a part, for a record file and for any range that leaves pages out, since
  // the copy holds only first to last.
  PrepareSubject(Subject->Parent || MovieKind == TMovieExportKind::Record || partial, first, last);
  std::vector<std::int32_t> times;
  // The page times are saved before writing and restored after it, whatever the outcome.
  Subject->GetPageTimesForExport(times);

  bool failed = false;
  switch (MovieKind) {
    case TMovieExportKind::AnimatedGif:
      // The extension is appended because RunExport cut FileName to its stem.
      FileName += ".gif";
      if (!SaveAnimatedGif(FileName, true, width, height)) {
        ShowErrorMessage(kSaveError + FileName);
        failed = true;
      }
      break;
    case TMovieExportKind::Record:
      FileName += ".tmr";
      SetProgressTitle("ﾌｧｲﾙ保存中 - " + FileName, false);
      // A nonzero result from SaveBoard counts as failure.
      failed = Subject->SaveBoard(FileName, true, 100) != 0;
      SetProgressTitle("", false);
      break;
    case TMovieExportKind::Movie:
      // The movie dialog takes over: a progress window left open would stand
      // in front of it and keep it from being answered. The movie writers
      // show their own progress and open the folder themselves.
      SetProgressTitle("", false);
      // ExportMovie gets OpenAfterSave2 itself, and openFolder is cleared so RunExport does not
      // open the folder a second time.
      failed = !ExportMovie(*Subject, FileName, width, height, OpenAfterSave2);
      openFolder = false;
      break;
  }
  Subject->RestorePageTimes(times);
  return !failed;
}

void TSaveImageF::FormClose() {
  // Releases the copy an export kept alive, once CopyHold allows it.
  if (CopyHold.MayReleaseOnClose()) ReleaseCopy();
}
