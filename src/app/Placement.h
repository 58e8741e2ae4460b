#pragma once

#include <cstdint>

// Placement codes of TPartPlacement::InsertObjects: what is done with the part
// handed over. Every code not listed places like AddChild.
enum class TPlacement : int {
  AddToRoot = 0,
  DrawFrontAndDelete = 102,
  DrawIntoParentAndDelete = 103,
  ReplacePart = 106,
  DrawChildrenToFront = 107,
  FlattenChildren = 108,
  ReplaceImage = 109,
  PageToPart = 110,
  PlaceChildren = 111,
  AddHidingPage = 112,
  ToggleTransparent = 114,
  AddAsPage = 115,
  AddOnNewPage = 116,
  SamePage = 117,
  AddShortcut = 118,
  AddAllAsPages = 120,
  OpenEditPanel = 121,
  SetAsBackground = 122,
  OpenKindEditor = 123,
  AddAsClickPage = 125,
  AddAllAsClickPages = 126,
  AddChild = 128,
  NewPage = 129,
  ReplaceBoard = 130,
  AddOnNewPartPage = 131,
  EditInNewInstance = 133,  // handled by the caller: nothing is placed
  AddCentred = 134,
  AddClearHidingPage = 135,
  OpenAnimEditor = 136,
};

constexpr int PlacementNumber(TPlacement code) { return static_cast<int>(code); }
constexpr TPlacement PlacementFromNumber(int number) { return static_cast<TPlacement>(number); }

// No part or board holds more pages than this: page ids stay unique below it.
constexpr int kMaxPageCount = 1000;

