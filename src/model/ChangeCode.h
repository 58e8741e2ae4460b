#pragma once

#include <cstdint>
#include <optional>

// What a change reported to the change hub concerns: the attribute ids of
// the expression language, its system variables (which are also the event
// codes of parts) and the attributes that only the journals and live
// sharing use. The words in quotes are the ids' names in journals and
// statements.
enum class TChangeCode : std::int32_t {
  PagePos = 1,  // "@p"
  X = 2,
  Y = 3,
  Alpha = 4,  // "@r": opacity 0-255
  Angle = 5,  // "@a"
  ScaleX = 6,  // "@mx"
  Width = 7,
  ScaleY = 8,  // "@my"
  Height = 9,
  Text = 10,  // "@t"
  PageCount = 11,
  Repeat = 12,  // "@": never a trigger
  NameNumber = 13,  // "@n": the number at the end of the part's name
  Data = 14,  // "@d": a table's cells
  PageName = 15,
  MouseDown = 16,
  MouseClick = 17,
  MouseSelect = 18,
  MouseDrag = 19,
  KeyDown = 20,
  KeyPress = 21,
  KeyUp = 22,
  MouseOver = 23,
  MouseX = 24,
  MouseY = 25,
  SimStart = 26,
  SimTime = 27,
  NowTime = 28,
  NowDate = 29,
  GetImage = 30,  // 30 to 44 but 36 and 43: the part functions
  GetBackImage = 31,
  GetViewImage = 32,
  Set = 33,
  Get = 34,
  SetPageTime = 35,
  PageAnimation = 36,
  Stop = 37,
  Goto = 38,
  Draw = 39,
  Error = 43,
  Run = 44,
  DrawingDiff = 50,  // a page's drawing layer changed ("+tm=" in journal texts)
  StoredClick = 51,  // a click, stored as MouseClick with the value 2
  CommToBZoomData = 52,  // the board's view rectangle
  PosZToNet = 53,  // "@PosZToNet"
  RunOrStop = 54,  // a part's animation runs or stops
  Pointer = 55,  // "@m": the recorded pointer
  RecMoveChildObjToPage2 = 60,
  SendApplyMag = 61,  // the scale becomes size 1
  AutoSizeAddjust = 62,
  SendResize = 63,  // a part's box
  SendPageNoToBoard = 64,
  RecChangeObj = 90,  // a part created, deleted or replaced
  RecChangeObjImg = 91,
  RecChangeObjVFile = 92,
  RecChangeObjInfo = 93,
  RecChangeObjName = 94,
  RecChangePageNoList = 95,  // a part's page order
  MouseActionAndDrag = 96,  // the mouse modes
  AnimEffectData = 97,  // the page-effect word of the current page
  AnimJumpPageNo = 98,
  AnimFlages = 99,  // the animation switches
  // Pseudo attributes that hand a variable the value 0 or 1 (connector
  // nets, a record part's "Out").
  AssignZero = 100,
  AssignOne = 101,
  RecChangePageName = 102,
  PageUidFraction = 103,  // "@PageUID_"
  Connector = 104,  // a part's connectors
  ParentChildData = 105,  // a part's states on its parent's pages
  // "@p1_" to "@h1": PagePos to Height in the sharing journal while the
  // parent shows a whole page.
  PagePosOnPage = 111,
  XOnPage = 112,
  YOnPage = 113,
  AlphaOnPage = 114,
  AngleOnPage = 115,
  ScaleXOnPage = 116,
  WidthOnPage = 117,
  ScaleYOnPage = 118,
  HeightOnPage = 119,
  // "@p2_" to "@h2": the same while the parent is between two pages.
  PagePosBetween = 121,
  XBetween = 122,
  YBetween = 123,
  AlphaBetween = 124,
  AngleBetween = 125,
  ScaleXBetween = 126,
  WidthBetween = 127,
  ScaleYBetween = 128,
  HeightBetween = 129,
  PageUid = 131,  // "@PageUID": the page position with the target page
  PagePosTarget = 132,  // "@p1": the page position and the target page index
  PagePosTwoPages = 133,  // "@p2": a child's page positions on its parent's two pages
  SimSpeed = 150,  // the run engine's speed
};

constexpr std::int32_t CodeNumber(TChangeCode code) { return static_cast<std::int32_t>(code); }

// An attribute id given as a number (a statement's variable, a journal
// entry): none when it is no change code.
std::optional<TChangeCode> ChangeCodeFromId(std::int32_t id);
