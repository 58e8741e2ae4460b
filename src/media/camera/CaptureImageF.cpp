/*
 * Connects an instance's camera parts to camera server processes and draws the frames those
 * servers share. As the camera part listener, it gives each connected part a slot holding its
 * camera number, server state and shared-frame view. It then registers with the camera's server or
 * starts one, and keeps that server told the largest size any part of the camera asks for. A
 * FrameReady message opens one view per camera and marks the slots, and UpdateCameraParts later
 * copies each marked frame into its part's picture. It also owns a board camera part built from
 * the board's default words.
 */
#include "media/camera/CaptureImageF.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/BackgroundRemoval.h"
#include "core/Img.h"
#include "media/camera/CameraFrame.h"
#include "media/camera/CameraSettings.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "parts/ExeObjData.h"
#include "platform/CameraLink.h"
#include "script/RunServices.h"
#include "script/run/SimMain.h"
#include "storage/ContainerFormat.h"

TCaptureImageF* CaptureImageF = nullptr;

namespace {

// Flags in the camera word's high byte.
constexpr std::uint16_t kTransparentFlag = 0x0100;
// Together with kTransparentFlag, these are the bits ApplyCameraChoices sets. The low byte of
// Tag16 holds the camera number (CameraOf).
constexpr std::uint16_t kMirrorLeftRight = 0x1000;
constexpr std::uint16_t kMirrorTopBottom = 0x2000;
// The page background kind of a camera page.
constexpr int kCameraBackground = 3;
// Change flags that have the board drawn again.
constexpr std::uint8_t kRedraw = 0x73;
constexpr std::uint32_t kOpaque = 0xFF000000u;
// How long a leave that waits for the server may take.
constexpr int kLeaveReplyMs = 1000;

}  // namespace

TCaptureImageF::TCaptureImageF(TCameraClientHost& host) : Host(host) {
  PreviousListener = SetCameraPartListener(this);
  CaptureImageF = this;
}

TCaptureImageF::~TCaptureImageF() {
  for (const TSlot& slot : std::vector<TSlot>(Slots))
    if (slot.Part) DisconnectCamera(slot.Part.Get(), true);
  SetCameraPartListener(PreviousListener);
  BoardCamera.reset();
  if (CaptureImageF == this) CaptureImageF = nullptr;
}

int TCaptureImageF::CameraOf(const TObj* part) { return part ? part->Tag16 & 0xFF : 0; }

// Never below 1 on either side, since RequestedSizeFromText holds both to 1..65535; FitPartToFrame
// divides by these.
void TCaptureImageF::GetRequestedSize(const TObj* part, int& width, int& height) {
  RequestedSizeFromText(part->Text, part->Width, part->Height, width, height);
}

TCaptureImageF::TSlot* TCaptureImageF::SlotOf(const TObj* part) {
  for (TSlot& slot : Slots)
    if (slot.Part && slot.Part.Get() == part) return &slot;
  return nullptr;
}

// Maxima are taken per side: parts asking 800 x 600 and 640 x 720 give 800 x 720. No part of the
// camera gives 0 x 0.
void TCaptureImageF::LargestRequest(int camera, int& width, int& height) const {
  width = height = 0;
  for (const TSlot& slot : Slots) {
    if (!slot.Part || slot.Camera != camera) continue;
    int w = 0, h = 0;
    GetRequestedSize(slot.Part.Get(), w, h);
    width = std::max(width, w);
    height = std::max(height, h);
  }
}

void TCaptureImageF::Post(int camera, const TCameraClientMessage& message) {
  TCameraClientMessage shown = message;
  shown.Shown = Host.MainWindowShown();
  PostFamilyRequestTo(CameraSocketPath(camera), EncodeClientMessage(shown));
}

