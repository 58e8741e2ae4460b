// The page clearing actions of the pen panel and the button commands, and
// the swap of the page drawing with the page's background picture.
#include <vector>

#include "board/ClearAction.h"
#include "board/LayerPixel.h"
#include "board/TmDrawDataCache.h"
#include "board/TmExeDM.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "parts/ImageObjData.h"
#include "storage/ImgRawStream.h"

namespace {

// Only these kinds are treated as having a background picture held in TImageObjData page frames.
bool IsImageKind(int kind) { return kind == kKindImage || kind == kKindImageCompressed; }

// The nearest of the four levels to an 8-bit channel.
int NearestLevel(std::uint32_t channel) { return static_cast<int>((channel * 3 + 128) / 255); }

// Parts whose drag mode puts them in the background layer.
bool InBackgroundLayer(const TObj& part) { return (part.MouseFlags & 0x0F) > 5; }

}  // namespace

// Numbers 4 and 6, like any other number outside the enum's values, give no action.
std::optional<TClearAction> ClearActionFromNumber(std::int32_t number) {
  switch (number) {
    case 1: return TClearAction::Drawing;
    case 2: return TClearAction::RestoreSnapshot;
    case 3: return TClearAction::Page;
    case 5: return TClearAction::Background;
    case 7: return TClearAction::SwapWithBackground;
    case 8: return TClearAction::UndoHistory;
    default: return std::nullopt;
  }
}

// Button codes other than the five clear commands give no action, and no button maps to
// RestoreSnapshot.
std::optional<TClearAction> ClearActionOfButton(ToolButtonCode code) {
  switch (code) {
    case ToolButtonCode::ClearDraw: return TClearAction::Drawing;
    case ToolButtonCode::ClearImage: return TClearAction::Background;
    case ToolButtonCode::ExchangeDrawAndImage: return TClearAction::SwapWithBackground;
    case ToolButtonCode::ClearPage: return TClearAction::Page;
    case ToolButtonCode::ClearUndo: return TClearAction::UndoHistory;
    default: return std::nullopt;
  }
}

// Returns 1 when the page had a drawing that was cleared, else 0.
int TTmExeDM::ClearPageDrawing() { return ClearPageDrawingIfAny() ? 1 : 0; }

void TTmExeDM::ClearDrawDataMItemClick() { ClearDrawing(TClearAction::Drawing); }

void TTmExeDM::ClearDrawing(TClearAction action) {
  TObj* board = BoardPart;
  // Removing parts can leave BoardPart pointing at another board, so the flags are set only while
  // it is still the board this call began with.
  const auto markChanged = [this, board] {
    if (BoardPart == board) board->SetChangeFlags(board->ChangeFlags | kChangedAll);
  };
  switch (action) {
    case TClearAction::Drawing:
      // The snapshot comes before the clear so that RestoreSnapshot can bring the drawing back one
      // step.
      SaveDrawSnapshot();
      ClearPageDrawingIfAny();
      break;
    case TClearAction::RestoreSnapshot:
      RestoreDrawSnapshot();
      break;
    case TClearAction::Page:
      // Goes through Drawing so that the snapshot is taken here too.
      ClearDrawing(TClearAction::Drawing);
      if (board) {
        TObjRef self = board;
        RemovePageParts([](const TObj&) { return true; });
        // Removing parts can delete the board itself; the emptied reference stops the rest.
        if (!self) break;
        ClearBackgroundPicture();
        markChanged();
      }
      break;
    case TClearAction::Background:
      if (board) {
        TObjRef self = board;
        ClearPageBackground();
        if (!self) break;
        // A see-through, presentation or camera backdrop gives way to the
        // plain background colour.
        if (board->GetPageBackgroundRaw(board->CurPage) != 0) board->SetPageBackground(0, nullptr);
        markChanged();
      }
      break;
    case TClearAction::SwapWithBackground:
      if (board) {
        SwapDrawingAndBackground();
        markChanged();
      }
      break;
    case TClearAction::UndoHistory:
      if (CommToBLinkF) CommToBLinkF->ClearUndoHistory();
      SetUndoRedoState(false, false);
      break;
  }
}

// Parts that match which on the current page are collected as references before any deletion,
// because deleting changes the page's state list. They are then deleted last to first, stopping if
// the board goes and skipping parts whose parent is no longer the board.
void TTmExeDM::RemovePageParts(bool (*which)(const TObj& part)) {
  TObj* board = BoardPart;
  if (!board) return;
  TObjRef self = board;
  const int page = board->CurPage;
  const TStateList* states = board->StatesOf(page);
  if (!states) return;
  std::vector<TObjRef> parts;
  for (const auto& state : *states)
    if (state->Child && which(*state->Child)) parts.emplace_back(state->Child);
  for (auto it = parts.rbegin(); it != parts.rend() && self; ++it)
    if (TObj* part = it->Get(); part && part->Parent == board) part->DeleteFromPage(page, nullptr);
}

