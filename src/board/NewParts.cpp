// The new parts of the new and add dialog besides text: a sound part opened
// in the waveform editor, a screen capture, a table or graph, a record part.
#include "board/NewParts.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "board/CameraPartButtons.h"
#include "board/EngineHost.h"
#include "board/NewPartForms.h"
#include "core/BoardViewport.h"
#include "journal/CommToBLink.h"
#include "media/camera/CameraSettings.h"
#include "media/sound/SoundObjData.h"
#include "model/Connector.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "script/PartAnimation.h"
#include "script/PartVisibility.h"
#include "script/RunSelection.h"

namespace {

constexpr int kDragMovable = 4;
constexpr int kMouseModePlay = 3;
constexpr double kConnectorRadius = 10;
constexpr const char* kSoundMemo = "ｸﾘｯｸでｻｳﾝﾄﾞを再生します。";
constexpr const char* kRecordMemo =
    "記録部品は部品操作や描画を記録します。ｸﾘｯｸで記録待ち,開始,終了,再生,停止に切り替わります。\n\n";
constexpr const char* kDroppedRecordMemo =
    "記録部品は部品操作や描画を記録します。ｸﾘｯｸで記録待ち,開始,終了,再生,停止に切り替わります。\n\n"
    "記録部品を子部品として配置することで親部品とその子部品への操作のみが記録対象とすることが出来ます。"
    "記録後はｸﾘｯｸで再生と停止（上下反転時は一時停止あり、左右反転時は繰返し）です。"
    "記録中に入力があればｻｳﾝﾄﾞ部品も作成されます。";
// A dropped part's centre stays this many client pixels inside the window.
constexpr double kDropMargin = 24;
constexpr const char* kRecordStatement = "Out;\r\n";
constexpr const char* kRecordOutput = "Out";
// Live: the camera part shows the camera's pictures.
constexpr double kCameraLive = 0.1;

void AddConnector(TObj* part, std::int8_t kind, double x) {
  auto c = std::make_unique<TConnector>();
  c->Kind = kind;
  c->Owner = part;
  c->X = x;
  c->Y = 0;
  c->Radius = kConnectorRadius;
  part->Connectors.push_back(std::move(c));
}

// The new part is told to the change hub and readied for the run.
void Announce(TObj* part) {
  TObjRef alive = part;
  if (CommToBLinkF) CommToBLinkF->NotifyPartReplace(nullptr, part, -1, nullptr);
  if (!alive) return;
  PartVisibility().ResetPartTree(part);
  if (alive) PartAnimation().ChangePartPage(part, part->CurPage);
  if (alive) PartVisibility().ShowPart(part);
}

// A part of the kind at the middle of parent, shown, compiled, movable.
TObj* NewPartAtMiddle(TObj* parent, const char* name, std::int8_t kind) {
  TObjRef made = new TObj(parent, name, kind, parent->CurPage);
  if (!made) return nullptr;
  made->RunFlags |= kRunShown;
  made->SetX(0);
  if (made) made->SetY(0);
  return made.Get();
}

// The record part's statement, compiled, and its two connectors: an input
// at the left edge, an output bound to "Out" at the right.
bool FinishRecordPart(TObjRef& made) {
  made->Source = kRecordStatement;
  ProgramHost().CompilePart(made.Get(), true);
  if (!made) return false;
  const double half = made->Width / 2;
  AddConnector(made.Get(), kConnectorFixedInput, -half);
  AddConnector(made.Get(), kConnectorJoinFixed, half);
  made->Connectors.back()->BindVariableByName(kRecordOutput);
  if (CommToBLinkF) CommToBLinkF->NotifyPartReplace(nullptr, made.Get(), -1, nullptr);
  return static_cast<bool>(made);
}

// Keeps a centre c of a part reaching half either way inside -limit .. limit.
double KeepInside(double c, double half, double limit) {
  if (c - half < -limit) c = half - limit;
  if (c + half > limit) c = limit - half;
  return c;
}

}  // namespace

TObj* AddNewSoundPart(TObj* parent, int soundFormat) {
  TObjRef made = NewPartAtMiddle(parent, "Sound", kKindSound);
  if (!made) return nullptr;
  made->Memo = kSoundMemo;
  ProgramHost().CompilePart(made.Get(), true);
  if (made) ProgramHost().RecompileReferrers(made.Get());
  if (!made) return nullptr;
  made->SetPagePositionQuiet(0);
  made->SetMouseMode(kMouseModePlay, nullptr);
  if (made) made->SetMouseDragMode(kDragMovable, nullptr);
  if (auto* sound = made ? made->GetTypeData<TSoundObjData>() : nullptr) sound->ImportWaveFile("", soundFormat);
  if (!made) return nullptr;
  AddConnector(made.Get(), kConnectorFixedInput, 0);
  Announce(made.Get());
  if (!made) return nullptr;
  SelectPart(made.Get());
  NewPartForms().EditNewSound(made.Get());
  return made.Get();
}

