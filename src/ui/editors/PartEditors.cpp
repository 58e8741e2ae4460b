/*
 * Opens the editor that fits a part's kind. Sound, record, camera-device exe and table parts each
 * get their own editor. Anything else falls through to the text editor at the pointer, including
 * no part at all or the board part. The record editor is one instance, made on first use and kept
 * for the whole process.
 */
#include "ui/editors/PartEditors.h"

#include <memory>

#include "board/TmExeDM.h"
#include "model/Obj.h"
#include "script/RunSelection.h"
#include "ui/camera/CameraSettingsF.h"
#include "ui/panels/MediaParts.h"
#include "ui/tables/TableEditF.h"

namespace {
std::unique_ptr<TRecEditF> Records;

bool IsCameraPart(const TObj* part) {
  return part->Kind == kKindExe && part->TypeData && part->TypeData->IsCameraDevice();
}
}  // namespace

TRecEditF& RecEditF() {
  if (!Records) Records = std::make_unique<TRecEditF>();
  return *Records;
}

void ShowPartEditor(TTmExeDM& engine, TObj* part) {
  if (!part) part = SelectedPart();
  if (part && part != engine.BoardPart) {
    if (part->Kind == kKindSound) {
      RunSoundEditor(part, false);
      return;
    }
    if (part->Kind == kKindRecord) {
      RecEditF().SetTargetPart(part);
      RecEditF().ShowModal();
      return;
    }
    if (IsCameraPart(part)) {
      ShowCameraSettings(part);
      return;
    }
    if (part->Kind == kKindTable) {
      TTableEditF editor(part);
      editor.Width = engine.TableEditorWidth;
      editor.Height = engine.TableEditorHeight;
      editor.Execute();
      // The size the table editor was left at after it closed is handed to the window to keep.
      engine.Window().KeepTableEditorSize(editor.Width, editor.Height);
      return;
    }
  }
  // The text goes where the pointer is.
  engine.Window().PlaceTextAtPointer();
  engine.EditTextPart(0);
}
