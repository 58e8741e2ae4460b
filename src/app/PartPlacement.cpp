// Putting a part where the user wants it: the placement codes of
// InsertObjects that add, replace, draw into the pen layer, toggle and make
// pages.

#include "app/PartPlacement.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "app/CommandDispatcher.h"
#include "app/CommandQueue.h"
#include "app/EditPanelActions.h"
#include "app/InsertOffer.h"
#include "app/MainForRun.h"
#include "app/PointerRouting.h"
#include "board/QuickKind.h"
#include "board/TmExeDM.h"
#include "core/BackgroundRemoval.h"
#include "core/Img.h"
#include "journal/CommToBLink.h"
#include "model/DrawImages.h"
#include "model/Obj.h"
#include "parts/ExeObjData.h"
#include "parts/ImageObjData.h"
#include "script/CommandCode.h"
#include "script/PartAnimation.h"
#include "script/PartVisibility.h"
#include "script/RunSelection.h"
#include "storage/ContainerFormat.h"
#include "storage/ImgRawStream.h"

namespace {

using P = TPlacement;

// Argument of command 1 that opens the part's edit panel.
constexpr int kOpenEditPanel = 4;
// Drag modes: move, scale and rotate; background part.
constexpr int kDragMove = 4;
// StackAsBackground treats every drag mode of this value or above as a background.
constexpr int kDragBackground = 6;
// Mouse mode: a click steps the page.
constexpr int kClickPages = 1;
// Covering-page colours: opaque silver, and clear.
constexpr std::uint32_t kCoverSilver = 0xFFC0C0C0;
constexpr std::uint32_t kCoverClear = 0;
// The cover page and the page after it both get this page time.
constexpr int kCoverPageTime = 1000;
// The name a sound part takes in a record part.
constexpr const char* kSoundName = "Sound";

// The listed codes go to their own handlers in InsertObjects. Every other code goes through
// AddPart, including AddChild, AddCentred, AddToRoot, AddShortcut, SetAsBackground and the
// editor-opening codes.
bool AddsLikeChild(P code) {
  switch (code) {
    case P::DrawFrontAndDelete: case P::DrawIntoParentAndDelete: case P::ReplacePart:
    case P::DrawChildrenToFront: case P::FlattenChildren: case P::ReplaceImage: case P::PageToPart:
    case P::PlaceChildren: case P::AddHidingPage: case P::ToggleTransparent: case P::AddAsPage:
    case P::AddOnNewPage: case P::SamePage: case P::AddAllAsPages: case P::AddAsClickPage:
    case P::AddAllAsClickPages: case P::NewPage: case P::AddOnNewPartPage: case P::AddClearHidingPage:
      return false;
    default:
      return true;
  }
}

bool OpensAfterAdding(P code) { return code == P::OpenEditPanel || code == P::OpenKindEditor || code == P::OpenAnimEditor; }

int DragMode(const TObj* part) { return part->MouseFlags & 0x0F; }

// The name of a sound part in a record part: "Sound", else the first free
// "Sound_n", trying as many numbers as the record part has children; empty
// when all are taken.
std::string SoundNameIn(const TObj* record, const TObj* sound) {
  // The check ignores the sound part itself, so it may keep a name it already has. Example: a
  // record holding Sound, Sound_0 and the new sound tries Sound_0, then Sound_1, which is free.
  const auto taken = [record, sound](const std::string& name) {
    return std::any_of(record->Children.begin(), record->Children.end(),
                       [&](const TObj* c) { return c != sound && c->Name == name; });
  };
  if (!taken(kSoundName)) return kSoundName;
  const int tries = static_cast<int>(record->Children.size());
  for (int n = 0; n < tries; ++n) {
    const std::string name = std::string(kSoundName) + "_" + std::to_string(n);
    if (!taken(name)) return name;
  }
  return {};
}

// Columns of a 2 x 2 map decomposed into a turn and two scales.
struct TDecomposed {
  double r = 0, sx = 1, sy = 1;
};

// The turn is the angle of the first column. Each scale is a column projected onto the turned
// axis, so any shear is dropped, and a mirrored second column gives a negative sy. Example:
// columns (0,2) and (-3,0) give a turn of pi/2, sx 2 and sy 3. A zero first column gives turn 0
// and sx 0.
TDecomposed Decompose(double c0x, double c0y, double c1x, double c1y) {
  TDecomposed d;
  d.r = (c0x == 0 && c0y == 0) ? 0 : std::atan2(c0y, c0x);
  d.sx = std::cos(d.r) * c0x + std::sin(d.r) * c0y;
  d.sy = -std::sin(d.r) * c1x + std::cos(d.r) * c1y;
  return d;
}

double WrapAngle(double a) {
  constexpr double kTurn = 2 * std::numbers::pi;
  // This wraps into [-pi, pi). Example: 4 becomes 4 - 2pi, about -2.283.
  return a - std::floor((a + std::numbers::pi) / kTurn) * kTurn;
}

// For these kinds the carried scale takes only the size; each axis keeps the sign of the part's
// own local scale.
bool KeepsMirrorSign(const TObj* part) {
  return part->Kind == kKindSound || part->Kind == kKindMidi || part->Kind == kKindRecord;
}

double WithSign(double magnitude, double sign) { return sign < 0 ? -std::abs(magnitude) : std::abs(magnitude); }

// Rebuilds scale and angle from the map the part had relative to its root,
// so that it keeps its size and rotation.
void CarryTransform(TObj* part, const TPartTransform& m, int alpha) {
  // The forward columns are decomposed here. Each step after a setter runs only while the
  // reference still holds the part. Mirror-sign kinds return after scaling. Controls get angle 0
  // and return before the alpha is set. Turns under 1e-10 are treated as none.
  const TDecomposed d = Decompose(m.fa, m.fd, m.fb, m.fe);
  const double a = WrapAngle(d.r + part->Angle);
  TObjRef self = part;
  if (KeepsMirrorSign(part)) {
    part->SetScaleX(WithSign(d.sx, part->GetLocalScaleX()));
    if (self) part->SetScaleY(WithSign(d.sy, part->GetLocalScaleY()));
    return;
  }
  part->SetScaleX(d.sx);
  if (self) part->SetScaleY(d.sy);
  if (!self) return;
  if (part->Kind == kKindControl) {
    part->SetAngle(0);
    return;
  }
  if (std::abs(a) > 1e-10) part->SetAngle(part->Angle - a);
  if (self) part->SetAlpha(alpha);
}

// Makes the carried scale relative to a new parent: the parent's inverse map
// undoes what the parent adds.
void RelateToParent(TObj* part, const TPartTransform& parent) {
  // The parent's inverse columns are decomposed. Example: a parent scaled by 2 has an inverse
  // scale of 0.5, so a carried local scale of 2 becomes 1 and the on-screen size is unchanged.
  const TDecomposed d = Decompose(parent.ia, parent.id, parent.ib, parent.ie);
  TObjRef self = part;
  const double lx = part->GetLocalScaleX(), ly = part->GetLocalScaleY();
  if (KeepsMirrorSign(part)) {
    part->SetScaleX(lx * std::abs(d.sx));
    if (self) part->SetScaleY(ly * std::abs(d.sy));
    return;
  }
  part->SetScaleX(lx * d.sx);
  if (self) part->SetScaleY(ly * d.sy);
  if (!self) return;
  if (part->Kind == kKindControl)
    part->SetAngle(0);
  else if (std::abs(d.r) > 1e-10)
    part->SetAngle(part->Angle - d.r);
}

// Runs f with the part's absolute-scale flag off.
template <class F>
void WithoutAbsoluteScale(TObj* part, F f) {
  // Only references still live after f get the flag set back.
  std::vector<TObjRef> suspended;
  part->SuspendAbsoluteScale(suspended);
  f();
  for (TObjRef& ref : suspended)
    if (ref) ref->SetAbsoluteScale(true);
}

}  // namespace

