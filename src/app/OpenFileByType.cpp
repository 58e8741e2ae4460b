// One file path becomes something on the board: a board, pages of pictures,
// a part of the file's kind, or a launcher that opens the file.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/BoardEnding.h"
#include "app/FileDrops.h"
#include "app/InsertOffer.h"
#include "app/MainForRun.h"
#include "app/OpenByKind.h"
#include "app/PartPlacement.h"
#include "app/OpenFileKinds.h"
#include "app/Placement.h"
#include "board/TmExeDM.h"
#include "core/Img.h"
#include "core/Messages.h"
#include "documents/SaveNames.h"
#include "model/Obj.h"
#include "parts/ExeObjData.h"
#include "script/Prog.h"
#include "script/RunSelection.h"
#include "storage/UnusableFile.h"
#include "ui/panels/MediaParts.h"

namespace {

// Kind keys that are no extension: the pending object, and a board found in
// a picture or program file (upper case never equals a real extension).
constexpr char kPendingKey[] = "Loaded";
constexpr char kBoardInFileKey[] = ".JPG";
// Mouse modes and drag modes set here.
constexpr int kClickRuns = 3;
constexpr int kDragMove = 4;
constexpr int kDragBackground = 6;
constexpr char kFullPageMessage[] = "すでにページ数が1000を超えているため追加出来ません。";

bool IsOneOf(const std::string& key, std::initializer_list<const char*> list) {
  return std::any_of(list.begin(), list.end(), [&](const char* k) { return key == k; });
}

int DragMode(const TObj* part) { return part->MouseFlags & 0x0F; }

std::string PlayMemo(const std::string& name, const char* what) {
  return "ｸﾘｯｸで\"" + name + "\"" + what;
}

// What the media import made: shown, at its first page, no larger than the
// board, a movie's pages stepping once.
void FitImported(TObj* part, const TObj* board) {
  part->Hidden = false;
  part->PagePos = 0;
  if (board && part->Width > 0 && board->Width < part->GetLocalScaleX() * part->Width)
    part->SetScaleX(static_cast<double>(board->Width) / part->Width);
  if (board && part->Height > 0 && board->Height < part->GetLocalScaleY() * part->Height)
    part->SetScaleY(static_cast<double>(board->Height) / part->Height);
  if ((part->Kind == kKindImage || part->Kind == kKindImageCompressed) && part->PageCount() > 1) {
    part->BuildPageControls(true, false, nullptr);
    part->AnimCount = 1;
  }
}

// The sound or MIDI part of a ".wav" or ".mid" file: a click plays it.
void MakePlayable(TObj* part, const std::string& name) {
  part->Memo = PlayMemo(name, part->Kind == kKindMidi ? "MIDIを再生します。" : "ｻｳﾝﾄﾞを再生します。");
  part->PagePos = 0;
  part->SetMouseMode(kClickRuns, nullptr);
}

// The object a file's kind makes; media is set when the media import made
// it, tried when the media import ran.
struct TMade {
  std::unique_ptr<TObj> Object;
  bool Failed = false;
  bool Media = false;
  bool MediaTried = false;
};

void ImportMedia(const std::string& path, const std::string& key, const std::string& name, const TObj* board,
                 TMade& made) {
  SetProgressTitle("", false);
  made.MediaTried = true;
  bool imported = false;
  made.Object.reset(MakeMediaPart(path, &imported));
  if (!made.Object) return;
  if (imported) {
    made.Media = true;
    FitImported(made.Object.get(), board);
  } else if ((key == ".wav" && made.Object->Kind == kKindSound) || (key == ".mid" && made.Object->Kind == kKindMidi)) {
    MakePlayable(made.Object.get(), name);
  }
}

}  // namespace

TOpenByKind::TOpenByKind(TMainForRunF& main) : TMainFeature(main) {}

TOpenByKind::~TOpenByKind() = default;

void TOpenByKind::SetPendingObject(std::unique_ptr<TObj> part) { Pending = std::move(part); }

void TOpenByKind::DropPendingObject() { Pending.reset(); }

