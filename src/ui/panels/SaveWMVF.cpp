/*
 * Writes the subject as a WMV movie with one of three quality profiles. The constructor asks the
 * movie writer whether the ASF/WMV2/WMA2 format works and records an error text if not. FormShow
 * lists the profiles that suit the subject's width and selects the one with the highest total bit
 * rate, and ProfNameListBoxClick builds its description. OkBtnClick checks the play time and that
 * the target can be written, then WriteMovie draws frames and mixed sound through TMovieFrames
 * into a TMovieWriter. The output goes to a file beside the target and is moved into place only
 * when complete.
 */
#include "ui/panels/SaveWMVF.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <system_error>

#include "core/DecodedImage.h"
#include "core/Img.h"
#include "core/Messages.h"
#include "media/export/AviPlan.h"
#include "media/export/MovieWriter.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "platform/SafeFile.h"
#include "script/RunControl.h"
#include "storage/ContainerFormat.h"
#include "storage/PFile.h"
#include "ui/panels/ExportFolder.h"
#include "ui/panels/MovieFrames.h"
#include "ui/panels/SaveImageF.h"

namespace fs = std::filesystem;

namespace {

const char kNoWmv[] = "Media Format が正しく動作していません。\r\r現在の環境では、WMV動画ファイルの保存は出来ません。";

TMovieFormat WmvFormat(std::int32_t width, std::int32_t height, const TWmvProfile& profile) {
  TMovieFormat format;
  format.Container = TMovieContainer::Asf;
  format.Video = TMovieVideoCodec::Wmv2;
  format.Audio = TMovieAudioCodec::Wma2;
  format.Width = width;
  format.Height = height;
  // The rate is 10,000,000 over the frame duration, at least 1: 333333 gives 30 and 666666 gives
  // 15.
  format.FramesPerSecond = static_cast<std::int32_t>(std::max<std::int64_t>(10'000'000 / profile.FrameDuration, 1));
  format.VideoBitRate = profile.VideoBitRate;
  format.AudioBitRate = profile.AudioBitRate;
  return format;
}

// The arithmetic is done in 64 bits so a value near INT32_MAX cannot overflow; 641 becomes 644,
// and 640 stays 640.
std::int32_t RoundUp4(std::int32_t value) { return static_cast<std::int32_t>((std::int64_t{value} + 3) / 4 * 4); }

// "%g" of the C runtime: the general decimal form.
std::string General(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// What the export changes outside itself, put back on every way out.
struct TWmvRestore {
  std::vector<TObj*> Hidden;
  TObj* Copy = nullptr;
  // Destroyed in reverse order of declaration, after the writer and the file declared later in
  // WriteMovie. Deleting a null Copy does nothing.
  ~TWmvRestore() {
    for (TObj* part : Hidden) part->Hidden = false;
    delete Copy;
  }
};

}  // namespace

TSaveWMVF::TSaveWMVF() {
  // A 16x16 format with the first profile's rates is used to probe the writer.
  if (!TMovieWriter::Available(WmvFormat(16, 16, Profiles().front()))) {
    ErrorText = kNoWmv;
    ShowErrorMessage(ErrorText);
  }
}

const std::vector<TWmvProfile>& TSaveWMVF::Profiles() {
  // Built once on first use; Listed and Selected hold indexes into this list.
  static const std::vector<TWmvProfile> profiles{
      {"WMV 高画質 (1280x960, 30fps)", "大きな画面で見るための高画質の動画です。", 1280, 960, 333333, 2'000'000, 128'000},
      {"WMV 標準 (640x480, 30fps)", "パソコンで見るための標準の動画です。", 640, 480, 333333, 1'000'000, 128'000},
      {"WMV 小さいサイズ (320x240, 15fps)", "メールなどで送るための小さな動画です。", 320, 240, 666666, 300'000, 64'000},
  };
  return profiles;
}

void TSaveWMVF::FormShow() {
  // Visible is set first, so OkBtnClick does not call FormShow again. With an error or no subject,
  // the list is left as it was.
  Visible = true;
  if (!ErrorText.empty() || !Subject) return;
  FillProfileList();
  ProfNameListBoxClick();
  Caption = "動画ﾌｧｲﾙ保存 - " + Subject->Name;
}

void TSaveWMVF::FillProfileList() {
  Listed.clear();
  Selected = -1;
  if (!Subject) return;
  std::int32_t best = 0;
  for (int i = 0; i < static_cast<int>(Profiles().size()); ++i) {
    const TWmvProfile& p = Profiles()[static_cast<std::size_t>(i)];
    // A profile is skipped only when it is narrower than the subject and also narrower than 640,
    // so a 400-wide subject drops the 320x240 profile. Ties in bit rate keep the earlier profile.
    if (p.Width < Subject->Width && p.Width < 640) continue;
    if (p.Height < Subject->Height && p.Height < 240) continue;
    Listed.push_back(i);
    if (p.TotalBitRate() > best) {
      best = p.TotalBitRate();
      Selected = static_cast<int>(Listed.size()) - 1;
    }
  }
}

void TSaveWMVF::ProfNameListBoxClick() {
  DescriptionText.clear();
  if (Selected < 0 || Selected >= static_cast<int>(Listed.size()) || !Subject) return;
  const TWmvProfile& p = Profiles()[static_cast<std::size_t>(Listed[static_cast<std::size_t>(Selected)])];
  // With ChangeSize set, the description shows the subject's size rounded up to a multiple of 4.
  const std::int32_t w = ChangeSize ? RoundUp4(Subject->Width) : p.Width;
  const std::int32_t h = ChangeSize ? RoundUp4(Subject->Height) : p.Height;
  std::string line = "( " + std::to_string(w) + "x" + std::to_string(h);
  // The rate is rounded to tenths: 1e8 / 333333 + 0.5 truncates to 300, times 0.1 gives 30,
  // printed "30".
  if (p.FrameDuration != 0) line += " " + General(std::trunc(1e8 / p.FrameDuration + 0.5) * 0.1) + "fps";
  line += "," + General(std::trunc(p.TotalBitRate() * 10 * 0.001 + 0.5) * 0.1) + "Kbps ";
  // Integer steps truncate to tenths of Kbps: 64000 gives 640 and then 64.
  if (p.VideoBitRate != 0) line += ",Video=" + General((p.VideoBitRate * 10 / 1000) * 0.1) + "Kbps";
  if (p.AudioBitRate != 0) line += ",Audio=" + General((p.AudioBitRate * 10 / 1000) * 0.1) + "Kbps";
  DescriptionText = line + " )\n" + p.Description;
}

void TSaveWMVF::OutputSize(std::int32_t& width, std::int32_t& height) const {
  const TWmvProfile* p = Selected >= 0 && Selected < static_cast<int>(Listed.size())
                             ? &Profiles()[static_cast<std::size_t>(Listed[static_cast<std::size_t>(Selected)])]
                             : nullptr;
  // Precedence: a typed width with a height, both rounded up to a multiple of 4 and positive; then
  // the subject's rounded size under ChangeSize; then the profile. Otherwise the caller's values
  // stay. Example: 301x201 typed gives 304x204.
  if (WantedWidth >= 1 && RoundUp4(WantedWidth) > 0 && RoundUp4(WantedHeight) > 0) {
    width = RoundUp4(WantedWidth), height = RoundUp4(WantedHeight);
  } else if (ChangeSize && Subject) {
    width = RoundUp4(Subject->Width), height = RoundUp4(Subject->Height);
  } else if (p) {
    width = p->Width, height = p->Height;
  }
}

void TSaveWMVF::OkBtnClick() {
  if (!Subject) return;
  // Calling FormShow fills the list and the selection when OK arrives without the form having been
  // shown.
  if (!Visible) FormShow();
  if (Selected < 0) {
    ErrorText = "保存形式が不明です。";
    ShowErrorMessage(ErrorText);
    return;
  }
  std::vector<std::int32_t> times;
  Subject->GetPageTimesForExport(times);
  // PageTimes is summed inside the same GetPageTimesForExport / RestorePageTimes bracket that
  // WriteMovie uses.
  const std::int64_t total = std::accumulate(Subject->PageTimes->begin(), Subject->PageTimes->end(), std::int64_t{0});
  Subject->RestorePageTimes(times);
  if (total > kMaxMovieMs) {
    ShowWarningMessage("Total time is too long. (over 10 hours)");
    return;
  }
  // An empty name becomes "Video", and any extension is replaced by ".wmv".
  const std::string name = FileName.empty() ? std::string("Video") : FileName;
  const std::string path = fs::path(name).replace_extension(".wmv").string();
  const std::string folder = fs::path(path).has_parent_path() ? fs::path(path).parent_path().string() : ".";
  std::error_code error;
  // Asking whether the old file may be written leaves it as it is: the new
  // one replaces it only when complete.
  if (fs::exists(path, error) && ::access(path.c_str(), W_OK) != 0) {
    ShowErrorMessage("ファイルの書き込みに失敗しました。\r別のアプリで開いていないか確認下さい。 \r" + path);
    return;
  }
  SetProgressTitle("動画ファイル保存 - " + Subject->Name, true);
  UpdateProgress("", -1);
  Cancelled = false;
  ErrorFlag = false;
  const bool written = WriteMovie(path);
  // A failed write or a raised ErrorFlag counts as cancelled, so the folder is not opened and
  // ErrorText says the save stopped.
  if (!written || ErrorFlag) Cancelled = true;
  if (Cancelled) ErrorText = "保存を中断しました。";
  if (OpenFolder && !Cancelled) {
    if (OpenExportFolder(folder, "フォルダを開いています ")) Cancelled = true;
  }
  SetProgressTitle("", false);
  Visible = false;
}

bool TSaveWMVF::WriteMovie(const std::string& path) {
  if (!Subject || Selected < 0) return false;
  const TWmvProfile& profile = Profiles()[static_cast<std::size_t>(Listed[static_cast<std::size_t>(Selected)])];
  std::int32_t w = profile.Width, h = profile.Height;
  OutputSize(w, h);
  const std::int64_t d = profile.FrameDuration;
  std::vector<std::int32_t> times;
  Subject->GetPageTimesForExport(times);
  const std::int64_t total = std::accumulate(Subject->PageTimes->begin(), Subject->PageTimes->end(), std::int64_t{0});
  Subject->RestorePageTimes(times);
  // Example: 10000 in total with d 333333 gives 300.0003, truncated to 300 frames.
  const auto frames = static_cast<std::int64_t>(static_cast<double>(total) * 1e7 * 0.001 / static_cast<double>(d));
  const std::uint32_t background = ContainerFormat::BoardColour(Subject->GetPFile());
  const auto refuse = [this, &path] {
    ErrorFlag = true;
    ShowErrorMessage("ﾌｧｲﾙ保存ｴﾗｰが発生しました。 " + path);
    return false;
  };
  // A movie shorter than one frame would show nothing.
  if (!IsSanePictureSize(w, h) || frames < 1) return refuse();

  TWmvRestore restore;
  TObj* subject = Subject;
  // A board that is running or shown is replaced by an offline copy, so the export does not turn
  // its pages; the copy is deleted through restore.
  if (Subject == RunControl().GetRunRoot() || Subject == BoardHost().ShownBoard()) {
    restore.Copy = MakeOfflineCopy(Subject);
    if (!restore.Copy) return refuse();
    subject = restore.Copy;
  }
  TSaveImageF::HideMediaParts(subject, restore.Hidden);

  // The movie is written beside the target; on failure the partial file is discarded, and the old
  // target stays untouched.
  TFileBeside file = CreateFileBeside(path);
  if (file.Handle < 0) {
    ShowErrorMessage("ファイルの書き込みに失敗しました。\r別のアプリで開いていないか確認下さい。 \r" + path);
    return false;
  }
  TMovieWriter writer;
  bool good = writer.Open(file.Handle, WmvFormat(w, h, profile));
  std::vector<std::int16_t> sound;
  {
    TMovieFrames pictures(*subject, w, h, background, total, frames, total * 441 / 10 + 512, true);
    good = good && pictures.Ready();
    std::int64_t i = 0, t = 0;
    std::int64_t written = -1;  // the count of pictures drawn when a picture was last written
    for (; i < frames && good; ++i) {
      if (UpdateProgress("ファイル出力中", static_cast<int>(i * 95 / std::max<std::int64_t>(frames, 1)))) {
        Cancelled = true;
        break;
      }
      // The frame time is i * d * 0.0001, truncated and then rounded down to a multiple of 10:
      // with d 333333, frame 1 gives 30 and frame 3 gives 90.
      t = static_cast<std::int64_t>(static_cast<double>(i) * static_cast<double>(d) * 0.0001) / 10 * 10;
      pictures.AdvanceTo(t);
      sound.clear();
      pictures.TakeMixed(sound, false);
      const TImg& picture = pictures.Picture();
      // Most frames of a board show the picture of the frame before.
      const bool same = pictures.PicturesDrawn() == written;
      written = pictures.PicturesDrawn();
      // The count passed to WriteAudio is half the number of values taken.
      good = writer.WriteAudio(sound.data(), static_cast<std::int64_t>(sound.size() / 2)) &&
             (same ? writer.RepeatVideo(t)
                   : writer.WriteVideo(reinterpret_cast<const std::uint8_t*>(picture.Pixels), std::int64_t{w} * 4,
                                       TMoviePixels::Bgra32, t));
    }
    // The sound owed up to the last frame's time, to its last sample.
    t = static_cast<std::int64_t>(static_cast<double>(i) * static_cast<double>(d) * 0.0001) / 10 * 10;
    if (good) {
      pictures.AdvanceTo(t);
      sound.clear();
      pictures.TakeMixed(sound, true);
      good = writer.WriteAudio(sound.data(), static_cast<std::int64_t>(sound.size() / 2));
    }
  }
  // Finish and the move into place are skipped after a cancel or any earlier failure.
  good = good && !Cancelled && writer.Finish() && MoveIntoPlace(file);
  if (!good) {
    DiscardFileBeside(file);
    // A cancel discards the file without an error message.
    if (!Cancelled) {
      ErrorFlag = true;
      ShowErrorMessage("保存エラー(2," + writer.Error + ")が発生しました。");
    }
    return false;
  }
  WrittenPath = path;
  return true;
}