TPartPlacement::TPartPlacement(TMainForRunF& main) : TMainFeature(main) {
  TCommandDispatcher& commands = Main.Dispatcher();
  // A part drawn into the front layer or the background, or a group's
  // children placed on their own.
  for (const auto& [command, code] : {std::pair{TCommandCode::DrawToFront, P::DrawFrontAndDelete},
                                      std::pair{TCommandCode::DrawToBack, P::DrawIntoParentAndDelete},
                                      std::pair{TCommandCode::PlaceChildren, P::PlaceChildren}})
    commands.Register(command, [this, code = code](TEventData& item) {
      // Both the part and the target must be inside the shown board.
      TObj* part = item.Data.Part.Get();
      TObj* target = item.Argument.Part.Get();
      if (!Main.InShownBoard(part) || !Main.InShownBoard(target)) return;
      InsertObjects(part, target, PlacementNumber(code), Main.EditPanel().CursorInClient());
      // The dialog's quick buttons stay where they were, for what the
      // children became.
      if (code == P::PlaceChildren && Main.Engine() && Main.Engine()->QuickButtons.Kind == TQuickKind::Dialog) {
        // The anchor is read before hiding, so the buttons reappear at the same spot.
        const auto at = Main.Engine()->QuickButtons.Anchor;
        Main.Engine()->HideQuickButtons();
        Main.Engine()->ShowQuickButtons(TQuickKind::Dialog, at.x, at.y);
      }
    });
  commands.Register(TCommandCode::InsertAtDropPoint, [this](TEventData& item) {
    TObj* part = item.Data.Part.Get();
    // The part may be on the board or free, that is without a parent; it is added as a child at
    // the offer point.
    if (part && Main.InShownBoard(item.Argument.Part.Get()) && (Main.InShownBoard(part) || !part->Parent))
      InsertObjects(part, item.Argument.Part.Get(), PlacementNumber(P::AddChild), Main.Offer().Point);
  });
  commands.Register(TCommandCode::ReplacePart, [this](TEventData& item) {
    if (SelectedPart() && Main.InShownBoard(item.Argument.Part.Get()))
      InsertObjects(item.Argument.Part.Get(), SelectedPart(), PlacementNumber(P::ReplacePart),
                    Main.EditPanel().CursorInClient());
  });
  commands.Register(TCommandCode::AddHidingPage, [this](TEventData&) {
    if (SelectedPart())
      InsertObjects(SelectedPart(), nullptr, PlacementNumber(P::AddHidingPage), Main.EditPanel().CursorInClient());
  });
  // A picture as the selected part's page picture, or as a page of it; a
  // plain picture part stands in for one that is not on the board.
  for (const auto& [command, code] : {std::pair{TCommandCode::ReplacePageImage, P::ReplaceImage},
                                      std::pair{TCommandCode::AddPage, P::AddAsClickPage}})
    commands.Register(command, [this, code = code](TEventData& item) {
      TObj* selected = SelectedPart();
      if (!selected) return;
      TObj* picture = item.Argument.Part.Get();
      std::unique_ptr<TObj> standIn;
      if (!Main.InShownBoard(picture)) {
        standIn = std::make_unique<TObj>(nullptr, "Image", kKindImage, 0);
        picture = standIn.get();
      }
      InsertObjects(picture, selected, PlacementNumber(code), Main.EditPanel().CursorInClient());
    });
}

