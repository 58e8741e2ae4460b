#pragma once

// The action codes the edit panel leaves in its choice for a part or the
// board (Mode 6), as the tool buttons preset them too.
enum class TEditAction : int {
  Cancel = 0,
  DeletePage = 1,
  DrawPartsToFront = 2,
  DrawPartsToBackground = 3,
  CopyPage = 4,
  PageToPart = 5,
  NewPage = 6,
  DeletePart = 7,
  DrawToFrontAndDelete = 8,
  DrawToParentAndDelete = 9,
  Duplicate = 10,
  PlaceChildren = 11,
  ShowOnNextPage = 12,
  DeleteFromAllPages = 13,
  ShowOnAllPages = 14,
  EditColours = 15,
  PartInformation = 16,
  Animation = 17,
  Movable = 18,
  Fixed = 19,
  ApplyScale = 20,
  SavePart = 22,
  FindParts = 23,
  InputOn = 24,
  InputOff = 25,
  EditConnectors = 26,
  CopyToClipboard = 34,
  PasteFromClipboard = 35,
  ConvertToImage = 108,
};

constexpr int ActionCode(TEditAction action) { return static_cast<int>(action); }
