#pragma once

#include <cstddef>
#include <cstdint>

// The code of a button of the tool-button bar, and the current tool (a tool
// is the code of its button). The engine runs codes 0-13, 66 and 67 itself;
// the others are commands of the button layout. The words in quotes are the
// codes' ids in scripts and layouts.
enum class ToolButtonCode : std::uint8_t {
  Record = 0,       // "rec": starts and ends a board recording
  Dialog = 1,       // "dialog": the command dialog
  Magnifier = 2,    // "lupe"
  Scissors = 3,     // "cutter"
  Arrow = 4,        // "pointer"
  Eraser = 5,       // "eraser"
  Pen0 = 6,         // "pen0" to "pen4": the five pen and bucket slots
  Pen1 = 7,
  Pen2 = 8,
  Pen3 = 9,
  Pen4 = 10,
  PageUp = 11,      // "pageup"
  PageNumber = 12,  // "pageno": opens the page list
  PageDown = 13,    // "pagedown": adds a page when there is none
  New = 14,         // "new": the new/add dialog
  Save = 15,
  SaveAs = 16,
  Exit = 17,
  Folder = 18,      // open a board
  Mail = 19,        // send and receive
  Printer = 20,
  Config = 21,      // settings
  PageModeTm = 22,  // white-board page background
  PageModePc = 23,  // see-through page background
  PageModeFile = 24,
  PageModeCamera = 25,
  NormalDisp = 26,   // normal window
  TopmostDisp = 27,  // window in front
  FullDisp = 28,     // full screen
  Grid = 29,
  Hint = 30,
  NewBoard = 31,
  NewFile = 32,  // read a file
  Paste = 33,
  NewCapture = 34,  // screen capture
  NewText = 35,
  NewSound = 36,
  NewTable = 37,
  NewRec = 38,     // new record part
  NewCamera = 39,  // take a camera picture
  CutDrawData = 40,   // drawing to a part
  CutImageData = 41,  // background to a part
  CutPageData = 42,   // page to a part
  Delete = 43,
  DrawToFront = 44,  // draw the part into the front layer and delete it
  DrawToBack = 45,   // draw the part into the background and delete it
  Copy = 46,
  Put = 47,   // place a part
  Draw = 48,  // draw child parts
  CopyToNextPage = 49,
  DeleteFromAllPage = 50,
  CopyToAllPage = 51,
  EditObj = 52,  // edit text and the like
  Color = 53,
  AddHidePage = 54,
  Info = 55,  // part information window
  Anim = 56,  // animation settings
  MoveSw = 57,    // movement on/off
  ActionSw = 58,  // pointer operation on/off
  ApplyMag = 59,  // the scale becomes size 1
  SaveObj = 60,
  FindObj = 61,
  EditConnector = 62,  // "editconnctor"
  ClearDraw = 63,   // clear the whole front layer
  ClearImage = 64,  // clear the whole background
  ExchangeDrawAndImage = 65,
  Undo = 66,  // no id
  Redo = 67,  // no id
  ClearPage = 68,
  NewPage = 69,
  SamePage = 70,
  DeletePage = 71,
  ConnectToNet = 72,   // sharing
  SendPageToNet = 73,  // send the page number
  Help = 74,
  AddQaPage = 75,  // make a teaching page
  HideToolBtn = 76,
  ClearUndo = 77,
  CaptureImage = 78,  // take in the PC screen
  None = 79,          // no button
  NotOnBar = 255,     // for hints: the pointer is on no button
};

// A code as stored in a layout or a setting, or asked for by a function key:
// a number that is no button's code holds no button.
constexpr ToolButtonCode ToolButtonCodeFromNumber(std::int32_t number) {
  return number >= 0 && number <= static_cast<std::int32_t>(ToolButtonCode::CaptureImage)
             ? static_cast<ToolButtonCode>(number)
             : ToolButtonCode::None;
}

constexpr std::int32_t CodeNumber(ToolButtonCode code) { return static_cast<std::int32_t>(code); }

// The five pen slots.
constexpr bool IsPenSlot(ToolButtonCode code) { return code >= ToolButtonCode::Pen0 && code <= ToolButtonCode::Pen4; }
// The eraser or a pen slot: the tools that draw into the drawing layer.
constexpr bool IsEraserOrPen(ToolButtonCode code) {
  return code >= ToolButtonCode::Eraser && code <= ToolButtonCode::Pen4;
}
// The configuration keeps the pen settings by slot, from the eraser's (0):
// 1 to 5 are the pen slots'.
constexpr std::size_t PenSlotIndex(ToolButtonCode code) {
  return static_cast<std::size_t>(code) - static_cast<std::size_t>(ToolButtonCode::Eraser);
}
