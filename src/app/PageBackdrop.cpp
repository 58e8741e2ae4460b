// Freezing what shows behind a page (the desktop, the slide show, the board
// camera) into a picture part at the bottom of the page, so that the page
// looks the same when it is saved, printed, sent or recorded.

#include "app/PageBackdrop.h"

#include <algorithm>
#include <array>
#include <memory>

#include "app/CommandDispatcher.h"
#include "app/MainForRun.h"
#include "app/MainWindowView.h"
#include "app/PartPlacement.h"
#include "app/SeeThroughWindow.h"
#include "app/SlideShowOverlay.h"
#include "app/WindowModes.h"
#include "board/TmExeDM.h"
#include "core/BackgroundRemoval.h"
#include "core/Messages.h"
#include "journal/CommToBLink.h"
#include "media/camera/CaptureImageF.h"
#include "model/Obj.h"
#include "model/ObjPageState.h"
#include "net/Net.h"
#include "parts/ImageObjData.h"
#include "storage/ContainerFormat.h"
#include "storage/ImgRawStream.h"
#include "storage/PFile.h"

namespace {

// A frozen backdrop picture has this mouse-drag mode, and this name.
constexpr int kBackdropPictureDrag = 7;
constexpr const char* kBackdropPictureName = "$TrImage";
constexpr int kDesktopBackdrop = 1;
constexpr int kPresentationBackdrop = 2;
constexpr int kCameraBackdrop = 3;
// Freezing an unchanged backdrop again reuses its picture: this many other
// pictures are compared at most.
constexpr int kMaxPictureComparisons = 1001;
// Pictures are refused beyond this many pixels.
constexpr std::int64_t kMaxPicturePixels = std::int64_t{1} << 26;

bool IsBackdropPicture(const TObj* part) { return part && (part->MouseFlags & 0x0F) == kBackdropPictureDrag; }
bool IsImageKind(const TObj* part) { return part->Kind == kKindImage || part->Kind == kKindImageCompressed; }

void MarkBackdropPicture(TObj& part) {
  part.MouseFlags = static_cast<std::uint8_t>((part.MouseFlags & 0xF0) | kBackdropPictureDrag);
}

// The first frozen picture on the part's page, from the top down.
TObj* TopBackdropPicture(const TObj& part, int page) {
  if (const TStateList* states = part.StatesOf(page))
    for (auto it = states->rbegin(); it != states->rend(); ++it)
      if (*it && IsBackdropPicture((*it)->Child)) return (*it)->Child;
  return nullptr;
}

// The part and its shown children at its own size.
std::unique_ptr<TImg> RenderAtOwnSize(TObj* part) {
  const TRect bounds = part->GetUnionBounds(part, 1, 1, false);
  if (bounds.IsEmpty() || std::int64_t{bounds.Width()} * bounds.Height() > kMaxPicturePixels) return nullptr;
  auto image = std::make_unique<TImg>(bounds);
  if (!image->HasPixels()) return nullptr;
  part->Draw(part, *image, -1, 1, 1);
  return image;
}

// The board's own picture of the page (its paper colour made see-through
// as parts drawn into the board are) over the source, fitted and centred.
void DrawBoardPictureOver(TObj& board, int page, int transparency, TImg& source) {
  auto* data = board.GetTypeData<TImageObjData>();
  TVFile* frame = data ? data->GetFramePixels(page, false) : nullptr;
  if (!frame || board.Width <= 0 || board.Height <= 0) return;
  TImg picture(board.Width, board.Height);
  if (!picture.HasPixels()) return;
  picture.Fill(0);
  ReadRawArea(picture, frame, picture.Bounds);
  if (transparency != 0)
    MakeBackgroundTransparent(picture, transparency, ContainerFormat::BoardColour(board.GetPFile()) & 0xFFFFFF);
  if (IsImageTransparent(picture)) return;
  const double k = std::min(static_cast<double>(source.Width) / picture.Width,
                            static_cast<double>(source.Height) / picture.Height);
  if (!(k > 0)) return;
  // Source pixels to picture pixels, centre on centre.
  const TRect& s = source.Bounds;
  const TRect& p = picture.Bounds;
  const double sx = (s.left + s.right) / 2.0, sy = (s.top + s.bottom) / 2.0;
  const double px = (p.left + p.right) / 2.0, py = (p.top + p.bottom) / 2.0;
  const std::array<double, 6> t{1 / k, 0, px - sx / k, 0, 1 / k, py - sy / k};
  DrawImageTransformed(picture, source, source.Bounds, t, 255, 0, 0);
}

// An equal picture already frozen under the target, last child first.
TObj* EqualBackdropPicture(TObj& target, TObj& made) {
  auto* madeData = made.GetTypeData<TImageObjData>();
  if (!madeData) return nullptr;
  int compared = 0;
  for (auto it = target.Children.rbegin(); it != target.Children.rend() && compared < kMaxPictureComparisons; ++it) {
    TObj* child = *it;
    if (child == &made || !IsImageKind(child) || !IsBackdropPicture(child)) continue;
    auto* data = child->GetTypeData<TImageObjData>();
    if (data && data->SameFirstFrame(*madeData)) return child;
    ++compared;
  }
  return nullptr;
}

// Of the engine's options: switching a page's backdrop keeps the old page
// and adds one for the new backdrop.
constexpr std::uint16_t kBackdropAddsPage = 0x08;

}  // namespace

