/*
 * Edits a part's connectors in a modal dialog: a list of connector lines, edits for position,
 * radius, kind and bound variable, and a preview of the part with its connectors drawn on it.
 * RefreshList fills the list and edits from the part, ConnectorListBoxClick and ShowSelection
 * carry a chosen line into the edits, and ApplyEdits writes them back. After each change the part
 * is disconnected, its connectors are updated and its change flags are raised.
 * EditConnectorsModally sets the target, shows the dialog, hides it and clears the target, in that
 * order, between the link journal's before and after calls.
 */
#include "ui/editors/ConnectorEditF.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "core/NumberText.h"
#include "journal/CommToBLink.h"
#include "model/Connector.h"
#include "model/Obj.h"
#include "model/PartTransform.h"
#include "model/ProgramFormat.h"
#include "script/Prog.h"
#include "script/RunSelection.h"
#include "script/Values.h"
#include "ui/editors/HintEditF.h"

namespace {

// Created on first use by ConnectorEditF and kept for the process.
std::unique_ptr<TConnectorEditF> Instance;

// OR'd into the part's change flags after every connector edit, add or delete.
constexpr std::uint8_t kConnectorChangeFlags = 0x73;
constexpr int kPreviewMargin = 24;
constexpr std::int32_t kNewRadius = 10;

// The kind box's index of each kind, and back; a kind outside the list shows
// item 1, no item reads as a fixed input.
constexpr std::array<std::int8_t, 6> kKindOfItem = {kConnectorFixedInput, kConnectorFixedOutput,  kConnectorDeform,
                                                    kConnectorDeformRotate, kConnectorJoinAuto, kConnectorJoinFixed};
constexpr std::array<const char*, 6> kKindTags = {" [接続用(自動)]", " [変形用]", " [固定用(入力)]",
                                                  " [変形用(回転)]", " [固定用(出力)]", " [接続用(固定)]"};

// Unknown kinds fall back to item 1 rather than failing.
int ItemOfKind(int kind) {
  for (std::size_t i = 0; i < kKindOfItem.size(); ++i)
    if (kKindOfItem[i] == kind) return static_cast<int>(i);
  return 1;
}

// An out-of-range item, such as -1 for no selection, reads as a fixed input.
std::int8_t KindOfItem(int item) {
  return item >= 0 && item < static_cast<int>(kKindOfItem.size()) ? kKindOfItem[static_cast<std::size_t>(item)]
                                                                    : static_cast<std::int8_t>(kConnectorFixedInput);
}

// The user's y points up.
double ShownY(double y) { return std::abs(y) < 1e-10 ? 0.0 : -y; }

// A text that does not parse to a finite number, such as an empty edit, reads as 0.
double ReadNumber(const std::string& text) {
  const double value = ParseNumberText(text);
  return std::isfinite(value) ? value : 0.0;
}

// Output longer than 95 characters is cut off by snprintf.
std::string Format(const char* format, double a, double b) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, format, a, b);
  return buffer;
}

// Shown as "x,y" with y flipped, e.g. X=12, Y=-3 gives "12.0,3.0"; ShownY's zero test keeps a
// stored 0 from showing as "-0.0".
std::string PositionText(const TConnector& c) { return Format("%.1f,%.1f", c.X, ShownY(c.Y)); }

// The line ends with the bound variable's name, after a space even when the name is empty.
std::string LineText(int i, const TConnector& c) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "ｺﾈｸﾀ%d (X=%.1f,Y=%.1f),%d", i, c.X, ShownY(c.Y), static_cast<int>(c.Radius));
  std::string line = buffer;
  if (c.Kind >= 0 && c.Kind < static_cast<int>(kKindTags.size())) line += kKindTags[static_cast<std::size_t>(c.Kind)];
  return line + " " + c.BoundVariableName();
}

std::string Preset(int x, int y, const char* where) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%d,%d (%s)", x, y, where);
  return buffer;
}

}  // namespace

const char* const TConnectorEditF::kKindItems[6] = {"固定用ｺﾈｸﾀ（入力）", "固定用ｺﾈｸﾀ（出力）", "変形用ｺﾈｸﾀ",
                                                    "変形用ｺﾈｸﾀ（回転）", "接続用ｺﾈｸﾀ（自動）", "接続用ｺﾈｸﾀ（固定）"};