void TPartPlacement::UpdatePlacedPart(TObj* part) {
  if (!part) return;
  // Resetting and showing can move the page position. The kept position and target page are
  // restored if either changed.
  const double kept = part->PagePos;
  const int keptTarget = part->TargetPage;
  PartVisibility().ResetPartTree(part);
  PartAnimation().ChangePartPage(part, static_cast<int>(std::floor(part->PagePos)));
  PartVisibility().ShowPart(part);
  if (part->PagePos != kept || part->TargetPage != keptTarget) part->SetPagePositionFrom(nullptr, keptTarget, kept);
  part->SetChangeFlags(part->ChangeFlags | kChangedAll);
}

TObj* TPartPlacement::InsertObjects(TObj* part, TObj* target, int placement, TIntPoint point) {
  if (!part) return nullptr;
  TObj* board = Main.ShownBoard();
  if (!target) target = board;
  if (!target) return nullptr;
  const P code = PlacementFromNumber(placement);
  TObjRef source = part;
  TObjRef result;
  // Editor codes on a part already on the board skip adding and only select it and open the
  // editor.
  if (OpensAfterAdding(code) && board && board->Contains(part)) {
    // Already on the board: only the editor opens.
  } else if (AddsLikeChild(code)) {
    result = AddPart(part, target, code, point);
  } else {
    switch (code) {
      case P::ReplacePart: result = ReplacePart(part, target); break;
      case P::ToggleTransparent: TogglePartTransparent(part); break;
      case P::DrawFrontAndDelete: DrawToFrontAndDelete(part); break;
      case P::DrawIntoParentAndDelete: DrawIntoParentAndDelete(part); break;
      case P::DrawChildrenToFront: DrawChildrenToFront(part); break;
      case P::FlattenChildren: FlattenChildren(part); break;
      case P::AddHidingPage: AddCoveringPage(part, kCoverSilver); break;
      case P::AddClearHidingPage: AddCoveringPage(part, kCoverClear); break;
      case P::SamePage: DuplicatePage(part); break;
      case P::NewPage: AddEmptyPage(target); break;
      case P::AddOnNewPage: result = AddOnNewPage(part, target); break;
      case P::AddOnNewPartPage: result = AddOnNewPartPage(part, target, point); break;
      case P::ReplaceImage: ReplaceImage(part, target); break;
      case P::PlaceChildren: result = PlaceChildren(part, target); break;
      case P::PageToPart: result = PageToPart(Main.ShownBoard()); break;
      case P::AddAsPage:
      case P::AddAllAsPages:
      case P::AddAsClickPage:
      case P::AddAllAsClickPages: AddAsPages(part, target, code); break;
      default: break;
    }
  }

  // Editor codes act on the new part, else on the source. AddCentred and PlaceChildren select only
  // a new result.
  TObj* shown = result ? result.Get() : source.Get();
  switch (code) {
    case P::OpenEditPanel:
      if (shown) SelectPart(shown);
      if (shown) Main.Commands().PostCommand(shown, kOpenEditPanel, TCommandCode::InsertOrEditPart);
      break;
    case P::OpenKindEditor:
      if (shown) SelectPart(shown);
      Main.Commands().PostCommand(nullptr, nullptr, TCommandCode::ShowPartEditor);
      break;
    case P::OpenAnimEditor:
      if (shown) SelectPart(shown);
      Main.Commands().PostCommand(nullptr, nullptr, TCommandCode::ShowAnimEditor);
      break;
    case P::AddCentred:
      if (result) SelectPart(result.Get());
      break;
    case P::PlaceChildren:
      if (result) SelectPart(result.Get());
      if (result && Main.Engine()) Main.Engine()->PopUpQuickButtons(result.Get(), Main.Pointer().LastPoint().x, Main.Pointer().LastPoint().y);
      break;
    default: break;
  }
  // AddPart returns only a copy, so a part moved within its parent yields null here.
  return result.Get();
}

