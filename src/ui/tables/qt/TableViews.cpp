/*
 * Registers the add-table, data editor and display-settings views in one call.
 */
#include "ui/tables/qt/TableViews.h"

#include "ui/tables/qt/AddTableObjView.h"
#include "ui/tables/qt/TableConfigView.h"
#include "ui/tables/qt/TableEditView.h"

void RegisterTableDialogViews() {
  RegisterAddTableView();
  RegisterTableEditView();
  RegisterTableConfigView();
}