void TCaptureImageF::HandleCameraPartEvent(TCameraPartEvent event, TExeObjData& data) {
  TObj* part = data.Part;
  if (!part) return;
  switch (event) {
    case TCameraPartEvent::Shown: ConnectCamera(part); break;
    case TCameraPartEvent::Clicked:
      if (part->PagePos != 0) ConnectCamera(part);
      break;
    case TCameraPartEvent::SizeChanged: SendRequestedSize(part); break;
    case TCameraPartEvent::Released: DisconnectCamera(part, true); break;
  }
}

void TCaptureImageF::ConnectCamera(TObj* part) {
  if (!part || SlotOf(part)) return;
  const int camera = CameraOf(part);
  // Tested before the insert: only the first part of a camera registers or starts a server.
  const bool shared = CamerasInUse.count(camera) != 0;
  CamerasInUse.insert(camera);
  TSlot slot;
  slot.Part = part;
  slot.Camera = camera;
  // A new part of a used camera takes the first such slot's server state and view, so all parts of
  // one camera read one shared frame.
  for (const TSlot& other : Slots) {
    if (!other.Part || other.Camera != camera) continue;
    slot.ServerProcess = other.ServerProcess;
    slot.ServerKnown = other.ServerKnown;
    slot.View = other.View;
    break;
  }
  Slots.erase(std::remove_if(Slots.begin(), Slots.end(), [](const TSlot& s) { return !s.Part; }), Slots.end());
  Slots.push_back(slot);
  int width = 0, height = 0;
  LargestRequest(camera, width, height);
  TSlot& mine = Slots.back();
  if (!shared) {
    // Finding the server is reaching its socket: the registration either
    // arrives there or nobody serves this camera yet.
    TCameraClientMessage registration;
    registration.Kind = TCameraClientMessage::TKind::Register;
    registration.Shown = Host.MainWindowShown();
    mine.ServerKnown = PostFamilyRequestTo(CameraSocketPath(camera), EncodeClientMessage(registration));
  }
  if (mine.ServerKnown) {
    Post(camera, {TCameraClientMessage::TKind::Size, false, width, height});
    return;
  }
  // A shared camera waits on the first part's server. A camera already starting waits for its
  // first server message, which clears CamerasStarting.
  if (shared || CamerasStarting.count(camera)) return;
  CamerasStarting.insert(camera);
  // The switch carries this instance's id, the camera and the largest request held to 1..65535;
  // its interval field is always 10.
  mine.ServerProcess = Host.StartCameraServer(CameraStartSwitch(OwnInstanceId(), camera, std::clamp(width, 1, 65535),
                                                                std::clamp(height, 1, 65535)));
  // A failed start forgets the camera, so a later connect tries again.
  if (!mine.ServerProcess) CamerasStarting.erase(camera);
}

void TCaptureImageF::DisconnectCamera(TObj* part, bool post) {
  TSlot* slot = SlotOf(part);
  if (!slot) return;
  const int camera = slot->Camera;
  *slot = TSlot();
  Slots.erase(std::remove_if(Slots.begin(), Slots.end(), [](const TSlot& s) { return !s.Part; }), Slots.end());
  for (const TSlot& other : Slots)
    if (other.Camera == camera) return;
  CamerasInUse.erase(camera);
  CamerasStarting.erase(camera);
  TCameraClientMessage leave;
  leave.Kind = TCameraClientMessage::TKind::Unregister;
  leave.Shown = Host.MainWindowShown();
  if (post) PostFamilyRequestTo(CameraSocketPath(camera), EncodeClientMessage(leave));
  else SendFamilyRequestTo(CameraSocketPath(camera), EncodeClientMessage(leave), kLeaveReplyMs);
}

void TCaptureImageF::SendRequestedSize(TObj* part) {
  const TSlot* slot = SlotOf(part);
  if (!slot) return;
  int width = 0, height = 0;
  LargestRequest(slot->Camera, width, height);
  Post(slot->Camera, {TCameraClientMessage::TKind::Size, false, width, height});
}