TPageBackdrop::TPageBackdrop(TMainForRunF& main) : TMainFeature(main) {
  TCommandDispatcher& commands = Main.Dispatcher();
  commands.Register(TCommandCode::SetPageBackdrop, [this](TEventData& item) {
    SetPageBackdrop(item.Argument.Number, Main.Engine() && (Main.Engine()->OptionFlags & kBackdropAddsPage));
  });
  commands.Register(TCommandCode::StartBoardCamera, [this](TEventData&) {
    // The board camera belongs to the instance's camera client.
    if (CaptureImageF && Main.Engine() && Main.ShownBoard())
      Camera = CaptureImageF->StartBoardCamera(Main.Engine()->CameraDefaults, Main.ShownBoard()->Width,
                                               Main.ShownBoard()->Height);
  });
}

std::uint32_t TPageBackdrop::BackdropColour() const {
  const TObj* root = Main.ShownBoard() ? Main.ShownBoard()->Root : Main.BoardRoot();
  return ContainerFormat::BoardColour(root ? root->GetPFile() : nullptr) | 0xFF000000u;
}

TObj* TPageBackdrop::GetPageBackdrop(int page) const {
  if (NetF && NetF->IsClient()) return NetF->GetViewerBackground();
  if (Main.ShownBoard() && Main.ShownBoard()->GetPageBackgroundRaw(page) == kCameraBackdrop) return Camera;
  return nullptr;
}

bool TPageBackdrop::IsSeeThroughPage(int page) {
  TObj* shown = Main.ShownBoard();
  if (!Main.Engine() || !Main.Engine()->FrontImage || !Main.SeeThrough().Picture().DesktopImage || !shown) return false;
  if (page < 0) page = shown->CurPage;
  // The raw kind: a sharing client shows the desktop pages of the host too.
  Kind = shown->GetPageBackgroundRaw(page);
  if (Kind != kDesktopBackdrop) return false;
  return (NetF && NetF->IsClient()) || (Main.SeeThrough().TransparentBoard() && Main.WindowModes().WindowMode() == 2);
}

void TPageBackdrop::EndBoardCamera() {
  if (Camera && CaptureImageF) CaptureImageF->EndBoardCamera();
  Camera = nullptr;
}

void TPageBackdrop::ComposePageImage(int page, TObj* target) {
  TObj* board = Main.ShownBoard();
  if (!board) return;
  if (page < 0) page = board->CurPage;
  if (page >= board->PageCount()) return;
  if (!target) target = board;

  Kind = board->GetPageBackground(page);
  TSeeThroughWindow& see = Main.SeeThrough();
  const bool desktop = (Kind == kDesktopBackdrop && see.On()) ||
                       (Kind == kPresentationBackdrop && see.On() && Main.SlideShow().Running());
  if (!desktop && !(Kind == kCameraBackdrop && Camera)) return;

  const int targetPage = target == board ? page : target->CurPage;
  if (TopBackdropPicture(*target, targetPage)) return;
  TObj* frozen = nullptr;
  if (target != board) frozen = TopBackdropPicture(*board, page);

  TMessagePumpBlock pumpBlocked;
  TObjRef boardRef = board, targetRef = target;
  std::unique_ptr<TImg> source;
  if (frozen) {
    source = RenderAtOwnSize(frozen);
  } else if (desktop) {
    // The desktop alone, our windows away for the capture.
    see.CaptureDesktopBehind(-1, true);
    if (see.Picture().DesktopImage) source = std::make_unique<TImg>(*see.Picture().DesktopImage);
  } else {
    source = RenderAtOwnSize(Camera);
  }
  if (!source || !source->HasPixels() || !boardRef || !targetRef || targetPage >= target->PageCount()) return;
  if (!frozen) DrawBoardPictureOver(*board, page, Main.Placement().TransparencyOptions(), *source);

  auto* made = new TObj(target, kBackdropPictureName, kKindImage, targetPage);
  made->Width = source->Width;
  made->Height = source->Height;
  if (auto* data = made->GetTypeData<TImageObjData>()) {
    data->SetFrameImage(0, source.get(), nullptr);
    data->CompressImages(100);
  }
  MarkBackdropPicture(*made);
  if (desktop && !frozen) {
    made->ScaleX = static_cast<double>(board->Width) / made->Width;
    made->ScaleY = static_cast<double>(board->Height) / made->Height;
  } else {
    made->ScaleX = made->ScaleY = std::min(static_cast<double>(target->Width) / made->Width,
                                           static_cast<double>(target->Height) / made->Height);
  }

  TObj* picture = EqualBackdropPicture(*target, *made);
  if (picture) {
    delete made;
  } else {
    picture = made;
    picture->SetZOrder(targetPage, 0, nullptr);
    if (CommToBLinkF) CommToBLinkF->NotifyPartReplace(nullptr, picture, -1, nullptr);
  }
  TObjRef pictureRef = picture;
  if (CommToBLinkF) CommToBLinkF->BeforeParentChildChange(picture, nullptr);
  if (!pictureRef || !targetRef || targetPage >= target->PageCount()) return;
  const bool placed = picture->GetPageState(targetPage) != nullptr;
  TObjPageState& state = StateOnParentPage(picture, targetPage);
  if (!placed) picture->SetZOrder(targetPage, 0, nullptr);
  state.X = state.Y = 0;
  state.Alpha = 255;
  state.Angle = 0;
  state.ScaleX = picture->GetLocalScaleX();
  state.ScaleY = picture->GetLocalScaleY();
  MarkBackdropPicture(*picture);
  if (CommToBLinkF) CommToBLinkF->AfterParentChildChange(picture, nullptr);
  if (pictureRef) picture->SetChangeFlags(kChangedAll);
}