TObj* TPartPlacement::AddPart(TObj* source, TObj* target, TPlacement code, TIntPoint point) {
  if (code == P::AddToRoot) target = target->Root;
  // A launcher added as a shortcut shows so on its picture.
  if (code == P::AddShortcut && source->Kind == kKindExe)
    if (auto* exe = source->GetTypeData<TExeObjData>()) exe->AddShortcutMark(nullptr);
  // A part added onto itself goes to its own parent instead.
  if (source == target && source->Parent) target = source->Parent;
  TObjRef targetRef = target, sourceRef = source;

  // A pen or a bucket replaces the one of its kind on the page.
  if (source->Kind == kKindPen || source->Kind == kKindPaint) {
    // Same-kind parts are collected as references first and then deleted from the page. If the
    // target or source is gone afterwards, nothing is added.
    std::vector<TObjRef> same;
    if (TStateList* list = target->StatesOf(target->CurPage))
      for (auto& state : *list)
        if (state->Child->Kind == source->Kind && state->Child != source) same.emplace_back(state->Child);
    for (TObjRef& ref : same)
      if (ref && targetRef) ref->DeleteFromPage(-2, nullptr);
    if (!targetRef || !sourceRef) return nullptr;
  }

  // A nested source, with a parent other than its root, carries its map to the root. The map is
  // captured before the move or copy; a background does not carry it.
  const bool carries = source->Parent && source->Parent != source->Root && code != P::SetAsBackground;
  TPartTransform carried;
  const int carriedAlpha = source->Alpha;
  if (carries) source->GetBounds(source->Root, 1, &carried);

  TObjRef placed;
  TObjRef copy;
  // A source that is not on its parent's current page is moved there through its state on that
  // page, with no copy. Any other case copies the source into the target.
  if (target == source->Parent && !target->ContainsOnCurrentPage(source)) {
    if (CommToBLinkF) CommToBLinkF->BeforeParentChildChange(target, nullptr);
    if (!sourceRef || !targetRef) return nullptr;
    TakePlacement(StateOnParentPage(source, target->CurPage), source);
    placed = source;
  } else {
    TObj* made = TObj::CreateCopy(target, source, true, -1);
    if (!made) return nullptr;
    copy = placed = made;
    if (target->Kind == kKindRecord && made->Kind == kKindSound) {
      const std::string name = SoundNameIn(target, made);
      // An empty name means every name tried was taken, and the copy keeps its own name.
      if (!name.empty()) made->Rename(name, true);
    }
    if (copy && CommToBLinkF) CommToBLinkF->NotifyPartReplace(nullptr, made, -1, nullptr);
    if (copy && CommToBLinkF) CommToBLinkF->BeforeParentChildChange(made, nullptr);
  }
  if (!placed) return nullptr;
  // Only a free source, one without a parent, that was copied has its draw data turned into images
  // on the copy.
  if (sourceRef && !source->Parent && placed != source) ConvertDrawDataToImages(source, placed.Get(), -1);
  if (!placed) return nullptr;
  TObj* p = placed.Get();

  if (code == P::SetAsBackground) {
    MakeBackgroundPart(p);
  } else {
    if (carries) {
      // The map relative to the root is applied first, then undone for a nested new parent, with
      // the absolute-scale flag off for both steps.
      WithoutAbsoluteScale(p, [&] { CarryTransform(p, carried, carriedAlpha); });
      if (placed && p->Parent && p->Parent != p->Root) {
        TPartTransform parentMap;
        p->Parent->GetBounds(p->Root, 1, &parentMap);
        WithoutAbsoluteScale(p, [&] { RelateToParent(p, parentMap); });
      }
    }
    if (placed) PlaceAtPoint(p, code, point);
  }
  if (!placed) return nullptr;
  if (Transparency != 0) MakePartTransparent(p);
  if (placed && code == P::SetAsBackground) StackAsBackground(p);
  if (placed) UpdatePlacedPart(p);
  return copy.Get();
}

