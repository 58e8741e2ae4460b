#include "ui/panels/NewPartMakers.h"

#include "board/NewPartForms.h"
#include "core/Img.h"
#include "core/Messages.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "parts/table/TableObjData.h"
#include "platform/Desktop.h"
#include "ui/panels/MediaParts.h"

namespace {

// The table a new table part starts with, until the table dialog lets the
// user choose: a few empty columns and rows.
constexpr int kTableColumns = 4;
constexpr int kTableRows = 5;
constexpr int kCellWidth = 64;
constexpr int kCellHeight = 28;

class TPanelNewPartForms final : public TNewPartForms {
 public:
  void EditNewSound(TObj* part) override { RunSoundEditor(part, true); }

  TObj* MakeTable(TObj* parent) override {
    TObjRef made = new TObj(parent, "Table", kKindTable, parent->CurPage);
    if (!made) return nullptr;
    made->RunFlags |= kRunShown;
    made->SetSize(kTableColumns * kCellWidth, kTableRows * kCellHeight, nullptr);
    if (auto* table = made ? made->GetTypeData<TTableObjData>() : nullptr) table->SetTableSize(kTableColumns, kTableRows, false);
    if (made) ProgramHost().CompilePart(made.Get(), true);
    if (made) made->SetMouseDragMode(kDragMovable, nullptr);
    return made.Get();
  }

  // The whole work area of the board's monitor: the area form that lets the
  // user drag a rectangle first is the capture form's.
  TObj* CaptureScreen(TObj* parent) override {
    const TDesktopRect area = CurrentDesktop().WorkArea();
    TImg picture(1, 1);
    const TScreenGrab grab = CurrentDesktop().GrabScreen(area, picture);
    if (!grab.ok || !picture.HasPixels()) {
      ShowErrorMessage(grab.failure);
      return nullptr;
    }
    TObjRef made = new TObj(parent, "Image", kKindImage, parent->CurPage);
    if (!made) return nullptr;
    made->RunFlags |= kRunShown;
    made->SetSize(picture.Width, picture.Height, nullptr);
    if (made && made->TypeData) made->TypeData->SetFrameImage(0, &picture, nullptr);
    if (made) ProgramHost().CompilePart(made.Get(), true);
    if (made) made->SetX(0);
    if (made) made->SetY(0);
    return made.Get();
  }

 private:
  static constexpr int kDragMovable = 4;
};

TPanelNewPartForms Forms;

}  // namespace

void InstallNewPartForms() { SetNewPartForms(&Forms); }

void UninstallNewPartForms() { SetNewPartForms(nullptr); }
