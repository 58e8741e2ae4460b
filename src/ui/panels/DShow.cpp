/*
 * Imports a media file as a part. Import refuses excluded extensions, opens the file behind a
 * progress window, and either returns a still-picture part at once or runs the modal dialog. The
 * dialog's bars choose a range as percentages of Length past Start, and FpsBar scales BaseRate by
 * FpsBar/30. OkBtnClick takes frames into an image part, then the sound, either as a child of that
 * part or as a part of its own. Each loop pumps messages and calls Changed so the view redraws;
 * StopFlag ends any of them.
 */
#include "ui/panels/DShow.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "core/Clock.h"
#include "core/Img.h"
#include "core/Messages.h"
#include "media/sound/SoundObjData.h"
#include "media/sound/WaveM.h"
#include "model/Obj.h"
#include "storage/FileM.h"
#include "storage/VFile.h"

namespace {

// Compared against the lowercased extension; a match is refused before the file is opened.
const char* const kExcluded[] = {".tmr", ".ppt", ".pptx", ".pptm", ".pot", ".potx", ".potm", ".pps", ".ppsx",
                                 ".ppsm", ".cab", ".chm", ".css", ".cur", ".dat", ".dot", ".eml", ".exe",
                                 ".doc", ".dbx", ".dic", ".dll", ".hlp", ".html", ".inf", ".ini", ".lnk",
                                 ".jhd", ".jtd", ".log", ".lzh", ".mdb", ".pdf", ".scr", ".slk", ".sys",
                                 ".ttc", ".ttf", ".wab", ".xls", ".zip", ".iso"};

constexpr int kMovieLines = 480;
constexpr int kClickRuns = 3;
// Frames between two looks at the window during an import.
constexpr int kPumpEvery = 4;

std::string FileName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The extension of the last path segment, dot included and lowercased, so "/a.b/Clip.MP4" gives
// ".mp4". A name without a dot gives an empty string. Only '/' separates segments.
std::string Extension(const std::string& path) {
  const std::string name = FileName(path);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return {};
  std::string ext = name.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

std::string Fps(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%5.2f", value);
  return text;
}

// Draws the frame scaled into the part-sized picture.
void DrawScaled(const TImg& frame, TImg& target) {
  target.Fill(0);
  const double sx = static_cast<double>(frame.Width) / target.Width;
  const double sy = static_cast<double>(frame.Height) / target.Height;
  // Diagonal scale with no shear: a 640x480 frame drawn into 320x240 gives sx = sy = 2.
  const std::array<double, 6> m{sx, 0, 0, 0, sy, 0};
  // A destination pixel's top-left corner maps to the source point it shows.
  frame.DrawTransformedTo(target, target.Bounds, m, 255, frame.Bounds.left - target.Bounds.left * sx,
                          frame.Bounds.top - target.Bounds.top * sy);
}

}  // namespace

TDShowF::TDShowF() = default;
TDShowF::~TDShowF() = default;

// 125.5 seconds gives 2 minutes and "02:05.50"; a non-finite value shows as zero.
std::string TDShowF::FormatTime(double seconds) {
  if (!std::isfinite(seconds)) seconds = 0;
  const int minutes = static_cast<int>(std::trunc(seconds / 60));
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%05.2f", minutes, seconds - minutes * 60.0);
  return text;
}

bool TDShowF::IsExcluded(const std::string& path) {
  const std::string ext = Extension(path);
  return std::any_of(std::begin(kExcluded), std::end(kExcluded), [&](const char* e) { return ext == e; });
}

TObj* TDShowF::Import(const std::string& path, TObj* parent, bool soundOnly) {
  StopFlag = ClosedWithoutImport = false;
  Result = nullptr;
  Parent = parent;
  Path = path;
  PartName = FileName(path);
  // The extension is cut from the part name unless the dot comes first, so ".wav" stays whole.
  if (const std::size_t dot = PartName.rfind('.'); dot != std::string::npos && dot > 0) PartName.resize(dot);
  if (IsExcluded(path)) return nullptr;
  SetProgressTitle("ﾌｧｲﾙ読み込み - " + FileName(path), true);
  UpdateProgress("", -1);
  // A true return is taken as Cancel: both flags are set and the file is never opened.
  if (UpdateProgress("", 50)) {
    StopFlag = ClosedWithoutImport = true;
    SetProgressTitle("", false);
    return nullptr;
  }
  const bool opened = media_.Open(path);
  SetProgressTitle("", false);
  if (!opened) return nullptr;
  const TMediaInfo& info = media_.Info();
  VideoFound = info.Video && !soundOnly;
  SoundFound = info.Sound;
  Start = info.Start;
  Stop = info.Stop;
  Length = info.Length();
  BaseRate = 30.0;
  // A still picture skips the dialog and returns a one-page part of the picture's size.
  if (VideoFound && info.StillPicture) {
    // A picture: one page of its full size, without the dialog.
    TObj* part = new TObj(parent, PartName, kKindImage, -1);
    part->SetSize(info.Width, info.Height, nullptr);
    TImg frame(info.Width, info.Height);
    media_.Rewind(Start);
    if (media_.FrameAt(Start, frame) && part->TypeData) part->TypeData->SetFrameImage(0, &frame, nullptr);
    return part;
  }
  if (!VideoFound && !SoundFound) return nullptr;
  if (VideoFound) {
    Picture = std::make_unique<TImg>(info.Width, info.Height);
    media_.Rewind(Start);
    // If the first frame fails, there is no Picture, so the view shows none and a test play draws
    // no frames.
    if (!media_.FrameAt(Start, *Picture)) Picture.reset();
  }
  FormShow();
  ShowModal();
  return Result;
}

void TDShowF::FormShow() {
  CloseRequested = false;
  StartEdit = FormatTime(Start);
  StopEdit = FormatTime(Stop);
  FpsEnabled = VideoFound;
  if (VideoFound) {
    FpsEdit = Fps(BaseRate);
    // At a base rate of 30 this starts FpsBar at 5, i.e. 5 frames a second; the result is clamped
    // to 1..30.
    FpsBar = static_cast<int>(std::trunc(150 / BaseRate));
    if (Length * BaseRate > 3000) FpsBar = static_cast<int>(std::trunc(90000 / (Length * BaseRate)));
    FpsBar = std::clamp(FpsBar, 1, 30);
    FpsScrollBarChange();
  }
}

// The bar at 30 shows the base rate itself.
void TDShowF::FpsScrollBarChange() { FpsEdit = Fps(FpsBar * BaseRate / 30); }

// Pushes stop up to start, so the range never inverts. Times are bar percent of Length past Start:
// bar 50 of a 10 s file starting at 0 shows "00:05.00".
void TDShowF::StartScrollBarChange() {
  if (StopBar < StartBar) StopBar = StartBar;
  StartEdit = FormatTime(StartBar * Length * 0.01 + Start);
  StopEdit = FormatTime(StopBar * Length * 0.01 + Start);
}

void TDShowF::StopScrollBarChange() {
  if (StartBar > StopBar) StartBar = StopBar;
  StartEdit = FormatTime(StartBar * Length * 0.01 + Start);
  StopEdit = FormatTime(StopBar * Length * 0.01 + Start);
}

void TDShowF::PlaySoundCBoxClick() {
  // The sound of a test play follows the box at once.
  if (TestPlaying && !PlaySound && WaveM) WaveM->StopPreview();
}

void TDShowF::CancelBtnClick() {
  ClosedWithoutImport = true;
  StopFlag = true;
  Close();
}

// A second click only sets StopFlag, and the loop started by the first click sees it after pumping
// messages. The sound is decoded into a scratch file and previewed, and frames follow wall-clock
// time from Start to Stop, with a 10 ms sleep per turn; the bars' range is not used here.
void TDShowF::TestPlayBtnClick() {
  if (TestPlaying) {
    StopFlag = true;
    return;
  }
  TestPlaying = true;
  OkEnabled = CancelEnabled = false;
  TestPlayCaption = "ﾃｽﾄ再生停止";
  ActionLabel = "ﾃｽﾄ再生中";
  // The sound through the preview output, decoded first (faster than real
  // time).
  std::unique_ptr<TVFile> sound;
  if (SoundFound && PlaySound && WaveM && FileM) {
    sound = std::make_unique<TVFile>(FileM->ScratchFile(), "*TempData");
    sound->Clear();
    media_.ReadSound(Start, Stop, *sound, nullptr);
    WaveM->PlayPreview(media_.Info().Audio, *sound, 0, sound->Size(), false);
  }
  media_.Rewind(Start);
  const int began = MillisecondsOfDay();
  bool stoppedByUser = false;
  for (;;) {
    ProcessMessagesGuarded();
    if (StopFlag) {
      stoppedByUser = true;
      break;
    }
    const double t = Start + MillisecondsSince(began) / 1000.0;
    if (t >= Stop) break;
    if (Picture) media_.FrameAt(t, *Picture);
    TimeLabel = FormatTime(t);
    if (Changed) Changed();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Only a run that reached Stop resets the time label; a stopped run keeps its last time.
  if (!stoppedByUser) TimeLabel = "00:00.00";
  StopFlag = false;
  if (WaveM) WaveM->StopPreview();
  if (sound) sound->Clear();
  OkEnabled = CancelEnabled = true;
  TestPlayCaption = "ﾃｽﾄ再生開始";
  ActionLabel.clear();
  TestPlaying = false;
  if (Changed) Changed();
}

void TDShowF::OkBtnClick() {
  if (Importing) {
    StopFlag = true;
    return;
  }
  Importing = true;
  // FpsBar 5 at base 30 gives 5 frames a second, 0.2 s apart; a rate of zero falls back to 1 s.
  const double rate = FpsBar * BaseRate / 30;
  const double interval = rate > 0 ? 1 / rate : 1;
  TestPlayEnabled = CancelEnabled = false;
  OkCaption = "読込終了";
  const double s = StartBar * Length * 0.01 + Start;
  double e = StopBar * Length * 0.01 + Start;
  // An empty or inverted range still takes one frame, but no sound.
  if (e <= s) {
    e = s;
    SoundFound = false;
  }
  if (VideoFound) ImportFrames(s, e, interval);
  // Sound follows only when frames produced a part or there is no video, and not after a stop.
  if (Result || !VideoFound) {
    if (SoundFound && !StopFlag) ImportSound(s, e);
  }
  ActionLabel.clear();
  ProcessMessagesGuarded();
  Importing = false;
  Close();
}

void TDShowF::ImportFrames(double s, double e, double interval) {
  ActionLabel = "画像読込中";
  if (Changed) Changed();
  ProcessMessagesGuarded();
  const TMediaInfo& info = media_.Info();
  int w = info.Width, h = info.Height;
  // 1280x720 becomes 853x480 through integer division.
  if (!KeepMovieSize && h > kMovieLines) {
    w = static_cast<int>(std::int64_t{w} * kMovieLines / h);
    h = kMovieLines;
  }
  w = std::max(w, 1);
  TObj* part = new TObj(Parent, PartName, kKindImage, -1);
  TObjRef alive = part;
  part->SetSize(w, h, nullptr);
  TImg grabbed(info.Width, info.Height);
  TImg sized(CentredBox(w, h));
  std::vector<int> times;
  int frames = 0;
  // With sound, page 0 holds a copy of the first frame, timed 0, and frames start on page 1, where
  // the sound child goes.
  const bool cover = SoundFound;
  media_.Rewind(s);
  double t = s;
  // alive watches the part, so the loop ends if the part is deleted while messages are pumped.
  for (int k = 0; !StopFlag && alive; ++k) {
    t = s + k * interval;
    // The first frame is tried even when t >= e, so an import yields a frame unless decoding
    // fails.
    if (frames > 0 && t >= e) break;
    if (!media_.FrameAt(t, grabbed)) break;
    DrawScaled(grabbed, sized);
    if (cover && frames == 0) {
      part->TypeData->SetFrameImage(0, &sized, nullptr);
      times.push_back(0);
    }
    const int page = (cover ? 1 : 0) + frames;
    if (page > 0) part->InsertPage(page, "", -1);
    times.push_back(static_cast<int>(std::trunc((t - s) * 1000)));
    if (part->TypeData) part->TypeData->SetFrameImage(page, &sized, nullptr);
    ++frames;
    TimeLabel = FormatTime(t);
    if (frames % kPumpEvery == 0) {
      if (Changed) Changed();
      ProcessMessagesGuarded();
    }
  }
  if (!alive) return;
  // A closing time after the last frame, so times has one more entry than there are pages. Three
  // frames 0.2 s apart give [0,200,400,600] and 200 ms pages; with a cover, [0,0,200,400,600]
  // makes page 0 last 0 ms.
  times.push_back(static_cast<int>(std::trunc((s + frames * interval - s) * 1000)));
  TimeLabel = "00:00.00";
  // Nothing decoded: the empty part is deleted and Result stays null.
  if (frames == 0) {
    // No frame: no part either.
    delete part;
    ShowErrorMessage("読込に失敗しました。");
    return;
  }
  part->DispAnim = 0;
  part->StepAnim = 0;
  if (part->PageCount() >= 2) {
    part->AutoZeroPage = 1;
    part->AnimMode = 3;
  }
  part->AnimCount = 1;
  for (int k = 0; k < part->PageCount() && k + 1 < static_cast<int>(times.size()); ++k)
    part->SetPageTime(k, std::max(0, times[static_cast<std::size_t>(k) + 1] - (k == 0 ? 0 : times[static_cast<std::size_t>(k)])));
  Result = part;
}

void TDShowF::ImportSound(double s, double e) {
  ActionLabel = "サウンド読込中";
  if (Changed) Changed();
  ProcessMessagesGuarded();
  TObj* sound = nullptr;
  // A movie part is turned to page 1 while the sound child is made local there, then returned to
  // page 0. Otherwise a sound part of its own, run by a click, becomes Result.
  if (Result) {
    Result->SetPagePosition(1.0);
    sound = new TObj(Result, "Sound", kKindSound, -1);
    sound->Local = 1;
    sound->SetPagePosition(1.0);
    Result->SetPagePosition(0);
  } else {
    sound = new TObj(Parent, PartName, kKindSound, -1);
    sound->SetText("ｸﾘｯｸでｻｳﾝﾄﾞを再生します。");
    sound->Local = 0;
    sound->SetPagePosition(0);
    // Keeps the upper four bits of MouseModes and puts kClickRuns in the lower four.
    sound->MouseModes = static_cast<std::uint8_t>((sound->MouseModes & 0xF0) | kClickRuns);
    Result = sound;
  }
  auto* data = sound->GetTypeData<TSoundObjData>();
  // Without a stream or a file manager, the part is still returned, but holds no sound data.
  if (!data || !data->Stream() || !FileM) return;
  TVFile capture(FileM->ScratchFile(), "*Sound");
  capture.Clear();
  // The callback shows the time and returns StopFlag, so a stop ends the reading; what was read so
  // far is still stored.
  media_.ReadSound(s, e, capture, [this](double t) {
    TimeLabel = FormatTime(t);
    return StopFlag;
  });
  TWaveM::StorePcm(media_.Info().Audio, capture, *data->Stream());
  capture.Clear();
}