void TPartPlacement::PlaceAtPoint(TObj* part, TPlacement code, TIntPoint point) {
  TObj* parent = part->Parent;
  if (!parent) return;
  TObjRef self = part;
  // A root parent shrinks the part to fit. Example: a 1600 by 600 part on an 800 by 600 board gets
  // factor 0.5. The centre is then clamped so the part stays inside the board. Example: a board
  // 800 wide and a part 200 wide limit x to plus or minus 300. With integer halving, a part wider
  // than the board is clamped to 0.
  auto [bx, by] = Main.Viewport().ClientToBoardDown(point.x, point.y);
  if (parent == parent->Root) {
    const TRect bounds = part->CalcBounds(parent, 1, 1, nullptr);
    const double bw = bounds.right - bounds.left, bh = bounds.bottom - bounds.top;
    if ((bw > parent->Width || bh > parent->Height) && bw > 0 && bh > 0) {
      const double f = std::min(parent->Width / bw, parent->Height / bh);
      part->SetScaleX(part->ScaleX * f);
      if (self) part->SetScaleY(part->ScaleY * f);
      if (!self) return;
    }
    const auto limit = [](int whole, double partSize) {
      return std::max(0.0, whole / 2 - std::trunc(std::abs(partSize) / 2));
    };
    const double hx = limit(parent->Width, part->Width * part->GetLocalScaleX());
    const double hy = limit(parent->Height, part->Height * part->GetLocalScaleY());
    bx = std::clamp(bx, -hx, hx);
    by = std::clamp(by, -hy, hy);
  } else if (code == P::AddCentred) {
    bx = by = 0;
  } else {
    // In any other nested parent, the board point is mapped into the parent's coordinates through
    // its inverse map relative to the root.
    TPartTransform m;
    parent->GetBounds(parent->Root, 1, &m);
    const double lx = m.ia * bx + m.ib * by + m.ic;
    const double ly = m.id * bx + m.ie * by + m.if_;
    bx = lx, by = ly;
  }
  part->SetX(bx);
  // Y is stored with the opposite sign of the board-down value.
  if (self) part->SetY(-by);
  if (self && CommToBLinkF) CommToBLinkF->AfterParentChildChange(part, nullptr);
  if (self) part->SetChangeFlags(part->ChangeFlags | kChangedAll);
  if (self) part->UpdateConnectors(nullptr);
}

