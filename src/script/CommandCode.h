#pragma once

#include <cstdint>

// The commands of the main window's deferred command queue: menus, dialogs,
// the engine, the pointer and statements post them, and the main loop runs
// them in order outside the handler that asked. Data and Argument are the
// queued item's two values; "the part" is a part in the shown board.
// Codes without a name (22, 55, 62, 74 to 81, 86 and up) run as nothing.
enum class TCommandCode : std::uint8_t {
  ShowCommandDialog = 0,
  InsertOrEditPart = 1,  // Data the part (none: the board); Argument below 4 asks to insert, else the edit panel
  ShowTextEditor = 2,
  PageNumberHook = 3,   // runs as nothing
  ColorDialogHook = 4,  // runs as ShowColorDialog
  ShowColorDialog = 5,
  ShowAnimEditor = 6,
  TogglePageList = 7,
  Save = 8,        // Argument a part: save it as kind Data; else overwrite, and end the board when Data is not 0
  PopupMenu = 9,   // the board menu at the pointer; the list board's item menu for the part in Argument
  CloseWindow = 10,
  DropAtPosition = 11,
  DropObjectFromPeer = 12,
  EndDragOut = 13,
  EditEffect = 14,          // of the part in Argument
  EditTextBackground = 15,  // of the part in Argument
  LoadTextEditor = 16,      // the editor in Data (none: the shared one) loads the part in Argument
  RenamePart = 17,          // the part in Argument takes the item's text as its name
  ExitByAutoSaveMode = 18,
  PrintBoard = 19,
  ShowToolButtons = 20,
  ShowHelp = 21,
  DeleteSelectedPageTimes = 23,
  OpenToolPanel = 24,
  PasteFromClipboard = 25,
  ApplyMenuChange = 26,  // menu item Argument on the part in Data
  ShowSizeDialog = 27,
  SavePartInfoText = 28,
  LoadPartInfoText = 29,
  ShowEditPanel = 30,
  OpenAndAddFiles = 31,
  ApplyMagnification = 32,
  SetWindowMode = 33,  // mode Argument
  ShowPartEditor = 34,
  EditConnector = 35,
  CutClosedStroke = 36,  // Argument 0 scissors loop, 1 the cut quick button, 2 folded line to a figure, 3 hiding pen
  CutOpenStroke = 37,    // L-shaped cut; Argument 3 with a hiding part
  SplitPartsAlongLine = 38,
  ExeToImage = 39,  // the executable part in Argument becomes an image part
  StopRecording = 40,
  DrawToFront = 41,  // draws a part into the front layer and deletes it
  DrawToBack = 42,   // into the background or its parent
  PlaceChildren = 43,
  DeleteFromPage = 44,  // the part in Data from page Argument
  JoinCarriedConnectors = 45,  // of the copy in Data, carried out of the part in Argument
  TurnPageBySwipe = 46,        // Argument not 0: the turn is forced to end on the page it started from
  NextPage = 47,
  CopyToClipboard = 48,
  InsertAtDropPoint = 49,
  ReplacePart = 50,
  AddHidingPage = 51,
  DeleteShownPage = 52,
  ReplacePageImage = 53,
  AddPage = 54,
  DragPartOut = 56,
  RecordPartHook = 57,  // the record part's hook (nothing), then as RecompileAround
  RecompileAround = 58,  // the part in Argument, its parent, its siblings and its children
  RunButtonCommand = 59,  // tool-button code Argument: undo, redo or a command of the button layout
  SaveMovie = 60,         // runs as nothing
  ListBoardSettings = 61,
  MailBoard = 63,
  SetPageBackdrop = 64,  // kind Argument
  StartBoardCamera = 65,
  EditTextPart = 66,  // the text pen's result: packed pen value Data, the part in Argument
  ReselectPart = 67,  // the part in Data with its quick buttons, at the point packed in Argument
  ApplyTextAndClose = 68,
  ApplyTextSelectAndClose = 69,
  ShowActionPage = 70,
  ReplaceBoard = 71,  // Argument a loose board (no parent), handed over to the main window with the post
  CarryPartToNextPage = 72,
  BeginAutoPageShow = 73,
  AddNamedTextPart = 82,  // under the part in Argument, named by the item's text
  ShowDialogQuickButtons = 83,
  RunButtonText = 84,           // the run engine takes the item's text for the part in Argument
  RunQueuedButtonCommand = 85,  // the layout's button named by the item's text
};

constexpr int CodeNumber(TCommandCode code) { return static_cast<int>(code); }
