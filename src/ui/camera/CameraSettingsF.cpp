/*
 * Holds the camera settings dialog, which edits either one camera part or the board's four default
 * camera words. Load fills the fields from the part's Text, the flags in Tag16's high byte and its
 * shown and requested sizes, or from the words through ChoicesFromDefaults. OKBtnClick then gives
 * the part the choices, reconnecting it when its camera changed, or packs the fields back into the
 * words. Each public entry runs through WithBoard, which points Defaults at a copy of the engine's
 * words for one call and writes them back only when they changed. ApplyDefaultsToBoardCamera
 * replays newly written defaults onto the board camera by loading them for it and pressing OK.
 */
#include "ui/camera/CameraSettingsF.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "board/TmExeDM.h"
#include "media/camera/CameraFrame.h"
#include "media/camera/CameraSettings.h"
#include "media/camera/CaptureImageF.h"
#include "model/Obj.h"
#include "parts/ExeObjData.h"
#include "platform/CameraDevice.h"
#include "ui/editors/ColorEditDialogF.h"

namespace {

std::unique_ptr<TCameraSettingsF> Instance;

// Display item shown as full screen: for a part, it means the parent's size rather than a fixed
// size.
constexpr int kParentDisplayItem = 3;
// Indices of the extra "(WxH)" entry for a size none of the fixed items match.
constexpr int kOwnDisplayItem = 7;
constexpr int kOwnCaptureItem = 14;
// Masks a colour to its 24 RGB bits.
constexpr std::uint32_t kWhite = 0xFFFFFF;
// Marks set on the colour word and on the flags word when the defaults are written.
constexpr std::uint32_t kColourMark = 0x1000000;
constexpr std::uint32_t kStoredMark = 0x80000000u;
// Flags of the camera word's high byte, and of the defaults' flags word.
constexpr int kPartTransparent = 0x01, kPartMirrorLeftRight = 0x10, kPartMirrorTopBottom = 0x20,
              kPartNoMatch = 0x40;
// The same options as bits of the defaults' flags word.
constexpr std::uint32_t kTransparentBit = 0x100000, kMirrorLeftRightBit = 0x400000,
                        kMirrorTopBottomBit = 0x800000, kNoMatchBit = 0x1000000;

std::string SizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }
std::string OwnSizeText(int width, int height) { return "(" + SizeText(width, height) + ")"; }

// The list holds its fixed items and, at index own, an entry for a size none
// of them is.
void SetOwnItem(std::vector<std::string>& items, std::size_t own, const std::string& text) {
  // If the fixed list is shorter than own, empty texts fill the gap.
  if (items.size() <= own) items.resize(own + 1);
  items[own] = text;
}

// Halves round up: 2.5 gives 3, 320.4 gives 320.
int Rounded(double value) { return static_cast<int>(std::trunc(value + 0.5)); }

}  // namespace

std::vector<std::string> TCameraSettingsF::DisplayItemTexts() {
  std::vector<std::string> items;
  for (std::size_t i = 0; i < kDisplaySizes.size(); ++i)
    items.push_back(i == kParentDisplayItem ? "全画面" : SizeText(kDisplaySizes[i].Width, kDisplaySizes[i].Height));
  return items;
}

std::vector<std::string> TCameraSettingsF::CaptureItemTexts() {
  std::vector<std::string> items;
  for (const TCameraSize& size : kCaptureSizes) items.push_back(SizeText(size.Width, size.Height));
  return items;
}

std::vector<std::string> TCameraSettingsF::RecordingItemTexts() {
  return {kRecordingSizes.begin(), kRecordingSizes.end()};
}

std::vector<std::string> TCameraSettingsF::IntervalItemTexts() {
  return {"0.1", "0.2", "0.5", "1", "2", "5", "10", "30", "60", "180"};
}

std::uint32_t TCameraSettingsF::PureColour(int item) {
  // Bit 0 is red, bit 1 green and bit 2 blue: item 1 is 0xFF0000, item 6 is 0x00FFFF and item 7 is
  // white, which matches the field defaults ColourItem 7 and ColourTag 0xFFFFFF.
  return (item & 1 ? 0xFF0000u : 0u) | (item & 2 ? 0x00FF00u : 0u) | (item & 4 ? 0x0000FFu : 0u);
}