// Resets the selection and view offset before the list is rebuilt, so that RefreshList's click
// always redraws into the new preview picture.
void TConnectorEditF::FormShow() {
  Caption = "ｺﾈｸﾀ編集 - " + (TargetPart ? TargetPart->Name : std::string());
  Selected = -1;
  OffsetX = OffsetY = 0;
  Dragging = false;
  RefreshList(-1);
  Preview = std::make_unique<TImg>(kPreviewWidth, kPreviewHeight);
  DrawPreview();
}

// Updates the part's connectors once more before the preview picture is dropped.
void TConnectorEditF::FormHide() {
  if (TargetPart) TargetPart->UpdateConnectors(nullptr);
  Preview.reset();
}

// An index of 0 or more rewrites only that line and the position text, and does nothing when the
// index is past either the connectors or the lines; -1 rebuilds everything.
void TConnectorEditF::RefreshList(int index) {
  TObj* part = TargetPart.Get();
  if (!part) {
    Lines.clear();
    ListIndex = -1;
    ShowSelection(-1);
    return;
  }
  if (index >= 0) {
    if (index >= static_cast<int>(part->Connectors.size()) || index >= static_cast<int>(Lines.size())) return;
    const TConnector& c = *part->Connectors[static_cast<std::size_t>(index)];
    Lines[static_cast<std::size_t>(index)] = LineText(index, c);
    PosText = PositionText(c);
    if (PosItems.empty()) PosItems.emplace_back();
    PosItems[0] = PosText;
    return;
  }
  Lines.clear();
  for (std::size_t i = 0; i < part->Connectors.size(); ++i)
    Lines.push_back(LineText(static_cast<int>(i), *part->Connectors[i]));
  // The position box offers five presets from the half sizes, e.g. a 100x60 part gives "-50,0
  // (左側)" and "0,30 (上側)".
  const int w = part->Width / 2, h = part->Height / 2;
  PosText.clear();
  PosItems = {Preset(0, 0, "中央"), Preset(-w, 0, "左側"), Preset(w, 0, "右側"), Preset(0, h, "上側"), Preset(0, -h, "下側")};
  VarText.clear();
  VarItems.clear();
  // Only the part's own variables are offered for binding.
  for (const TVariableEntry& entry : part->Variables)
    if (KeyRelation(entry.Key) == kRelationOwn) VarItems.push_back(entry.Name);
  ListIndex = Lines.empty() ? -1 : 0;
  ConnectorListBoxClick(ListIndex, false);
}

// Updating blocks re-entry while the edits are set; clicking the selected line again deselects it,
// and a call not from a click always redraws.
void TConnectorEditF::ConnectorListBoxClick(int line, bool fromClick) {
  if (Updating) return;
  Updating = true;
  int i = line;
  if (fromClick && i == Selected) i = -1;
  ListIndex = i;
  ShowSelection(i);
  Updating = false;
  if (i != Selected || !fromClick) {
    Selected = i;
    DrawPreview();
  }
}

// Delete is enabled for any index but -1, even one past the connectors; the variable edit shows
// the bound name only when it is one of the offered variables.
void TConnectorEditF::ShowSelection(int i) {
  TObj* part = TargetPart.Get();
  const bool valid = part && i >= 0 && i < static_cast<int>(part->Connectors.size());
  DeleteEnabled = i != -1;
  if (PosItems.empty()) PosItems.emplace_back();
  if (valid) {
    const TConnector& c = *part->Connectors[static_cast<std::size_t>(i)];
    PosEnabled = true;
    PosText = PositionText(c);
    PosItems[0] = PosText;
    SizeEnabled = true;
    SizeText = std::to_string(c.Radius);
    KindIndex = ItemOfKind(c.Kind);
    VarEnabled = true;
    const std::string& name = c.BoundVariableName();
    VarText = std::find(VarItems.begin(), VarItems.end(), name) != VarItems.end() ? name : std::string();
  } else {
    PosEnabled = false;
    PosText.clear();
    PosItems[0].clear();
    SizeEnabled = false;
    SizeText.clear();
    VarEnabled = false;
    VarText.clear();
  }
}

