#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The items of the board's pop-up menu. Commands that carry an item (26, 32,
// 48) carry its id as their number.
enum class TMenuItemId : std::int32_t {
  None = 0,
  Separator,
  // The page sub-menu and one item per page (the item's Tag is its page).
  SelectPage,
  ZeroPage,
  PrvPage,
  NextPage,
  Page,
  // The tool sub-menu.
  Action,
  EraseClick,
  Pen0Click,
  Pen1Click,
  Pen2Click,
  TmDialog,
  ZoomClick,
  RecClick,
  CutterClick,
  ArrowClick,
  PageDialog,
  TextEdit,
  Cut,
  Copy,
  Paste,
  // Layer, opacity, rotation and scale.
  Layer,
  ZMF,
  ZMB,
  ZF,
  ZB,
  ZMFAll,
  ZMBAll,
  TrRate,
  Tr100,
  Tr75,
  Tr50,
  Tr25,
  Tr0,
  Rotate,
  Mag1AndAngle0,
  Angle0,
  LeftRotate,
  Left15,
  Left45,
  Left90,
  Left180,
  Left360,
  RightRotate,
  Right15,
  Right45,
  Right90,
  Right180,
  Right360,
  ApplyMagAndAngle,
  Mag,
  Mag1,
  Mag2,
  Mag05,
  MagH,
  MagV,
  ApplyMag,
  ResizeUsedRect,
  // View and the rest.
  View,
  ObjInfo,
  Anim,
  Grid,
  SimPause,
  ToolBtn,
  HintWin,
  Help,
  D1,
  Zoom100,
  ZoomIn,
  ZoomOut,
  FullScreen,
  Save,
  Print,
  Undo,
  Redo,
  ClearDrawData,
  ColorEdit,
  ObjCalcOrRun,
  ConnectorEdit,
  FindObj,
};

constexpr std::int32_t MenuItemNumber(TMenuItemId id) { return static_cast<std::int32_t>(id); }
// The id of a number a command carried; None for a number that is no item.
constexpr TMenuItemId MenuItemFromNumber(std::int32_t number) {
  return number > MenuItemNumber(TMenuItemId::None) && number <= MenuItemNumber(TMenuItemId::FindObj)
             ? static_cast<TMenuItemId>(number)
             : TMenuItemId::None;
}

// One item of the board menu, shown by a view that reports the item chosen.
// The shortcut is shown only: keys reach the engine's key handlers, never the
// menu, so that no key acts twice.
struct TMenuItem {
  TMenuItemId Id = TMenuItemId::None;
  std::string Name;     // the item's name (tests and views find items by it)
  std::string Caption;  // "-" for a separator; "&" marks the access key
  std::string Shortcut;
  std::string Hint;
  bool Enabled = true;
  bool Checked = false;
  bool Default = false;
  // The item starts a new column.
  bool BarBreak = false;
  std::int32_t Tag = 0;
  std::vector<TMenuItem> Children;
};

// A separator line between a menu's groups.
inline TMenuItem MenuSeparator() {
  TMenuItem item;
  item.Id = TMenuItemId::Separator;
  item.Caption = "-";
  return item;
}

// The board menu as the engine builds it once; the page items are added each
// time it opens.
TMenuItem MakeBoardMenu();
// The first item below (or at) root with the name, or with the id; null when none.
TMenuItem* FindMenuItem(TMenuItem& root, const std::string& name);
TMenuItem* FindMenuItem(TMenuItem& root, TMenuItemId id);
const TMenuItem* FindMenuItem(const TMenuItem& root, TMenuItemId id);