void TCameraSettingsF::LoadSettings(TObj* part, bool boardDefaults) {
  // Without Defaults, all-zero words are loaded.
  Load(part, boardDefaults, Defaults ? *Defaults : std::array<std::int32_t, 4>{});
}

void TCameraSettingsF::SetDefaultBtnClick() {
  // If the edited part has gone, Load would clear LoadedForPart; restoring it keeps OK from
  // turning into a write of the defaults.
  const bool forPart = LoadedForPart;
  Load(EditedPart.Get(), true, {});
  LoadedForPart = forPart;
}

void TCameraSettingsF::Load(TObj* part, bool boardDefaults, const std::array<std::int32_t, 4>& words) {
  // A new load starts with nothing applied.
  SettingsApplied = false;
  EditedPart = part;
  LoadedForPart = part != nullptr;
  Caption = part ? "カメラ設定 - " + part->Name : "カメラ設定";
  const std::vector<std::string> names = CameraDeviceNames();
  Devices.clear();
  for (std::size_t i = 0; i < names.size(); ++i) Devices.push_back(std::to_string(i) + ":" + names[i]);
  if (Devices.empty()) Devices.push_back(kNoCamera);
  const int camera = part ? TCaptureImageF::CameraOf(part) : -1;
  // A part's camera outside the device list falls back to item 0; the defaults path below sets it
  // again from the words.
  DeviceItem = camera >= 0 && camera < static_cast<int>(names.size()) ? camera : 0;
  DisplayItems = DisplayItemTexts();
  CaptureItems = CaptureItemTexts();
  // The part's own values are read only when boardDefaults is false; otherwise the words fill the
  // fields and the part stays the one OK applies them to.
  if (part && !boardDefaults) {
    LoadPart(*part);
    return;
  }
  const TCameraChoices c = ChoicesFromDefaults(words);
  CaptureItem = c.CaptureItem;
  DisplayItem = c.DisplayItem;
  Transparent = c.Transparent;
  MirrorLeftRight = c.MirrorLeftRight;
  MirrorTopBottom = c.MirrorTopBottom;
  MatchScreen = c.MatchScreen;
  // Devices includes the placeholder, so with no camera, camera 0 picks the placeholder item.
  DeviceItem = c.Camera < static_cast<int>(Devices.size()) ? c.Camera : 0;
  RecordingItem = c.RecordingItem;
  Interval = c.Interval;
  SelectColour(c.Colour);
}

void TCameraSettingsF::LoadPart(TObj& part) {
  // Shown size is scale times size, rounded: scale 0.5 of width 641 gives 321.
  const int shownWidth = Rounded(part.GetLocalScaleX() * part.Width);
  const int shownHeight = Rounded(part.GetLocalScaleY() * part.Height);
  int requestedWidth = 0, requestedHeight = 0;
  TCaptureImageF::GetRequestedSize(&part, requestedWidth, requestedHeight);
  const std::string& text = part.Text;
  const std::size_t comma = text.find(',');
  // Used when Text holds no interval.
  Interval = "0.2";
  RecordingItem = 1;
  // The interval is a real number: "0.5" leads with a number that is not 0.
  if (comma != std::string::npos && std::strtod(text.c_str(), nullptr) != 0) {
    // Text "1,X,..." gives Interval "1", and RecordingItem the index of X, staying 1 when X
    // matches no recording size.
    Interval = text.substr(0, comma);
    const std::size_t next = text.find(',', comma + 1);
    const std::string size = text.substr(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1);
    for (std::size_t i = 0; i < kRecordingSizes.size(); ++i)
      if (size == kRecordingSizes[i]) RecordingItem = static_cast<int>(i);
  }
  // Tag16's high byte holds these option flags; its low byte holds the camera number.
  const int flags = part.Tag16 >> 8;
  Transparent = flags & kPartTransparent;
  MirrorLeftRight = flags & kPartMirrorLeftRight;
  MirrorTopBottom = flags & kPartMirrorTopBottom;
  MatchScreen = !(flags & kPartNoMatch);
  DisplayItem = -1;
  for (std::size_t i = 0; i < kDisplaySizes.size() && DisplayItem < 0; ++i) {
    const bool parent = i == kParentDisplayItem;
    // Without a parent, the full-screen item gets -1 for both sides in place of a size.
    const int w = parent ? (part.Parent ? part.Parent->Width : -1) : kDisplaySizes[i].Width;
    const int h = parent ? (part.Parent ? part.Parent->Height : -1) : kDisplaySizes[i].Height;
    if (w == shownWidth && h == shownHeight) DisplayItem = static_cast<int>(i);
  }
  // A shown size that matches no item gets the own "(WxH)" entry at index 7.
  if (DisplayItem < 0) {
    SetOwnItem(DisplayItems, kOwnDisplayItem, OwnSizeText(shownWidth, shownHeight));
    DisplayItem = kOwnDisplayItem;
  }
  CaptureItem = -1;
  for (std::size_t i = 0; i < kCaptureSizes.size() && CaptureItem < 0; ++i)
    if (kCaptureSizes[i].Width == requestedWidth && kCaptureSizes[i].Height == requestedHeight)
      CaptureItem = static_cast<int>(i);
  if (CaptureItem < 0) {
    SetOwnItem(CaptureItems, kOwnCaptureItem, OwnSizeText(requestedWidth, requestedHeight));
    CaptureItem = kOwnCaptureItem;
  }
  SelectColour(TransparentColourOfText(text));
}