std::uint32_t TCaptureImageF::HandleCameraMessage(const TFamilyRequest& request) {
  TCameraServerMessage message;
  if (!DecodeServerMessage(request, message)) return 0;
  const int camera = message.Camera;
  CamerasStarting.erase(camera);
  // A failed setup keeps the slots but drops their views and marks the server known. Later parts
  // of this camera therefore post Size instead of starting another server.
  if (message.Code == TCameraCode::SetupFailed) {
    for (TSlot& slot : Slots) {
      if (slot.Camera != camera) continue;
      slot.ServerKnown = true;
      slot.View.reset();
    }
    return 0;
  }
  // An instance without a part of this camera no longer needs it: the
  // server drops it at this frame and ends when it was the last.
  bool any = false;
  std::shared_ptr<TSharedFrame> view;
  for (TSlot& slot : Slots) {
    if (!slot.Part || slot.Camera != camera) continue;
    any = true;
    slot.NewFrame = true;
    slot.ServerKnown = true;
    // Only slots without a view open one, and they all share the same new view. A failed open
    // reports on that slot's part and stops the loop, so the remaining slots are not marked this
    // time.
    if (!slot.View) {
      if (!view) {
        view = std::make_shared<TSharedFrame>();
        if (!view->Open(SharedFrameName(camera))) {
          PrintPartMessage(slot.Part.Get(), "ｶﾒﾗとの接続に失敗しました。");
          PrintPartMessage(slot.Part.Get(), "ｶﾒﾗが接続されていないか、別ｱﾌﾟﾘｹｰｼｮﾝがｶﾒﾗを使用中の可能性があります。 ");
          view.reset();
          break;
        }
      }
      slot.View = view;
    }
  }
  if (!any) return 0;
  // Parts that connected while the server was starting posted no size, so once a view opens the
  // largest request is posted again.
  if (view) {
    int width = 0, height = 0;
    LargestRequest(camera, width, height);
    Post(camera, {TCameraClientMessage::TKind::Size, false, width, height});
  }
  FramesArrived = true;
  return static_cast<std::uint32_t>(TCameraCode::FrameReady);
}

void TCaptureImageF::UpdateCameraParts() {
  // The flag is cleared first. A marked part that is hidden or at PagePos 0 loses its mark without
  // drawing, so it shows only a later frame.
  if (!FramesArrived) return;
  FramesArrived = false;
  for (std::size_t i = 0; i < Slots.size(); ++i) {
    if (!Slots[i].Part || !Slots[i].NewFrame) continue;
    Slots[i].NewFrame = false;
    TObj* part = Slots[i].Part.Get();
    if (part->PagePos != 0 && (part->RunFlags & kRunShown)) CopyFrameToPart(part);
  }
}

bool TCaptureImageF::GetCameraFrame(const TObj* part, const std::uint8_t*& pixels, int& width, int& height) {
  const TSlot* slot = SlotOf(part);
  if (!slot || !slot->View || !slot->View->IsOpen()) return false;
  if (!CheckedFrameSize(slot->View->Bytes(), slot->View->Size(), width, height)) return false;
  pixels = slot->View->Bytes() + kSharedFrameHeader;
  return true;
}

