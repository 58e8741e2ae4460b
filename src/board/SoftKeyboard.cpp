// The on-screen keyboard's state: which table part it types into and which
// keyboard is open. Closing it takes the cell selection off the table.

#include "board/TmExeDM.h"
#include "model/Obj.h"
#include "parts/table/TableObjData.h"

namespace {

constexpr int kNumericPadCode = -1;

TTableObjData* TableOf(TObj* part) { return part ? part->GetTypeData<TTableObjData>() : nullptr; }

}  // namespace

void TTmExeDM::OpenSoftKeyboard(TObj* table, int code) {
  TTableObjData* data = BoardPart && BoardPart->Contains(table) ? TableOf(table) : nullptr;
  // Closing clears the selection: the cell being typed into is given back.
  const std::int32_t row = data ? data->SelRow : -1, column = data ? data->SelCol : -1;
  if (SoftKeyboardMode != TSoftKeyboardMode::Closed && SoftKeyboardPart.Get() != table) {
    CloseSoftKeyboard();
    code = kNumericPadCode;
  }
  if (code >= 0 || SoftKeyboardMode != TSoftKeyboardMode::Closed) return;
  CloseSoftKeyboard();
  SoftKeyboardPart = table;
  if (data) data->SelectCell(row, column);
  SoftKeyboardMode = code == kNumericPadCode ? TSoftKeyboardMode::NumericPad : TSoftKeyboardMode::Kana;
}

void TTmExeDM::CloseSoftKeyboard() {
  TObj* table = SoftKeyboardPart.Get();
  if (TTableObjData* data = BoardPart && BoardPart->Contains(table) ? TableOf(table) : nullptr)
    data->SelectCell(-1, -1);
  SoftKeyboardMode = TSoftKeyboardMode::Closed;
  SoftKeyboardPart = TObjRef();
}

void TTmExeDM::CloseKeyboardOnOutsidePress(TObj* hit) {
  if (SoftKeyboardMode == TSoftKeyboardMode::Closed) return;
  const TTableObjData* data = TableOf(hit);
  if (data && data->IsInputEnabled() && data->GetDisplayKind() == TDisplayKind::Table) return;
  CloseSoftKeyboard();
}
