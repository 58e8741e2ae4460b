// Copy and cut: the part's picture, marked as ours, with its text on the
// clipboard, and a private copy of the part kept by the window.

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "board/ClipboardCommands.h"
#include "board/ClipboardHost.h"
#include "board/CopyMarker.h"
#include "board/TmExeDM.h"
#include "core/DecodedImage.h"
#include "core/Img.h"
#include "core/Messages.h"
#include "core/Png.h"
#include "model/DrawImages.h"
#include "model/Obj.h"
#include "platform/Desktop.h"
#include "script/RunSelection.h"
#include "storage/ContainerFormat.h"
#include "storage/PFile.h"

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

std::uint32_t OpaqueBoardColour(const TObj* board) {
  return ContainerFormat::BoardColour(board ? board->GetPFile() : nullptr) | kOpaque;
}

// The part at scale 1 with its shown parts over the board's colour, as PNG
// bytes; empty when it shows nothing or is too large to hold.
std::string MarkedPicture(TObj* part, std::uint32_t background, std::uint32_t instance) {
  const TRect bounds = part->GetUnionBounds(part, 1, 1, false);
  if (bounds.IsEmpty() || !IsSanePictureSize(bounds.right - bounds.left, bounds.bottom - bounds.top)) return {};
  TImg picture(bounds, background);
  if (!picture.HasPixels()) return {};
  part->Draw(part, picture, part->PagePos, 1, 1);
  WriteCopyMarker(picture, instance);
  std::vector<std::uint8_t> png;
  if (!EncodePng(picture.Pixels, picture.Width, picture.Height, picture.Width, true, png)) return {};
  return {png.begin(), png.end()};
}

// The window's private copy: a new root built from the part; a board's pen
// drawing goes into it as image parts.
std::unique_ptr<TObj> ClipCopy(TTmExeDM& engine, TObj* part) {
  if (part == engine.BoardPart) engine.SaveCurrentDrawData();
  std::unique_ptr<TObj> copy(TObj::CreateCopy(nullptr, part, false, -1));
  if (copy && part == engine.BoardPart && !part->Parent) ConvertDrawDataToImages(part, copy.get(), -1);
  return copy;
}

}  // namespace

void CopyToClipboard(TTmExeDM& engine, TMenuItemId item, TClipboardHost& host) {
  TObj* board = engine.BoardPart;
  if (!board) return;
  // The drawing goes into the board first, so that a page copy holds it.
  engine.SaveCurrentDrawData();
  TObj* selected = SelectedPart();
  std::unique_ptr<TObj> page;
  TObjRef q = selected && (selected == board || board->Contains(selected)) ? selected : nullptr;
  if (!q) {
    page = board->ExtractPage(board->CurPage);
    ConvertDrawDataToImages(page.get(), nullptr, -1);
    q = page.get();
  }
  const std::uint32_t instance = host.InstanceId();

  TClipboardContent content;
  std::string picture = MarkedPicture(q.Get(), OpaqueBoardColour(board), instance);
  if (!picture.empty()) content.formats.emplace_back(kCopyPictureType, std::move(picture));
  content.formats.emplace_back(kCopyMarkerType, CopyMarkerText(instance));
  if (!q->Text.empty()) {
    content.formats.emplace_back("text/plain;charset=utf-8", q->Text);
    content.formats.emplace_back("text/plain", q->Text);
  }
  CurrentDesktop().WriteClipboard(content);

  SetProgressTitle("複写中 - " + q->Name, false);
  host.KeepClipObject(q ? ClipCopy(engine, q.Get()) : nullptr);
  SetProgressTitle("", false);

  if (item == TMenuItemId::Cut && q && q->Parent) {
    TObj* parent = q->Parent;
    if (SelectedPart() == q.Get()) SelectPart(nullptr);
    q->DeleteFromPage(static_cast<int>(std::floor(parent->PagePos)), nullptr);
  }
}