// Keeps the requested box and shrinks one side to the frame's aspect ratio. A 640 x 480 request
// with a 1280 x 720 frame (d 2, e 1.5) gives 640 x 360; a 640 x 360 request with a 640 x 480 frame
// gives 480 x 360. The part is resized about its centre and its children shifted by half the
// change.
void TCaptureImageF::FitPartToFrame(TObj* part, int frameWidth, int frameHeight) {
  int rw = 0, rh = 0;
  GetRequestedSize(part, rw, rh);
  if (frameWidth <= 0 || frameHeight <= 0) return;
  const double d = static_cast<double>(frameWidth) / rw;
  const double e = static_cast<double>(frameHeight) / rh;
  int width = rw, height = rh;
  if (d > e) height = std::max(1, static_cast<int>(std::trunc(frameHeight / d)));
  else width = std::max(1, static_cast<int>(std::trunc(frameWidth / e)));
  if (width == part->Width && height == part->Height) return;
  const int dx = (width - part->Width) / 2;
  const int dy = (height - part->Height) / 2;
  part->ResizeBox(CentredBox(width, height), nullptr);
  for (TObj* child : part->Children) {
    TObjPageState* state = child->GetPageState(part->CurPage);
    if (!state) continue;
    // A child at a negative coordinate moves by minus half the change, any other child by plus;
    // the current page's state takes the new position.
    child->X = child->X < 0 ? child->X - dx : child->X + dx;
    child->Y = child->Y < 0 ? child->Y - dy : child->Y + dy;
    state->X = child->X;
    state->Y = child->Y;
  }
}

void TCaptureImageF::CopyFrameToPart(TObj* part) {
  if (!part || part->Kind != kKindExe) return;
  if (part == BoardCamera.get() && ShareHost().IsClient()) return;
  auto* data = dynamic_cast<TExeObjData*>(part->TypeData.get());
  if (!data) return;
  const std::uint32_t background = kOpaque | ContainerFormat::BoardColour(part->GetPFile());
  if (SimMainF && SimMainF->RunPaused) return;
  const std::uint8_t* frame = nullptr;
  int w = 0, h = 0;
  if (!GetCameraFrame(part, frame, w, h)) return;
  FitPartToFrame(part, w, h);
  if (!data->EditPicture || data->EditPicture->Width != part->Width || data->EditPicture->Height != part->Height)
    data->EditPicture = std::make_unique<TImg>(part->Width, part->Height);
  TImg& picture = *data->EditPicture;
  if (!picture.HasPixels()) return;
  if (part == BoardCamera.get()) {
    // While BoardCameraLive is false, the board camera takes one frame after its creation and then
    // keeps it.
    if (!BoardCameraLive && BoardCameraFrameShown) return;
    BoardCameraFrameShown = true;
  }
  DrawCameraFrame(picture, frame, w, h, part->Tag16 & kMirrorLeftRight, part->Tag16 & kMirrorTopBottom, background);
  if (part->Tag16 & kTransparentFlag) MakeBackgroundTransparent(picture, 1, TransparentColourOfText(part->Text));
  if (part != BoardCamera.get()) {
    part->SetChangeFlags(part->ChangeFlags | kRedraw);
    return;
  }
  // The board camera is drawn behind the shown board's camera pages.
  TObj* board = BoardHost().ShownBoard();
  if (board && board->GetPageBackgroundRaw(board->CurPage) == kCameraBackground)
    board->SetChangeFlags(board->ChangeFlags | kRedraw);
}

// Builds the board camera only once. Later calls just set it live and connect it again, which
// ConnectCamera ignores while its slot exists.
TObj* TCaptureImageF::StartBoardCamera(const std::array<std::int32_t, 4>& defaults, int boardWidth, int boardHeight) {
  if (!BoardCamera) {
    auto camera = std::make_unique<TObj>(nullptr, "Camera", kKindExe, 0);
    camera->InsertPage(1, "REC", -1);
    camera->RebuildPageIds();
    camera->PageTimes = std::vector<std::int32_t>{-1, -1};
    camera->RunFlags |= kRunShown;
    ApplyCameraChoices(*camera, ChoicesFromDefaults(defaults), boardWidth, boardHeight);
    camera->Source = kCameraPartStatement;
    ProgramHost().CompilePart(camera.get(), true);
    camera->SetPagePositionQuiet(1.0);
    BoardCamera = std::move(camera);
    // Only a newly built board camera gets its one-frame allowance reset.
    BoardCameraFrameShown = false;
  }
  BoardCameraLive = true;
  ConnectCamera(BoardCamera.get());
  return BoardCamera.get();
}