void TCameraSettingsF::SelectColour(std::uint32_t colour) {
  ColourTag = colour;
  ColourItem = kChooseColourItem;
  // ColourItem stays 8 ("設定") when no pure colour equals the colour.
  for (int i = 0; i < kChooseColourItem; ++i)
    if (PureColour(i) == colour) ColourItem = i;
}

void TCameraSettingsF::TrColorComboBoxChange(int item) {
  if (item >= 0 && item < kChooseColourItem) {
    ColourItem = item;
    ColourTag = PureColour(item);
    return;
  }
  if (item != kChooseColourItem) return;
  // The colour dialog edits a copy of the current colour, which is kept afterwards, masked to 24
  // bits.
  std::int32_t colour = static_cast<std::int32_t>(ColourTag);
  TColorEditDialogF picker;
  picker.EditTargetColor(&colour, "");
  picker.ShowModal();
  ColourItem = kChooseColourItem;
  ColourTag = static_cast<std::uint32_t>(colour) & kWhite;
}

void TCameraSettingsF::OKBtnClick() {
  // With no part loaded, OK writes the defaults; if a loaded part has gone, OK does nothing.
  if (!LoadedForPart) {
    WriteDefaults();
    return;
  }
  if (TObj* part = EditedPart.Get()) ApplyToPart(*part);
}

void TCameraSettingsF::ApplyToPart(TObj& part) {
  // With only the placeholder listed there is no camera to choose, so the part keeps its own.
  const bool anyDevice = Devices.empty() || Devices.front() != kNoCamera;
  const int camera = anyDevice ? DeviceItem : TCaptureImageF::CameraOf(&part);
  part.Memo = kCameraPartHint;
  // A changed camera is disconnected, stored in Tag16's low byte, then connected again.
  if (camera != TCaptureImageF::CameraOf(&part)) {
    if (CaptureImageF) CaptureImageF->DisconnectCamera(&part, true);
    part.Tag16 = static_cast<std::uint16_t>((part.Tag16 & 0xFF00) | (camera & 0xFF));
    if (CaptureImageF) CaptureImageF->ConnectCamera(&part);
  }
  TCameraChoices c;
  c.Camera = camera;
  c.CaptureItem = CaptureItem;
  c.DisplayItem = DisplayItem;
  c.RecordingItem = RecordingItem;
  c.Transparent = Transparent;
  c.MirrorLeftRight = MirrorLeftRight;
  c.MirrorTopBottom = MirrorTopBottom;
  c.MatchScreen = MatchScreen;
  c.Interval = Interval;
  c.Colour = ColourTag;
  ApplyCameraChoices(part, c, BoardWidth, BoardHeight);
  if (auto* data = part.GetTypeData<TExeObjData>()) data->SetImage(nullptr);
  part.SetMouseDragMode(0, nullptr);
  if (CaptureImageF) CaptureImageF->SendRequestedSize(&part);
  SettingsApplied = true;
  // With EditedPart cleared and LoadedForPart still set, a second OK does nothing.
  EditedPart = nullptr;
}