// The part becomes an image without mouse modes and is stretched to the parent's size at angle 0
// and the origin. Example: a parent 800 wide and a part 200 wide give ScaleX 4. A part with no
// height keeps its Y scale.
void TPartPlacement::MakeBackgroundPart(TObj* part) {
  TObjRef self = part;
  if (part->Kind != kKindImage) part->ConvertToType(kKindImage, nullptr);
  if (!self) return;
  part->MouseModes = 0;
  TObj* parent = part->Parent;
  // A part without width cannot be stretched: it keeps its scale.
  if (parent && part->Width != 0) part->SetScaleX(static_cast<double>(parent->Width) / part->Width);
  if (self && parent && part->Height != 0) part->SetScaleY(static_cast<double>(parent->Height) / part->Height);
  if (self) part->SetAngle(0);
  if (self) part->SetX(0);
  if (self) part->SetY(0);
  if (self && CommToBLinkF) CommToBLinkF->AfterParentChildChange(part, nullptr);
}

void TPartPlacement::StackAsBackground(TObj* part) {
  TObjRef self = part;
  part->SetMouseDragMode(kDragBackground, nullptr);
  TObj* parent = part->Parent;
  if (!self || !parent) return;
  std::vector<TObjRef> backgrounds;
  if (TStateList* list = parent->StatesOf(parent->CurPage))
    for (auto& state : *list)
      if (state->Child != part && DragMode(state->Child) >= kDragBackground) backgrounds.emplace_back(state->Child);
  int position = 0;
  for (TObjRef& ref : backgrounds) {
    if (!ref) continue;
    if (ref->GetZOrder(-1) != position) ref->SetZOrder(-1, position, nullptr);
    ++position;
  }
  if (self && part->GetZOrder(-1) != position) part->SetZOrder(-1, position, nullptr);
}

TObj* TPartPlacement::ReplacePart(TObj* source, TObj* target) {
  // Without a parent for the target, or when source and target are the same part, nothing is
  // replaced. The target is hidden before ReplaceWith builds the new part.
  if (!target->Parent || source == target) return nullptr;
  PartVisibility().HidePart(target);
  TObjRef sourceRef = source;
  TObjRef made = target->ReplaceWith(source, true, nullptr);
  if (!made) return nullptr;
  made->UpdateConnectors(nullptr);
  if (made && sourceRef && !source->Parent) ConvertDrawDataToImages(source, made.Get(), -1);
  if (made && Transparency != 0) MakePartTransparent(made.Get());
  if (made) UpdatePlacedPart(made.Get());
  return made.Get();
}

void TPartPlacement::TogglePartTransparent(TObj* part) {
  TObjRef self = part;
  if (CommToBLinkF) CommToBLinkF->BeforePartInfoChange(part, nullptr);
  if (!self) return;
  // Local toggles between 0 and 1, with change notices before and after.
  part->Local = part->Local ? 0 : 1;
  part->SetChangeFlags(part->ChangeFlags | kChangedAll);
  if (CommToBLinkF) CommToBLinkF->AfterPartInfoChange(part, nullptr);
}