// The old frame pixels are read first, so that the journal gets both the old and the new picture
// of the change.
void TTmExeDM::ClearBackgroundPicture() {
  TObj* board = BoardPart;
  if (!board || !IsImageKind(board->Kind)) return;
  if (TImageObjData* image = board->GetTypeData<TImageObjData>()) {
    const int page = board->CurPage;
    TImg old(board->Width, board->Height);
    if (TVFile* frame = image->GetFramePixels(page, false); frame && old.HasPixels()) ReadRawArea(old, frame, old.Bounds);
    TImg blank(board->Width, board->Height);
    TObjRef self = board;
    image->SetFrameImage(page, &blank, nullptr);
    if (self && CommToBLinkF) CommToBLinkF->NotifyPartImageChange(board, &blank, page, nullptr, &old);
  }
}

// Background-layer parts go first; each later step runs only while the board still exists.
void TTmExeDM::ClearPageBackground() {
  TObj* board = BoardPart;
  if (!board) return;
  TObjRef self = board;
  RemovePageParts(InBackgroundLayer);
  if (self) ClearBackgroundPicture();
  if (self) board->SetChangeFlags(board->ChangeFlags | kChangedAll);
}

// Both directions scale by nearest neighbour. With an image 200 rows high and a drawing 100 rows
// high, image row 150 reads drawing row 75.
void TTmExeDM::SwapDrawingAndBackground() {
  TObj* board = BoardPart;
  TImageObjData* image = board && IsImageKind(board->Kind) ? board->GetTypeData<TImageObjData>() : nullptr;
  // A see-through, presentation or camera backdrop has no picture of its own
  // to take into the drawing.
  if (!image || board->GetPageBackgroundRaw(board->CurPage) != 0) return;
  const std::int64_t iw = board->Width, ih = board->Height;
  if (iw <= 0 || ih <= 0) return;
  TVFile* frame = image->GetFramePixels(board->CurPage, false);
  TImg old(board->Width, board->Height);
  if (!old.HasPixels()) return;
  if (frame) ReadRawArea(old, frame, old.Bounds);
  SelectPageDrawData();
  if (!DrawBuffer) return;
  // The snapshot is taken before the drawing is overwritten below, so the previous drawing can
  // come back.
  SaveDrawSnapshot();

  const std::int64_t dw = DrawWidth, dh = DrawHeight;
  TImg fresh(board->Width, board->Height);
  if (!fresh.HasPixels()) return;
  for (std::int64_t i = 0; i < ih; ++i)
    for (std::int64_t j = 0; j < iw; ++j) {
      const std::uint8_t p = DrawBuffer[(dh * i / ih) * dw + dw * j / iw];
      // Layer levels 0 to 3 times 85 give channels of 0, 85, 170 and 255; a pixel whose alpha
      // level is 0 becomes 0 as a whole.
      const std::uint32_t a = LayerAlpha(p) * 85u;
      fresh.Pixels[i * iw + j] =
          a == 0 ? 0u : a << 24 | LayerLevel(p, 0) * 85u << 16 | LayerLevel(p, 1) * 85u << 8 | LayerLevel(p, 2) * 85u;
    }
  TObjRef self = board;
  image->SetFrameImage(board->CurPage, &fresh, nullptr);
  // Setting the frame can delete the board or change BoardPart; in that case the drawing is left
  // as it was.
  if (!self || BoardPart != board) return;
  if (CommToBLinkF) CommToBLinkF->NotifyPartImageChange(board, &fresh, board->CurPage, nullptr, &old);

  std::uint8_t* changed = DrawBuffer + ChangedPlaneOffset;
  for (std::int64_t i = 0; i < dh; ++i)
    for (std::int64_t j = 0; j < dw; ++j) {
      const std::uint32_t c = old.Pixels[(ih * i / dh) * iw + iw * j / dw];
      // NearestLevel rounds: channel 200 gives (600 + 128) / 255 = 2, and channel 255 gives 3.
      const int alpha = NearestLevel(c >> 24);
      const std::uint8_t p = alpha == 0 ? 0
                                        : LayerByte(alpha, NearestLevel((c >> 16) & 0xFF),
                                                    NearestLevel((c >> 8) & 0xFF), NearestLevel(c & 0xFF));
      const std::int64_t at = i * dw + j;
      // Only bytes that differ are written and marked in the changed plane, and DrawingChanged is
      // set as soon as any byte differs.
      if (DrawBuffer[at] == p) continue;
      DrawBuffer[at] = p;
      changed[at] = 1;
      DrawingChanged = 1;
    }
  if (FrontImage) InvalidateBoardRect(FrontImage->Bounds);
  ReportWholePageDrawing();
  SelectPageDrawData();
}