void TPageBackdrop::ClearPageBackground() {
  TObj* board = Main.ShownBoard();
  if (!board || board->Width <= 0 || board->Height <= 0 || !board->TypeData) return;
  const int page = board->CurPage;
  TImg picture(board->Width, board->Height);
  if (!picture.HasPixels()) return;
  picture.Fill(0);
  if (auto* data = board->GetTypeData<TImageObjData>())
    if (TVFile* frame = data->GetFramePixels(page, false)) ReadRawArea(picture, frame, picture.Bounds);
  const TImg old(picture);
  picture.Fill(0);
  board->TypeData->SetFrameImage(page, &picture, nullptr);
  TObjRef alive = board;
  if (CommToBLinkF) CommToBLinkF->NotifyPartImageChange(board, &picture, page, nullptr, &old);
  if (alive) board->SetChangeFlags(kChangedAll);
}

bool TPageBackdrop::PageHasBackdropPictures(int page, bool remove) {
  TObj* shown = Main.ShownBoard();
  if (!shown) return false;
  if (page < 0) page = shown->CurPage;
  const TStateList* states = shown->StatesOf(page);
  if (!states) return false;
  std::vector<TObjRef> pictures;
  for (auto it = states->rbegin(); it != states->rend(); ++it) {
    TObj* part = *it ? (*it)->Child : nullptr;
    if (!IsBackdropPicture(part)) continue;
    if (!remove) return true;
    pictures.emplace_back(part);
  }
  for (const TObjRef& picture : pictures)
    if (TObj* part = picture.Get()) part->DeleteFromPage(page, nullptr);
  return false;
}

void TPageBackdrop::SetPageBackdrop(int kind, bool keepPicture) {
  // The board shown may change under the steps below (a page is added, a
  // show is opened): each step asks for it anew.
  const auto shown = [this] { return Main.ShownBoard(); };
  if (!shown() || kind < 0 || kind > 3) return;
  if (keepPicture) {
    // What showed behind the page stays on it as a picture; the new
    // backdrop goes on a page of its own.
    ComposePageImage(-1, nullptr);
    if (kind != kPresentationBackdrop && Main.Engine() && shown()) {
      Main.Engine()->InsertPage(shown(), false, true, false);
      PageHasBackdropPictures(-1, true);
      if (shown() && kind != shown()->GetPageBackground(shown()->CurPage)) ClearPageBackground();
    }
  }
  if (!shown()) return;
  shown()->SetChangeFlags(shown()->ChangeFlags | kChangedAll);
  TSeeThroughWindow& see = Main.SeeThrough();
  TSlideShowOverlay& show = Main.SlideShow();
  TWindowModes& modes = Main.WindowModes();
  if (kind == 0) {
    see.SetTransparentBoard(false);
  } else if (kind == kDesktopBackdrop) {
    if (show.Running()) show.ShowSlideShowWindow(false);
    if (TTmExeDM* engine = Main.Engine()) engine->ZoomToWholeBoard();
    see.SetTransparentBoard(true);
    modes.NoteWindowMode(2);
  } else if (kind == kPresentationBackdrop) {
    show.OpenPendingPresentation();
    if (!shown()) return;
    if (show.Running()) {
      see.SetTransparentBoard(true);
      modes.NoteWindowMode(2);
      show.ShowSlideShowWindow(true);
      if (TTmExeDM* engine = Main.Engine()) engine->ZoomToWholeBoard();
    }
  }
  shown()->SetPageBackground(kind, nullptr);
  if (TTmExeDM* engine = Main.Engine()) engine->PlaceToolButtons();
  if (TMainWindowView* view = Main.View()) {
    if (!view->Borderless() && modes.WindowMode() != 4) {
      view->SetStayOnTop(false);
      view->Raise();
    } else {
      view->SetStayOnTop(true);
      modes.KeepOnTop();
    }
  }
  Main.SetPending();
}
