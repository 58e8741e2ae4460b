/*
 * Installs the views of every editor in one call. It runs each view's own registration function in
 * turn, nine in all, and keeps no state.
 */
#include "ui/editors/qt/EditorViews.h"

#include "ui/editors/qt/ActionPageView.h"
#include "ui/editors/qt/ChangeObjView.h"
#include "ui/editors/qt/ColorEditDialogView.h"
#include "ui/editors/qt/ConnectorEditView.h"
#include "ui/editors/qt/EffectEditView.h"
#include "ui/editors/qt/RecEditView.h"
#include "ui/editors/qt/TextBkColorEditView.h"
#include "ui/editors/qt/TextEditModalRunner.h"
#include "ui/editors/qt/TextEditView.h"

void RegisterEditorViews() {
  RegisterColorDialogView();
  RegisterRecEditView();
  RegisterTextEditorViews();
  RegisterModalTextEditRunner();
  RegisterTextBkColorEditView();
  RegisterEffectEditView();
  RegisterConnectorEditView();
  RegisterChangeObjView();
  RegisterActionPageView();
}
