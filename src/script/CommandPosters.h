/*
 * Maps each dialog button and pointer gesture that posts a command to the one command code it
 * posts. The mapping is a compile-time table whose row i belongs to the poster whose enum value is
 * i. PostedCode indexes the table directly by the poster's value, so a lookup is right only if the
 * rows keep that order. The static_assert over PostersInOrder checks the order when the header is
 * compiled, and sizing the array from Count turns a surplus row into a compile error. Several
 * posters share one code, so each poster is listed once but a code may appear in many rows.
 */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "script/CommandCode.h"

// The commands that dialog buttons and pointer gestures post. Each poster
// takes its code from this table, so that every code they can post is
// listed in one place and can be held against the window's table of
// handlers: a button or a gesture that posts a code nothing runs does
// nothing for the user.
enum class TCommandPoster : std::uint8_t {
  // Pointer gestures on the board and its button bar.
  ToolButtonClicked,
  DialogButtonReleased,
  // NextPage is posted by four rows: this one, PageDownButtonReleased, ButtonNextPage and
  // TextEditorNextPage.
  PageNumberButtonTurnsPage,
  PageListButtonReleased,
  PageDownButtonReleased,
  RecordButtonStops,
  ToolClickedAgain,
  ArrowClickedAgain,
  // Shares CutClosedStroke with HidingPenLoopClosed, as ScissorsLineOpen shares CutOpenStroke with
  // HidingPenLineOpen, so the queued code alone does not tell which tool posted it.
  ScissorsLoopClosed,
  ScissorsLineStraight,
  ScissorsLineOpen,
  FigureShapingDropsPart,
  CarriedCopyDropped,
  TextPenStrokeEnded,
  HidingPenLoopClosed,
  HidingPenLineOpen,
  SwipeEnded,
  SecondaryClickOnBoard,
  // Buttons of the dialogs, panels and editors.
  AnimEditDeleteButton,
  // Save is posted by four rows: this one, EditPanelSaveAs, ExitPanelSave and PartInfoSaveBoard.
  // One handler check for Save covers all of them.
  CommandDialogSave,
  CommandDialogNewBoard,
  CommandDialogExit,
  CommandDialogCamera,
  CommandDialogWindowMode,
  CommandDialogPageMode,
  EditPanelSaveAs,
  EditPanelConnectors,
  EditPanelCopy,
  EditPanelPaste,
  EditPanelEditPart,
  NewPanelEditPanel,
  NewPanelPaste,
  NewPanelActionPage,
  DropPanelInsert,
  DropPanelCarry,
  DropPanelReplaceBoard,
  ExitPanelSave,
  SlideShowOk,
  ButtonStopsRecording,
  ButtonOpensDialog,
  ButtonNextPage,
  ButtonPageList,
  ButtonEditsPart,
  ButtonColor,
  ButtonHidingPage,
  ButtonAnimation,
  ButtonConnectors,
  ButtonWindowMode,
  ButtonPageMode,
  ButtonToolPanel,
  SendPanelMail,
  PartInfoRename,
  PartInfoMagnification,
  PartInfoEditPanel,
  PartInfoRecompile,
  PartInfoSaveText,
  PartInfoLoadText,
  PartInfoSaveBoard,
  PartInfoHelp,
  TextEditorLoadPart,
  TextEditorApply,
  TextEditorApplyAndSelect,
  TextEditorNextPage,
  // Not a poster: its value, 63, is the number of posters and the length of kPostedCommands.
  Count
};

// One row of the table; Poster repeats the row's own index so that the order check can compare the
// two.
struct TPostedCommand {
  TCommandPoster Poster;
  TCommandCode Code;
};