// Reads the edits back into the selected connector; without a comma the whole position text is y
// and x is 0, e.g. "5" gives X=0, Y=-5.
void TConnectorEditF::ApplyEdits() {
  TObj* part = TargetPart.Get();
  if (Updating || !part || Selected < 0 || Selected >= static_cast<int>(part->Connectors.size())) return;
  TConnector& c = *part->Connectors[static_cast<std::size_t>(Selected)];
  double x = 0, y = 0;
  if (const std::size_t comma = PosText.find(','); comma != std::string::npos) {
    x = ReadNumber(PosText.substr(0, comma));
    y = -ReadNumber(PosText.substr(comma + 1));
  } else {
    y = -ReadNumber(PosText);
  }
  const std::int32_t radius = ClampToInt32(ReadNumber(SizeText));
  const std::string name(TrimText(VarText));
  const int variable = ProgF ? ProgF->FindVariableByReference(part, name) : -1;
  const std::int8_t kind = KindOfItem(KindIndex);
  const bool bindingChanges = variable != c.VarIndex;
  // Nothing is redrawn or flagged when every value already matches.
  if (x == c.X && y == c.Y && radius == c.Radius && !bindingChanges && kind == c.Kind) return;
  c.X = x;
  c.Y = y;
  c.Radius = radius;
  if (bindingChanges) c.BindVariableIndex(variable);
  c.Kind = kind;
  DrawPreview();
  RefreshList(Selected);
  // The later steps run only while this reference still holds the part after disconnecting.
  TObjRef alive = part;
  part->DisconnectAll(nullptr);
  if (alive) part->UpdateConnectors(nullptr);
  if (alive) part->SetChangeFlags(part->ChangeFlags | kConnectorChangeFlags);
}

void TConnectorEditF::DeleteBtnClick() {
  TObj* part = TargetPart.Get();
  const int i = Selected;
  if (!part || i < 0 || i >= static_cast<int>(part->Connectors.size())) return;
  TObjRef alive = part;
  part->DeleteConnector(i, nullptr);
  if (!alive) return;
  RefreshList(-1);
  // Selects the same index again, or the line before it when the last was deleted; deleting the
  // only connector leaves -1.
  const int line = i < static_cast<int>(Lines.size()) ? i : i - 1;
  ListIndex = line;
  ConnectorListBoxClick(line, false);
}

void TConnectorEditF::AddBtnClick() {
  TObj* part = TargetPart.Get();
  if (!part) return;
  // Inserts after the listed line; with no line selected (-1) the new connector goes first.
  const int at = std::clamp(ListIndex + 1, 0, static_cast<int>(part->Connectors.size()));
  auto connector = std::make_unique<TConnector>();
  connector->Kind = kConnectorFixedInput;
  connector->Owner = part;
  connector->X = connector->Y = 0;
  connector->Radius = kNewRadius;
  part->Connectors.insert(part->Connectors.begin() + at, std::move(connector));
  RefreshList(-1);
  TObjRef alive = part;
  part->DisconnectAll(nullptr);
  if (!alive) return;
  // The insertion moved the indices the bindings are kept by.
  for (auto& c : part->Connectors) c->BindVariableByName(c->BoundVariableName());
  part->UpdateConnectors(nullptr);
  if (!alive) return;
  part->SetChangeFlags(part->ChangeFlags | kConnectorChangeFlags);
  ListIndex = at;
  ConnectorListBoxClick(at, false);
}

