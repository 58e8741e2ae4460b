#include "app/qt/LateWindows.h"

#include <QGuiApplication>

#include "app/qt/MessageWindowView.h"
#include "ui/editors/qt/FindObjView.h"
#include "ui/editors/qt/HintEditView.h"
#include "ui/panels/qt/AnimEditView.h"

TLateMessageWindow::TLateMessageWindow(TPrintF& print, TMainForRunF& main) : Print(print), Main(main) {}

TLateMessageWindow::~TLateMessageWindow() = default;

TMessageWindowView& TLateMessageWindow::Build() {
  if (!View) View = std::make_unique<TMessageWindowView>(Print, Main);
  return *View;
}

void TLateMessageWindow::ShowWindow(bool giveBack) { Build().ShowWindow(giveBack); }

// Asks the application's live button state, so it answers without building the window.
bool TLateMessageWindow::MouseButtonHeld() const { return QGuiApplication::mouseButtons() != Qt::NoButton; }

void TLateMessageWindow::Changed() {
  // The window's timer moves the queued lines in: the form wants it running.
  if (Print.TimerEnabled) Build();
}

TLateHintEditWindow::TLateHintEditWindow(THintEditF& form, QWidget* owner) : TLateFormWindow(form, owner) {}

TLateHintEditWindow::~TLateHintEditWindow() = default;

THintEditView& TLateHintEditWindow::Build() {
  if (!View) View = std::make_unique<THintEditView>(Form, Owner);
  return *View;
}

void TLateHintEditWindow::ShowWindow(bool nearCursor) { Build().ShowWindow(nearCursor); }

void TLateHintEditWindow::PopupReferenceMenu() { Build().PopupReferenceMenu(); }

TLateFindObjWindow::TLateFindObjWindow(TFindObjF& form, QWidget* owner) : TLateFormWindow(form, owner) {}

TLateFindObjWindow::~TLateFindObjWindow() = default;

void TLateFindObjWindow::ShowWindow() {
  if (!View) {
    View = std::make_unique<TFindObjView>(Form, Owner);
    // What the form filled in before the window existed.
    View->Changed();
  }
  View->ShowWindow();
}

TLateAnimEditWindow::TLateAnimEditWindow(QWidget* owner) : Owner(owner) {
  SetAnimEditWindow(this);
}

TLateAnimEditWindow::~TLateAnimEditWindow() {
  // A built editor took this place and gives it up itself.
  if (!View) SetAnimEditWindow(nullptr);
}

void TLateAnimEditWindow::ShowWindow() {
  // The form is first asked for here, on the first show.
  if (!View) View = std::make_unique<TAnimEditView>(AnimEditF(), Owner);
  View->ShowWindow();
}
