#include "script/CommandHandlers.h"

#include <array>
#include <cstddef>

namespace {

// The codes the queue's cases run. Not among them: those no case takes.
constexpr std::array<bool, 256> kHandled = [] {
  using C = TCommandCode;
  std::array<bool, 256> table{};
  for (C code : {C::ShowCommandDialog, C::RunQueuedButtonCommand, C::MailBoard, C::InsertOrEditPart,
                 C::ShowTextEditor, C::ColorDialogHook, C::ShowColorDialog, C::ShowAnimEditor, C::TogglePageList,
                 C::Save, C::PopupMenu, C::CloseWindow, C::DropObjectFromPeer, C::EndDragOut, C::DragPartOut,
                 C::EditEffect, C::EditTextBackground,
                 C::LoadTextEditor, C::RenamePart, C::ExitByAutoSaveMode, C::PrintBoard, C::ShowToolButtons,
                 C::ShowHelp, C::OpenToolPanel, C::ApplyMenuChange, C::ShowSizeDialog, C::OpenAndAddFiles,
                 C::ApplyMagnification, C::SetWindowMode, C::ShowPartEditor, C::EditConnector, C::CutClosedStroke,
                 C::CutOpenStroke, C::SplitPartsAlongLine, C::ExeToImage, C::StopRecording, C::DrawToFront, C::DrawToBack, C::PlaceChildren,
                 C::DeleteFromPage, C::TurnPageBySwipe, C::NextPage, C::InsertAtDropPoint, C::ReplacePart,
                 C::AddHidingPage, C::DeleteShownPage, C::ReplacePageImage, C::AddPage, C::RecordPartHook,
                 C::RecompileAround, C::RunButtonCommand, C::SetPageBackdrop, C::EditTextPart, C::ReselectPart,
                 C::ApplyTextAndClose, C::ReplaceBoard, C::CarryPartToNextPage, C::AddNamedTextPart,
                 C::ShowDialogQuickButtons, C::ListBoardSettings, C::ApplyTextSelectAndClose,
                 C::CopyToClipboard, C::PasteFromClipboard, C::ShowEditPanel, C::DropAtPosition,
                 C::RunButtonText, C::SavePartInfoText, C::LoadPartInfoText, C::BeginAutoPageShow,
                 C::ShowActionPage, C::StartBoardCamera})
    table[static_cast<std::size_t>(CodeNumber(code))] = true;
  return table;
}();

}  // namespace

bool CommandHasHandler(TCommandCode code) { return kHandled[static_cast<std::size_t>(CodeNumber(code))]; }