void TPartPlacement::DrawToFrontAndDelete(TObj* part) {
  TTmExeDM* engine = Main.Engine();
  if (!engine) return;
  TObjRef self = part;
  const std::uint8_t local = part->Local;
  // Local is cleared only while the part is drawn into the layer, then restored. A part on a page
  // is deleted afterwards. A free part stays, but its current-page children are deleted last
  // first.
  part->Local = 0;
  engine->DrawPartIntoLayer(part, Transparency, -1);
  if (!self) return;
  part->Local = local;
  if (part->Parent) {
    part->DeleteFromPage(-2, nullptr);
  } else {
    std::vector<TObjRef> shown;
    if (TStateList* list = part->StatesOf(part->CurPage))
      for (auto& state : *list) shown.emplace_back(state->Child);
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
      if (*it) (*it)->DeleteFromPage(-2, nullptr);
  }
  if (Main.ShownBoard()) Main.ShownBoard()->SetChangeFlags(Main.ShownBoard()->ChangeFlags | kChangedAll);
}

void TPartPlacement::AddCoveringPage(TObj* part, std::uint32_t colour) {
  // The free copy tells the hub what the part was.
  std::unique_ptr<TObj> before(TObj::CreateCopy(nullptr, part, false, -2));
  TObjRef self = part;
  if (part->Kind != kKindImage && part->Kind != kKindImageCompressed) part->ConvertToType(kKindImage, nullptr);
  if (!self) return;
  // A part that already has a cover recolours it; any other gets a new
  // page 0, so that none of its own pages is painted over.
  if (!part->AutoZeroPage) {
    if (part->PageCount() >= kMaxPageCount) return;
    part->InsertPage(0, "", part->NewPageId());
    if (!self) return;
  }
  if (part->TypeData) {
    TImg cover(part->Width, part->Height);
    cover.Fill(colour);
    part->TypeData->SetFrameImage(0, &cover, nullptr);
  }
  if (!self) return;
  part->SetPageTime(0, kCoverPageTime);
  if (part->PageCount() > 1) part->SetPageTime(1, kCoverPageTime);
  part->SetAnimFlags(part->DispAnim != 0, true, part->LoopAnim != 0, part->StepAnim != 0, nullptr);
  if (self) part->UpdatePageControls(true, false, nullptr);
  if (self) part->SetMouseParentMode(0, nullptr);
  if (self && part->PagePos != 0) part->SetPagePosition(0);
  if (!self) return;
  part->SetChangeFlags(part->ChangeFlags | kChangedAll);
  if (CommToBLinkF && before) CommToBLinkF->NotifyPartReplace(before.get(), part, -1, nullptr);
}

void TPartPlacement::DuplicatePage(TObj* part) {
  TTmExeDM* engine = Main.Engine();
  if (!engine) return;
  TObjRef self = part;
  // The engine inserts the page, and then a click steps through the pages.
  engine->InsertPage(part, true, true, false);
  if (!self) return;
  part->SetMouseMode(kClickPages, nullptr);
  if (self) PartAnimation().ChangePartPage(part, part->CurPage);
  if (self) part->SetChangeFlags(part->ChangeFlags | kChangedAll);
}

void TPartPlacement::AddEmptyPage(TObj* target) {
  TObjRef self = target;
  // The page is only inserted when the target is the shown board; otherwise only its current page
  // is refreshed.
  if (TTmExeDM* engine = Main.Engine(); engine && target == Main.ShownBoard()) engine->InsertPage(target, false, true, false);
  if (self) PartAnimation().ChangePartPage(target, target->CurPage);
  if (self) target->SetChangeFlags(target->ChangeFlags | kChangedAll);
}