// Rows must follow the enum's order. A row given out of place, or a missing row left
// value-initialized with poster 0, fails the check below.
inline constexpr std::array<TPostedCommand, static_cast<std::size_t>(TCommandPoster::Count)> kPostedCommands{{
    {TCommandPoster::ToolButtonClicked, TCommandCode::RunButtonCommand},
    {TCommandPoster::DialogButtonReleased, TCommandCode::ShowCommandDialog},
    {TCommandPoster::PageNumberButtonTurnsPage, TCommandCode::NextPage},
    {TCommandPoster::PageListButtonReleased, TCommandCode::TogglePageList},
    {TCommandPoster::PageDownButtonReleased, TCommandCode::NextPage},
    {TCommandPoster::RecordButtonStops, TCommandCode::StopRecording},
    {TCommandPoster::ToolClickedAgain, TCommandCode::OpenToolPanel},
    {TCommandPoster::ArrowClickedAgain, TCommandCode::InsertOrEditPart},
    {TCommandPoster::ScissorsLoopClosed, TCommandCode::CutClosedStroke},
    {TCommandPoster::ScissorsLineStraight, TCommandCode::SplitPartsAlongLine},
    {TCommandPoster::ScissorsLineOpen, TCommandCode::CutOpenStroke},
    {TCommandPoster::FigureShapingDropsPart, TCommandCode::DeleteFromPage},
    {TCommandPoster::CarriedCopyDropped, TCommandCode::JoinCarriedConnectors},
    {TCommandPoster::TextPenStrokeEnded, TCommandCode::EditTextPart},
    {TCommandPoster::HidingPenLoopClosed, TCommandCode::CutClosedStroke},
    {TCommandPoster::HidingPenLineOpen, TCommandCode::CutOpenStroke},
    {TCommandPoster::SwipeEnded, TCommandCode::TurnPageBySwipe},
    {TCommandPoster::SecondaryClickOnBoard, TCommandCode::PopupMenu},
    {TCommandPoster::AnimEditDeleteButton, TCommandCode::DeleteSelectedPageTimes},
    {TCommandPoster::CommandDialogSave, TCommandCode::Save},
    {TCommandPoster::CommandDialogNewBoard, TCommandCode::RunQueuedButtonCommand},
    {TCommandPoster::CommandDialogExit, TCommandCode::ExitByAutoSaveMode},
    {TCommandPoster::CommandDialogCamera, TCommandCode::StartBoardCamera},
    {TCommandPoster::CommandDialogWindowMode, TCommandCode::SetWindowMode},
    {TCommandPoster::CommandDialogPageMode, TCommandCode::SetPageBackdrop},
    {TCommandPoster::EditPanelSaveAs, TCommandCode::Save},
    {TCommandPoster::EditPanelConnectors, TCommandCode::EditConnector},
    {TCommandPoster::EditPanelCopy, TCommandCode::CopyToClipboard},
    {TCommandPoster::EditPanelPaste, TCommandCode::PasteFromClipboard},
    {TCommandPoster::EditPanelEditPart, TCommandCode::ShowPartEditor},
    {TCommandPoster::NewPanelEditPanel, TCommandCode::ShowEditPanel},
    {TCommandPoster::NewPanelPaste, TCommandCode::PasteFromClipboard},
    {TCommandPoster::NewPanelActionPage, TCommandCode::ShowActionPage},
    {TCommandPoster::DropPanelInsert, TCommandCode::InsertAtDropPoint},
    {TCommandPoster::DropPanelCarry, TCommandCode::CarryPartToNextPage},
    {TCommandPoster::DropPanelReplaceBoard, TCommandCode::ReplaceBoard},
    {TCommandPoster::ExitPanelSave, TCommandCode::Save},
    {TCommandPoster::SlideShowOk, TCommandCode::BeginAutoPageShow},
    {TCommandPoster::ButtonStopsRecording, TCommandCode::StopRecording},
    {TCommandPoster::ButtonOpensDialog, TCommandCode::ShowCommandDialog},
    {TCommandPoster::ButtonNextPage, TCommandCode::NextPage},
    {TCommandPoster::ButtonPageList, TCommandCode::TogglePageList},
    {TCommandPoster::ButtonEditsPart, TCommandCode::ShowPartEditor},
    {TCommandPoster::ButtonColor, TCommandCode::ShowColorDialog},
    {TCommandPoster::ButtonHidingPage, TCommandCode::AddHidingPage},
    {TCommandPoster::ButtonAnimation, TCommandCode::ShowAnimEditor},
    {TCommandPoster::ButtonConnectors, TCommandCode::EditConnector},
    {TCommandPoster::ButtonWindowMode, TCommandCode::SetWindowMode},
    {TCommandPoster::ButtonPageMode, TCommandCode::SetPageBackdrop},
    {TCommandPoster::ButtonToolPanel, TCommandCode::OpenToolPanel},
    {TCommandPoster::SendPanelMail, TCommandCode::MailBoard},
    {TCommandPoster::PartInfoRename, TCommandCode::RenamePart},
    {TCommandPoster::PartInfoMagnification, TCommandCode::ApplyMagnification},
    {TCommandPoster::PartInfoEditPanel, TCommandCode::InsertOrEditPart},
    {TCommandPoster::PartInfoRecompile, TCommandCode::RecompileAround},
    {TCommandPoster::PartInfoSaveText, TCommandCode::SavePartInfoText},
    {TCommandPoster::PartInfoLoadText, TCommandCode::LoadPartInfoText},
    {TCommandPoster::PartInfoSaveBoard, TCommandCode::Save},
    {TCommandPoster::PartInfoHelp, TCommandCode::ShowHelp},
    {TCommandPoster::TextEditorLoadPart, TCommandCode::LoadTextEditor},
    {TCommandPoster::TextEditorApply, TCommandCode::ApplyTextAndClose},
    {TCommandPoster::TextEditorApplyAndSelect, TCommandCode::ApplyTextSelectAndClose},
    {TCommandPoster::TextEditorNextPage, TCommandCode::NextPage},
}};

// Compares every row's poster value with its index and stops at the first mismatch.
constexpr bool PostersInOrder() {
  for (std::size_t i = 0; i < kPostedCommands.size(); ++i)
    if (static_cast<std::size_t>(kPostedCommands[i].Poster) != i) return false;
  return true;
}
// Evaluated at compile time, so a table out of step with the enum stops the build rather than
// making PostedCode return another poster's code.
static_assert(PostersInOrder(), "each row stands at its poster's number");

// Takes the poster's value as the index, so the poster must be below Count. For example,
// ExitPanelSave is 36, and row 36 gives Save.
constexpr TCommandCode PostedCode(TCommandPoster poster) {
  return kPostedCommands[static_cast<std::size_t>(poster)].Code;
}