int TOpenByKind::OpenFileByType(const std::string& path, TObj* target, int placement, TIntPoint at, bool loadOnly,
                                int serial) {
  SetBusyCursor(nullptr, true);
  const std::string name = PartNameOf(path);
  std::string key = LowerExtensionOf(path);
  TMade made;
  if (!loadOnly && Pending) {
    key = kPendingKey;
    made.Object = std::move(Pending);
  }
  // A pipe or a device dropped or chosen under a file's name holds nothing
  // to add, and every reader below would wait on it for a writer.
  if (!made.Object && NamesNoDataFile(path)) {
    ShowErrorMessage(CannotOpenFileMessage(path, TUnusableFile::NotAFile));
    made.Failed = true;
  }
  if (!made.Failed && IsOneOf(key, {".jpg", ".jpeg", ".exe"})) {
    made.Object = OpenBoardChecked(path, true, made.Failed);
    if (made.Object) key = kBoardInFileKey;
  }
  if (!made.Failed && !made.Object) {
    if (IsPageImageKey(key)) {
      std::vector<std::string> list;
      if (serial == 1)
        CollectSerialImages(path, list);
      else
        list = {path};
      made.Object = MakeImagePages(list, name, key, made.Failed);
    } else if (key == ".ico") {
      made.Object = MakeIconPart(path, name, made.Failed);
    } else if (key == ".csv") {
      made.Object = MakeTablePart(path, name);
    } else if (IsOneOf(key, {".wmf", ".emf"})) {
      made.Object = MakeMetafilePart(path, name);
    } else if (key == ".gif") {
      made.Object = MakeGifPart(path, name);
    } else if (IsOneOf(key, {".wav", ".mid"})) {
      ImportMedia(path, key, name, Main.ShownBoard(), made);
    } else if (IsOneOf(key, {".txt", ".rtf"})) {
      made.Object = MakeTextFilePart(path, name, Main.Engine() ? Main.Engine()->GetTextTemplatePart(Main.ShownBoard()) : nullptr);
    } else if (IsOneOf(key, {".exe", ".lnk", ".desktop", ".url", ".html", ".htm"})) {
      made.Object = MakeLauncherPart(path, name, "");
    } else if (IsOneOf(key, {".bhn", ".tmr"})) {
      made.Object = OpenBoardChecked(path, false, made.Failed);
      if (!made.Object) key.clear();
    } else if (key != kPendingKey && !key.empty()) {
      ImportMedia(path, key, name, Main.ShownBoard(), made);
    }
  }
  // A kind whose reader refused the file: the media import, then a launcher.
  if (!made.Failed && !key.empty() && key != kPendingKey && !made.Object && !made.MediaTried)
    ImportMedia(path, key, name, Main.ShownBoard(), made);
  if (!made.Failed && !made.Object && !path.empty()) made.Object = MakeLauncherPart(path, name, "");

  if (loadOnly) {
    Pending = made.Failed ? nullptr : std::move(made.Object);
    SetProgressTitle("", false);
    SetBusyCursor(nullptr, false);
    return made.Media ? 2 : 1;
  }

  TObjRef placed;
  TObjRef targetRef = target;
  if (!made.Failed && made.Object && target) {
    TObj* object = made.Object.get();
    switch (placement) {
      case 0:
        if (DragMode(object) == 0) object->SetMouseDragMode(kDragMove, nullptr);
        break;
      case 1: object->SetMouseDragMode(DragMode(target), nullptr); break;
      case 3:
        if (target->PageCount() > kMaxPageCount) {
          ShowInfoMessage(kFullPageMessage);
          made.Failed = true;
        }
        break;
      default: break;
    }
  }
  if (!made.Failed && made.Object) {
    if (placement == PlacementNumber(TPlacement::ReplaceBoard)) {
      Main.Ending().ReplaceBoard(std::move(made.Object), true);
    } else if (target) {
      placed = Main.Placement().InsertObjects(made.Object.get(), target, placement, at);
      if (placed && placement == PlacementNumber(TPlacement::AddShortcut))
        placed = MakeShortcutLauncher(placed.Get(), path, Main.Drops().DropTitle(), Main.Offer().Flags);
    }
  }
  made.Object.reset();
  SetProgressTitle("", false);
  SetBusyCursor(nullptr, false);
  if (Main.EditorMode() && !made.Failed) {
    if (TTmExeDM* engine = Main.Engine()) engine->SettingsChanged();
    if (placed) {
      if (DragMode(placed.Get()) < kDragBackground) SelectPart(placed.Get());
    } else {
      SelectPart(targetRef && targetRef.Get() != Main.ShownBoard() ? targetRef.Get() : nullptr);
    }
  }
  return 0;
}