TObj* TPartPlacement::AddOnNewPage(TObj* source, TObj* target) {
  TObj* board = Main.ShownBoard();
  if (!board || !Main.Engine() || board->PageCount() >= kMaxPageCount) return nullptr;
  TObjRef sourceRef = source, targetRef = target;
  if (!source->Parent && source != board) ConvertDrawDataToImages(source, source, -1);
  if (targetRef && target != source && target->Kind != kKindImage && target->Kind != kKindImageCompressed)
    target->ConvertToType(kKindImage, nullptr);
  Main.Engine()->InsertPage(board, false, true, false);
  if (!sourceRef) return nullptr;
  TObjRef placed;
  bool copied = false;
  // A part of the board moves onto the new page through its state there. Any other part is copied,
  // and only copies get a move drag mode when they had none, an update and a replace notice.
  if (source->Parent == board) {
    TakePlacement(StateOnParentPage(source, board->CurPage), source);
    placed = source;
  } else {
    placed = TObj::CreateCopy(board, source, true, -1);
    copied = true;
  }
  if (!placed) return nullptr;
  placed->SetChangeFlags(placed->ChangeFlags | kChangedAll);
  placed->UpdateConnectors(nullptr);
  if (placed && copied) {
    if (DragMode(placed.Get()) == 0) placed->SetMouseDragMode(kDragMove, nullptr);
    if (placed) UpdatePlacedPart(placed.Get());
    if (placed && CommToBLinkF) CommToBLinkF->NotifyPartReplace(nullptr, placed.Get(), -1, nullptr);
  }
  if (placed && Transparency != 0) MakePartTransparent(placed.Get());
  if (targetRef) PartAnimation().ChangePartPage(target, target->CurPage);
  if (targetRef) target->SetChangeFlags(target->ChangeFlags | kChangedAll);
  return placed.Get();
}

TObj* TPartPlacement::AddOnNewPartPage(TObj* source, TObj* target, TIntPoint point) {
  TObjRef sourceRef = source, targetRef = target;
  if (target->Kind != kKindImage && target->Kind != kKindImageCompressed) target->ConvertToType(kKindImage, nullptr);
  if (!targetRef || !sourceRef || target->PageCount() >= kMaxPageCount) return nullptr;
  const int id = target->NewPageId();
  if (CommToBLinkF) CommToBLinkF->BeforePageOrderChange(target, kNoPage, id, nullptr);
  if (!targetRef) return nullptr;
  // The page goes right after the current one and becomes the shown page. The source is then added
  // as a child through InsertObjects with its drag mode cleared; a source moved rather than copied
  // returns null.
  const int page = target->CurPage + 1;
  target->InsertPage(page, "", id);
  if (CommToBLinkF) CommToBLinkF->AfterPageOrderChange(target, kNoPage, id, nullptr);
  if (!targetRef) return nullptr;
  target->SetPagePositionFrom(nullptr, -1, page);
  if (targetRef) target->SetMouseMode(kClickPages, nullptr);
  if (!targetRef || !sourceRef) return nullptr;
  TObjRef placed = InsertObjects(source, target, PlacementNumber(P::AddChild), point);
  if (placed) placed->SetMouseDragMode(0, nullptr);
  if (targetRef) target->SetChangeFlags(target->ChangeFlags | kChangedAll);
  return placed.Get();
}

void TPartPlacement::MakePartTransparent(TObj* part) {
  TObjRef self = part;
  if (part->Kind != kKindImage && part->Kind != kKindImageCompressed) part->ConvertToType(kKindImage, nullptr);
  auto* image = self ? part->GetTypeData<TImageObjData>() : nullptr;
  if (!image) return;
  const TRect box = part->GetBoxRect();
  const int frames = image->FrameCount();
  // Each frame's raw pixels over the box are read, their background colour made transparent, and
  // the result stored back. Frames without pixels are skipped. An empty box stops the loop.
  for (int i = 0; i < frames && self; ++i) {
    TImg picture(box);
    if (!picture.HasPixels()) return;
    TVFile* pixels = image->GetFramePixels(i, true);
    if (!pixels) continue;
    ReadRawArea(picture, pixels, picture.Bounds);
    MakeBackgroundTransparent(picture, Transparency, ContainerFormat::BoardColour(part->GetPFile()));
    image->SetFrameImage(i, &picture, nullptr);
  }
  if (!self) return;
  const TRect content = UniteRects(image->GetContentRect(), part->GetUnionBounds(part, 1, 1, true));
  // The bounds are set to the union of content and union bounds, only when that union is
  // non-empty.
  if (content.right > content.left && content.bottom > content.top) part->SetBoundsRect(content, nullptr);
}
