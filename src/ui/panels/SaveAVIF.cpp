/*
 * Shows and stores the AVI export choices and writes the subject as one or more numbered AVI
 * files. The choices live in a packed settings word on the subject: frame rate in bits 8 to 15,
 * the size choice in the top byte, and three flag bits. FormShow unpacks the word and
 * StoreSettings packs it again. OKBtnClick checks the total length, may ask for the codec, and
 * then calls WriteAvi. WriteAvi plans the files, draws frames from the subject or an offline copy
 * of it through TMovieFrames into SaveAviFile, and TAviRestore puts page times, hidden parts and
 * the progress title back on every later return.
 */
#include "ui/panels/SaveAVIF.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <system_error>

#include "core/DecodedImage.h"
#include "core/Messages.h"
#include "media/export/AviSave.h"
#include "media/export/AviStreams.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "platform/ModalResult.h"
#include "platform/SafeFile.h"
#include "script/RunControl.h"
#include "storage/ContainerFormat.h"
#include "storage/PFile.h"
#include "ui/panels/ExportFolder.h"
#include "ui/panels/MovieFrames.h"
#include "ui/panels/SaveImageF.h"

namespace fs = std::filesystem;

namespace {

// Flag bits of the settings word. Bits 8 to 15 carry the frame rate and bits 24 to 31 the size
// choice; see FormShow and StoreSettings.
constexpr std::uint32_t kNoOpenFolderBit = 1u << 19;
constexpr std::uint32_t kNoHideMediaBit = 1u << 21;
constexpr std::uint32_t kSaveOptionsBit = 1u << 22;
// WriteAvi holds the frame rate to 1 through this value.
constexpr int kMaxFramesPerSecond = 1000;
// Numbered files of an earlier export are looked for up to here.
constexpr int kMaxNumberedFiles = 999'999;

const char kNotWritable[] = "書き込み禁止か別アプリケーションで使用中の可能性があります。";
const char kSaveError[] = "ﾌｧｲﾙ保存ｴﾗｰが発生しました。 ";

// Reads a leading decimal number and clamps it to the int32 range. For example, "12abc" gives 12,
// and text with no digits gives 0.
int IntOf(const std::string& text) {
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  return static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// For example, base "/a/movie" gives "/a/movie.avi" for k 0 and "/a/movie_2.avi" for k 2.
std::string NumberedPath(const std::string& base, std::size_t k) {
  return k == 0 ? base + ".avi" : base + "_" + std::to_string(k) + ".avi";
}

// A target may be written when it is missing (its folder takes new files)
// or writable; nothing of it is changed by asking.
bool Writable(const std::string& path) {
  std::error_code error;
  // An existing target must be writable and must not be a directory.
  if (fs::exists(path, error)) return ::access(path.c_str(), W_OK) == 0 && !fs::is_directory(path, error);
  // A bare file name is checked against the current folder.
  const fs::path folder = fs::path(path).has_parent_path() ? fs::path(path).parent_path() : fs::path(".");
  return ::access(folder.c_str(), W_OK) == 0;
}

// Searches the part and all its descendants, skipping null children. The result decides whether an
// audio stream is written.
bool ContainsSound(const TObj& part) {
  if (part.Kind == kKindSound) return true;
  return std::any_of(part.Children.begin(), part.Children.end(), [](const TObj* child) { return child && ContainsSound(*child); });
}

// What the export changes outside itself, put back on every way out.
struct TAviRestore {
  TObj* Subject;
  std::vector<std::int32_t> PageTimes;
  std::vector<TObj*> Hidden;
  // Runs on every return from WriteAvi once the restore is built, including the refusals below it.
  // Parts hidden for the export are shown again, the page times saved before the export are put
  // back, and the progress title is cleared.
  ~TAviRestore() {
    for (TObj* part : Hidden) part->Hidden = false;
    Subject->RestorePageTimes(PageTimes);
    SetProgressTitle("", false);
  }
};

}  // namespace

// OKBtnClick maps the index of "非圧縮フレーム" to Uncompressed and any other index to MsVideo1.
const std::vector<std::string>& TAviCompressF::Names() {
  // In the order of TMovieVideoCodec.
  static const std::vector<std::string> names{"Microsoft Video 1", "非圧縮フレーム"};
  return names;
}

// The index is stored in the top byte of the settings word. AviListSize turns an index and its
// label into a pixel size.
const std::vector<std::string>& TSaveAVIF::SizeItems() {
  static const std::vector<std::string> items{"今のｻｲｽﾞ",   "1/2ｻｲｽﾞ",     "1/4ｻｲｽﾞ",   "640x480以下",
                                              "320x240以下", "160x120以下", "80x60以下"};
  return items;
}

void TSaveAVIF::ReleaseCopy() {
  if (!OwnedCopy) return;
  // Clears Subject first when it points at the copy, so it never points at freed memory.
  if (Subject == OwnedCopy) Subject = nullptr;
  delete OwnedCopy;
  OwnedCopy = nullptr;
}

void TSaveAVIF::FormShow() {
  ReleaseCopy();
  Saved = false;
  if (!Subject) return;
  const TMovieExportSettings settings = TMovieExportSettings::Read(*Subject);
  const std::uint32_t word = settings.Word;
  const std::int32_t w = Subject->Width, h = Subject->Height;
  // The stored output size is shown only when KeepsSavedSize accepts the subject's current size.
  // Otherwise the subject's own size is shown. Preset sizes override both.
  const bool keep = settings.KeepsSavedSize(w, h);
  SaveSizeW = std::to_string(keep ? settings.SavedWidth : w);
  SaveSizeH = std::to_string(keep ? settings.SavedHeight : h);
  if (PresetWidth > 0) SaveSizeW = std::to_string(PresetWidth);
  if (PresetHeight > 0) SaveSizeH = std::to_string(PresetHeight);
  Fps = static_cast<int>((word >> 8) & 0xFF);
  // A stored rate of 0 means none was saved yet.
  if (Fps == 0) Fps = 10;
  SaveOptions = (word & kSaveOptionsBit) != 0;
  OpenAfterSave = (word & kNoOpenFolderBit) == 0;
  HideMedia = (word & kNoHideMediaBit) == 0;
  // The top byte is read as signed, so bytes 128 to 255 give a negative index and are ignored. For
  // example, word 0x02000F00 gives 15 fps and size index 2, and its clear flag bits mean open the
  // folder, hide media and skip the options.
  const int n = static_cast<std::int8_t>(word >> 24);
  SizeIndex = 0;
  if (n > 0 && n < static_cast<int>(SizeItems().size())) SizeSelectCBoxClick(n);
  UpdateCaption();
}

void TSaveAVIF::FormClose() {
  // CopyHold decides whether a copy may be freed while an export may still be using it.
  if (CopyHold.MayReleaseOnClose()) ReleaseCopy();
}

void TSaveAVIF::UpdateCaption() { Caption = "保存 " + fs::path(FileName).filename().string(); }

void TSaveAVIF::SizeSelectCBoxClick(int item) {
  if (!Subject || item < 0 || item >= static_cast<int>(SizeItems().size())) return;
  SizeIndex = item;
  const TMovieSize size = AviListSize(item, SizeItems()[static_cast<std::size_t>(item)], Subject->Width, Subject->Height);
  SaveSizeW = std::to_string(size.Width);
  SaveSizeH = std::to_string(size.Height);
}

void TSaveAVIF::SetDefaultBtnClick() {
  Fps = 10;
  SaveOptions = false;
  OpenAfterSave = true;
  HideMedia = true;
  SizeIndex = 0;
  UseMinMaxTime = true;
  MinTime = "180";
  MaxTime = "300";
  VideoCodec = TMovieVideoCodec::MsVideo1;
  if (!Subject) return;
  SaveSizeW = std::to_string(Subject->Width);
  SaveSizeH = std::to_string(Subject->Height);
}

void TSaveAVIF::StoreSettings() {
  if (!Subject) return;
  // The inverse of FormShow. For example, Fps 30, SizeIndex 3 and OpenAfterSave false give 0x1E00
  // | 0x80000 | 0x03000000 = 0x03081E00. Index 0 leaves the top byte clear.
  std::uint32_t word = static_cast<std::uint32_t>(std::clamp(Fps, 0, 255)) << 8;
  if (!OpenAfterSave) word |= kNoOpenFolderBit;
  if (!HideMedia) word |= kNoHideMediaBit;
  if (SaveOptions) word |= kSaveOptionsBit;
  if (SizeIndex > 0) word |= static_cast<std::uint32_t>(std::min(SizeIndex, 255)) << 24;
  TMovieExportSettings::Store(*Subject, word, IntOf(SaveSizeW), IntOf(SaveSizeH));
}

// Returns false only without a subject or after the length warning, so the dialog stays open.
// Every other outcome, cancel and failure included, returns true, and the caller reads Saved and
// ExportFailed.
bool TSaveAVIF::OKBtnClick() {
  if (!Subject) return false;
  StoreSettings();
  ExportFailed = false;
  Saved = false;
  Written.clear();
  const fs::path chosen(FileName);
  const std::string folder = chosen.has_parent_path() ? chosen.parent_path().string() : ".";
  const std::string base = (chosen.parent_path() / chosen.stem()).string();
  std::int32_t width = IntOf(SaveSizeW), height = IntOf(SaveSizeH);
  // If either edit gives less than 1, both sizes fall back to the subject's own.
  if (width < 1 || height < 1) width = Subject->Width, height = Subject->Height;

  std::vector<std::int32_t> times;
  // Export page times are set only long enough to add them up. The saved ones in times go straight
  // back.
  Subject->GetPageTimesForExport(times);
  const std::int64_t total =
      Subject->PageTimes ? std::accumulate(Subject->PageTimes->begin(), Subject->PageTimes->end(), std::int64_t{0}) : 0;
  Subject->RestorePageTimes(times);
  if (total > kMaxMovieMs) {
    ShowWarningMessage("全体の時間が10時間を超えているため保存出来ません。分割して下さい。");
    return false;
  }
  if (SaveOptions) {
    TAviCompressF compress;
    compress.Index = static_cast<int>(VideoCodec);
    // Cancelling the codec choice ends the export as failed while still closing the dialog.
    if (compress.ShowModal() != kModalOk) {
      ExportFailed = true;
      return true;
    }
    VideoCodec = compress.Index == static_cast<int>(TMovieVideoCodec::Uncompressed) ? TMovieVideoCodec::Uncompressed
                                                                                    : TMovieVideoCodec::MsVideo1;
  }
  SetProgressTitle("動画ﾌｧｲﾙ保存中 - " + Subject->Name, true);
  UpdateProgress("", -1);
  // Begin and End bracket the write. End tells whether the owned copy is to be released now.
  CopyHold.Begin();
  Saved = WriteAvi(base + ".avi", width, height);
  if (CopyHold.End()) ReleaseCopy();
  if (!Saved) ExportFailed = true;
  if (Saved && OpenAfterSave) {
    OpenExportFolder(folder, "フォルダを開いています。");
  }
  SetProgressTitle("", false);
  return true;
}

bool TSaveAVIF::WriteAvi(const std::string& path, std::int32_t width, std::int32_t height) {
  if (!Subject) return false;
  // The base is taken again from path, so numbered files sit beside it.
  const std::string base = (fs::path(path).parent_path() / fs::path(path).stem()).string();
  // Checks the first target before anything on the subject is changed.
  if (!Writable(path)) {
    ShowErrorMessage("ﾌｧｲﾙ " + path + " の書込みオープンに失敗しました。\r" + kNotWritable);
    return false;
  }
  const auto refuse = [&path] {
    ShowErrorMessage(std::string(kSaveError) + path);
    return false;
  };
  // The writer's frame buffers and the picture are sized from these.
  if (!IsSanePictureSize(width, height)) return refuse();
  const int fps = std::clamp(Fps, 1, kMaxFramesPerSecond);
  // Seconds become milliseconds in 64 bits, so large typed values cannot overflow.
  const std::int64_t minimum = std::int64_t{IntOf(MinTime)} * 1000, maximum = std::int64_t{IntOf(MaxTime)} * 1000;

  // Kept because ReleaseCopy can clear Subject. It is restored before returning.
  TObj* const entrySubject = Subject;
  TAviRestore restore{entrySubject, {}, {}};
  entrySubject->GetPageTimesForExport(restore.PageTimes);
  const std::vector<std::int32_t> pageTimes = *entrySubject->PageTimes;
  const std::vector<TAviSegment> plan = PlanAviSegments(pageTimes, fps, UseMinMaxTime, minimum, maximum);
  const std::int64_t total = std::accumulate(pageTimes.begin(), pageTimes.end(), std::int64_t{0});
  // For example, 12,500 ms at 10 fps gives 125 frames.
  const std::int64_t totalFrames = total * fps / 1000;
  // A movie shorter than one frame would show nothing.
  if (std::none_of(plan.begin(), plan.end(), [](const TAviSegment& file) { return file.Frames > 0; })) return refuse();
  const std::uint32_t background = ContainerFormat::BoardColour(entrySubject->GetPFile());
  const bool sound = ContainsSound(*entrySubject);

  // The board on screen and the running root are not played directly. Frames come from an offline
  // copy made here.
  const bool shown = entrySubject == BoardHost().ShownBoard() || entrySubject == RunControl().GetRunRoot();
  if (shown) {
    ReleaseCopy();
    OwnedCopy = MakeOfflineCopy(entrySubject);
    if (!OwnedCopy) return refuse();
  }
  TObj& subject = OwnedCopy ? *OwnedCopy : *entrySubject;
  // Parts hidden here are listed in restore.Hidden so that TAviRestore shows them again.
  if (HideMedia) TSaveImageF::HideMediaParts(&subject, restore.Hidden);

  bool good = true;
  {
    TAviStreamDesc desc;
    desc.Rate = fps;
    desc.Width = width;
    desc.Height = height;
    desc.AudioPresent = sound;
    // For example, 125 frames at 10 fps give 551,250 samples at 44,100 Hz.
    const auto totalSamples = static_cast<std::int64_t>(static_cast<double>(totalFrames) * 44100.0 / fps);
    TMovieFrames frames(subject, width, height, background, total, totalFrames, totalSamples, sound);
    if (!frames.Ready()) return refuse();
    desc.Source = &frames;
    const TAviStream video(TAviStreamKind::Video, desc), audio(TAviStreamKind::Audio, desc);
    for (std::size_t k = 0; k < plan.size() && good; ++k) {
      // Each planned file gets its own frame and sample counts, and BeginFile and EndFile bracket
      // its frames.
      desc.FrameCount = plan[k].Frames;
      desc.SampleCount = plan[k].Samples;
      frames.BeginFile(plan[k]);
      const std::string target = NumberedPath(base, k);
      // The movie is written beside the target and moved into place only after a complete save. A
      // failed or cancelled file is discarded rather than moved.
      TFileBeside file = CreateFileBeside(target);
      if (file.Handle < 0) {
        ShowErrorMessage("ﾌｧｲﾙ " + target + " の書込みオープンに失敗しました。\r" + kNotWritable);
        good = false;
        break;
      }
      std::string error;
      const TAviResult result = SaveAviFile(
          file.Handle, video, sound ? &audio : nullptr, VideoCodec,
          [&] {
            // Progress is the percent of the total time played so far. The max with 1 keeps an
            // empty total from dividing by zero.
            return UpdateProgress("AVI保存 （ファイル出力中）",
                                  static_cast<int>(frames.CurrentMs() * 100 / std::max<std::int64_t>(total, 1)));
          },
          error);
      if (result != TAviResult::Ok || !MoveIntoPlace(file)) {
        DiscardFileBeside(file);
        // A cancel says nothing more; a failure says what failed.
        if (result != TAviResult::UserAbort) ShowErrorMessage(std::string(kSaveError) + target + "\r" + error);
        good = false;
        break;
      }
      // Holds only the completed files. A failure in file 2 leaves files 0 and 1 listed and on
      // disk.
      Written.push_back(target);
      frames.EndFile(plan[k]);
    }
  }
  // Runs after the frame source's scope has closed, so the copy it drew from is no longer in use.
  ReleaseCopy();
  Subject = entrySubject;
  if (!good) return false;
  // Numbered files of an earlier, longer export are no part of this movie.
  if (UseMinMaxTime) {
    std::error_code error;
    // Removes the numbers after this plan until the first one that is missing. For example, a
    // two-file plan after an earlier four-file export removes _2 and _3.
    for (std::size_t k = plan.size(); k <= kMaxNumberedFiles && fs::exists(NumberedPath(base, k), error); ++k)
      fs::remove(NumberedPath(base, k), error);
  }
  return true;
}