// Scales so the part's bounds plus a margin on each side fit the picture, the larger of the two
// ratios deciding; e.g. bounds 200 wide plus 48 on a 124-pixel width give 2 part units per pixel.
// The 1e-6 floor keeps the scale from being zero.
void TConnectorEditF::DrawPreview() {
  TObj* part = TargetPart.Get();
  if (!Preview || !part) return;
  TImg& img = *Preview;
  const int cw = img.Width, ch = img.Height;
  TRect bounds = part->GetUnionBounds(part, 1, 1, false);
  const double bw = bounds.right - bounds.left + 2.0 * kPreviewMargin;
  const double bh = bounds.bottom - bounds.top + 2.0 * kPreviewMargin;
  Scale = std::max({bw / cw, bh / ch, 1e-6});
  OffsetX = OffsetY = 0;
  if (Selected >= 0 && Selected < static_cast<int>(part->Connectors.size())) {
    const TConnector& c = *part->Connectors[static_cast<std::size_t>(Selected)];
    OffsetX = static_cast<int>(c.X / Scale);
    OffsetY = static_cast<int>(c.Y / Scale);
  }
  img.Fill(0xFFFFFFFFu);
  const double s = 1.0 / Scale;
  // The picture's origin is its centre. Drawn against itself, the part is
  // centred there; the view offset moves the part and its connectors alike,
  // so that the selected connector comes to the centre.
  part->DrawTransformed(nullptr, img, {s, 0, static_cast<double>(OffsetX), 0, s, static_cast<double>(OffsetY)},
                        part->PagePos, TSampling::Smooth);
  // The connectors are drawn through this transform, built from the scale and the negated view
  // offsets and then inverted.
  TPartTransform transform;
  transform.fa = s;
  transform.fc = -OffsetX;
  transform.fe = s;
  transform.ff = -OffsetY;
  transform.InvertForward();
  for (std::size_t n = 0; n < part->Connectors.size(); ++n) part->DrawConnector(&img, static_cast<int>(n), transform, s);
  // A green cross through the centre, half seen through.
  auto blend = [](std::uint32_t& pixel) {
    // Mixes the pixel about half with green: white becomes 128,255,128, black 0,127,0.
    const std::uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    pixel = 0xFF000000u | ((128 * r) / 255) << 16 | ((128 * g + 127 * 255) / 255) << 8 | (128 * b) / 255;
  };
  // The horizontal pass skips the centre column so that its pixel is not blended twice.
  for (int y = 0; y < ch; ++y) blend(img.Pixels[static_cast<std::size_t>(y) * cw + cw / 2]);
  for (int x = 0; x < cw; ++x)
    if (x != cw / 2) blend(img.Pixels[static_cast<std::size_t>(ch / 2) * cw + x]);
}

// With a connector selected, a press starts dragging it from its position rounded to the nearest
// half unit, e.g. 3.26 becomes 3.5; otherwise the connector nearest the press, in part units from
// the picture centre, is selected, the first one winning ties.
void TConnectorEditF::PreviewMouseDown(int x, int y) {
  TObj* part = TargetPart.Get();
  if (!part) return;
  if (Selected >= 0 && Selected < static_cast<int>(part->Connectors.size())) {
    const TConnector& c = *part->Connectors[static_cast<std::size_t>(Selected)];
    Dragging = true;
    PressX = x;
    PressY = y;
    StartX = std::floor(2 * c.X + 0.5) / 2;
    StartY = std::floor(2 * c.Y + 0.5) / 2;
    return;
  }
  if (Lines.empty() || part->Connectors.empty()) return;
  const double px = (x - kPreviewWidth / 2) * Scale, py = (y - kPreviewHeight / 2) * Scale;
  int best = 0;
  double bestDistance = INFINITY;
  for (std::size_t n = 0; n < part->Connectors.size(); ++n) {
    const TConnector& c = *part->Connectors[n];
    const double d = (c.X - px) * (c.X - px) + (c.Y - py) * (c.Y - py);
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<int>(n);
    }
  }
  ListIndex = best;
  ConnectorListBoxClick(best, false);
}

// The position is the drag start minus the pointer's travel since the press scaled to part units;
// only the moved connector's line is refreshed.
void TConnectorEditF::PreviewMouseMove(int x, int y) {
  TObj* part = TargetPart.Get();
  if (!Dragging || !part || Selected < 0 || Selected >= static_cast<int>(part->Connectors.size())) return;
  TConnector& c = *part->Connectors[static_cast<std::size_t>(Selected)];
  c.X = StartX - (x - PressX) * Scale;
  c.Y = StartY - (y - PressY) * Scale;
  DrawPreview();
  RefreshList(Selected);
}

TConnectorEditF& ConnectorEditF() {
  if (!Instance) Instance = std::make_unique<TConnectorEditF>();
  return *Instance;
}

// AfterConnectorChange is sent only when the part still exists after the dialog closes.
void EditConnectorsModally(TObj* part) {
  if (!part) return;
  TObjRef self = part;
  if (CommToBLinkF) CommToBLinkF->BeforeConnectorChange(part, nullptr);
  TConnectorEditF& editor = ConnectorEditF();
  editor.SetTarget(part);
  editor.FormShow();
  editor.ShowModal();
  editor.FormHide();
  editor.SetTarget(nullptr);
  if (self && CommToBLinkF) CommToBLinkF->AfterConnectorChange(part, nullptr);
}

// Part selection is cleared before editing, and the hint editor's part info is refreshed
// afterwards when that editor is visible.
void EditConnector(TObj* part) {
  if (!part) return;
  SelectPart(nullptr);
  EditConnectorsModally(part);
  if (HintEditF().Visible) HintEditF().RefreshPartInfo();
}