void TCameraSettingsF::WriteDefaults() {
  if (!Defaults) return;
  std::array<std::int32_t, 4>& words = *Defaults;
  // Bits 0-4 hold the display item, bits 8-15 the capture item, bits 20 and 22-24 the options, and
  // bit 31 the mark. Display 2, capture 5, no options and matching on give 0x80000502.
  const std::uint32_t flags = kStoredMark | (static_cast<std::uint32_t>(DisplayItem) & 0x1F) |
                              (static_cast<std::uint32_t>(CaptureItem) & 0xFF) << 8 |
                              (Transparent ? kTransparentBit : 0) | (MirrorLeftRight ? kMirrorLeftRightBit : 0) |
                              (MirrorTopBottom ? kMirrorTopBottomBit : 0) | (MatchScreen ? 0 : kNoMatchBit);
  words[0] = static_cast<std::int32_t>(flags);
  // The interval is stored in hundredths, truncated, and is at least 1: "0.2" gives 20, while text
  // that is not a number, or not finite, gives 1.
  const double typed = std::strtod(Interval.c_str(), nullptr);
  const double hundredths = std::isfinite(typed) ? std::trunc(typed * 100) : 0;
  words[1] = static_cast<std::int32_t>(std::clamp(hundredths, 1.0, 2147483647.0));
  // The camera is in the low 16 bits and the recording item plus one in the high 16: camera 0 with
  // item 1 gives 0x00020000.
  words[2] = static_cast<std::int32_t>((static_cast<std::uint32_t>(DeviceItem) & 0xFFFF) |
                                       static_cast<std::uint32_t>(RecordingItem + 1) << 16);
  words[3] = static_cast<std::int32_t>((ColourTag & kWhite) | kColourMark);
  // Flagged only while the board camera exists, for ApplyDefaultsToBoardCamera to pick up.
  if (CaptureImageF && CaptureImageF->BoardCamera) BoardCameraDefaultsChanged = true;
}

TCameraSettingsF& CameraSettingsF() {
  // One dialog per process, made on first use.
  if (!Instance) Instance = std::make_unique<TCameraSettingsF>();
  return *Instance;
}

namespace {

// Runs use on the dialog with the board's size and a copy of the engine's
// default words, which go back to the engine when the dialog changed them.
template <class Use>
void WithBoard(Use&& use) {
  TCameraSettingsF& dialog = CameraSettingsF();
  // The dialog only ever sees a local copy, and Defaults points at it only during use. The engine
  // gets the words back through SetCameraDefaults only when they differ.
  std::array<std::int32_t, 4> words = TmExeDM ? TmExeDM->CameraDefaults : std::array<std::int32_t, 4>{};
  dialog.Defaults = TmExeDM ? &words : nullptr;
  const TObj* board = TmExeDM ? TmExeDM->BoardPart : nullptr;
  dialog.BoardWidth = board ? board->Width : 0;
  dialog.BoardHeight = board ? board->Height : 0;
  use(dialog);
  dialog.Defaults = nullptr;
  if (TmExeDM && words != TmExeDM->CameraDefaults) TmExeDM->Window().SetCameraDefaults(words);
}

}  // namespace

void ShowCameraSettings(TObj* part) {
  WithBoard([part](TCameraSettingsF& dialog) {
    dialog.LoadSettings(part, false);
    dialog.ShowModal();
    // The part is released once the dialog closes.
    dialog.EditedPart = nullptr;
  });
}

void ShowCameraDefaults() {
  WithBoard([](TCameraSettingsF& dialog) {
    dialog.LoadSettings(nullptr, true);
    dialog.ShowModal();
  });
}

void ApplyDefaultsToBoardCamera() {
  WithBoard([](TCameraSettingsF& dialog) {
    // The flag is cleared before applying, so each change reaches the camera once.
    if (!dialog.BoardCameraDefaultsChanged) return;
    dialog.BoardCameraDefaultsChanged = false;
    TObj* camera = CaptureImageF ? CaptureImageF->BoardCamera.get() : nullptr;
    if (!camera) return;
    // Loading the board camera with boardDefaults fills the fields from the words and keeps the
    // camera as OK's target, so OK applies the defaults to it without writing the words.
    dialog.LoadSettings(camera, true);
    dialog.OKBtnClick();
  });
}