TObj* AddCapturedPart(TObj* parent, bool byCutter) {
  TObjRef made = byCutter ? NewPartForms().CutScreen(parent) : NewPartForms().CaptureScreen(parent);
  if (!made) return nullptr;
  made->SetMouseDragMode(kDragMovable, nullptr);
  // A capture larger than its parent shrinks to fit it.
  if (made && parent->Width > 0 && made->Width > parent->Width) made->SetScaleX(static_cast<double>(parent->Width) / made->Width);
  if (made && parent->Height > 0 && made->Height > parent->Height) made->SetScaleY(static_cast<double>(parent->Height) / made->Height);
  if (made && made->PageCount() >= 2) made->BuildPageControls(true, false, nullptr);
  if (!made) return nullptr;
  Announce(made.Get());
  if (made) SelectPart(made.Get());
  return made.Get();
}

TObj* AddNewTablePart(TObj* parent) {
  TObjRef made = NewPartForms().MakeTable(parent);
  if (!made) return nullptr;
  if (CommToBLinkF) CommToBLinkF->NotifyPartReplace(nullptr, made.Get(), -1, nullptr);
  if (made) SelectPart(made.Get());
  return made.Get();
}

TObj* AddNewRecordPart(TObj* parent) {
  TObjRef made = NewPartAtMiddle(parent, "Rec", kKindRecord);
  if (!made) return nullptr;
  made->Memo = kRecordMemo;
  // Plays by itself when shown, as the waveform editor's "自動実行" sets it.
  made->DispAnim = 1;
  made->AutoZeroPage = 1;
  made->SetScaleY(-1.0);
  if (made) made->SetMouseDragMode(kDragMovable, nullptr);
  if (!made || !FinishRecordPart(made)) return nullptr;
  SelectPart(made.Get());
  return made.Get();
}

TObj* DropRecordPart(TObj* board, const TBoardViewport& view, double x, double y) {
  if (!board || !std::isfinite(x) || !std::isfinite(y)) return nullptr;
  const double right = std::max(kDropMargin, view.ClientW - kDropMargin);
  const double bottom = std::max(kDropMargin, view.ClientH - kDropMargin);
  x = std::clamp(std::trunc(x), kDropMargin, right);
  y = std::clamp(std::trunc(y), kDropMargin, bottom);

  TObjRef made = new TObj(board, "Rec", kKindRecord, board->CurPage);
  if (!made) return nullptr;
  made->RunFlags |= kRunShown;
  made->Memo = kDroppedRecordMemo;
  made->AutoZeroPage = 1;
  const TViewPoint at = view.ClientToBoardDown(x, y);
  const double bx = KeepInside(at.x, made->GetLocalScaleX() * made->Width / 2, board->Width / 2);
  const double by = KeepInside(at.y, made->GetLocalScaleY() * made->Height / 2, board->Height / 2);
  made->SetX(bx);
  if (made) made->SetY(-by);
  // Upside down: the state in which its clicks pause, as its memo says.
  if (made) made->SetScaleY(-1.0);
  if (made) made->SetMouseDragMode(kDragMovable, nullptr);
  if (!made || !FinishRecordPart(made)) return nullptr;
  return made.Get();
}

TObj* AddNewCameraPart(TObj* parent, const std::array<std::int32_t, 4>& defaults, int boardWidth, int boardHeight) {
  TObjRef made = NewPartAtMiddle(parent, "Camera", kKindExe);
  if (!made) return nullptr;
  made->Memo = kCameraPartHint;
  ApplyCameraChoices(*made.Get(), ChoicesFromDefaults(defaults), boardWidth, boardHeight);
  made->SetMouseDragMode(0, nullptr);
  if (!made) return nullptr;
  made->Source = kCameraPartStatement;
  ProgramHost().CompilePart(made.Get(), true);
  if (!made) return nullptr;
  made->SetPagePositionQuiet(kCameraLive);
  // After the position: the record button's statement reads it when made.
  AddCameraPartButtons(made.Get());
  if (!made) return nullptr;
  Announce(made.Get());
  if (!made) return nullptr;
  SelectPart(made.Get());
  return made.Get();
}
