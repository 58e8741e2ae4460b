/*
 * Holds the installed desktop and the null desktop that CurrentDesktop falls back on, along with
 * the captions and modal results of the message-box buttons.
 */
#include "platform/Desktop.h"

namespace {
// A static object, so CurrentDesktop has a desktop to answer before any install and after
// InstallDesktop(nullptr).
TNullDesktop gNullDesktop;
TDesktop* gDesktop = nullptr;
}  // namespace

const char* const kClipboardImageType = "application/x-qt-image";
const char* const kNoScreenToGrab = "ウィンドウシステムがないため、画面を取り込めません。";

const char* MessageButtonCaption(TMessageButton button) {
  switch (button) {
    case TMessageButton::Ok: return "OK";
    case TMessageButton::Yes: return "はい(&Y)";
    case TMessageButton::No: return "いいえ(&N)";
    case TMessageButton::Cancel: return "キャンセル";
    case TMessageButton::YesToAll: return "すべてはい(&A)";
  }
  // Reached only with a value outside the enumerators; the caption is then empty.
  return "";
}

int MessageButtonResult(TMessageButton button) {
  switch (button) {
    case TMessageButton::Ok: return kModalOk;
    case TMessageButton::Yes: return kModalYes;
    case TMessageButton::No: return kModalNo;
    case TMessageButton::Cancel: return kModalCancel;
    case TMessageButton::YesToAll: return kModalYesToAll;
  }
  return kModalNone;
}

// The box counts as closed by other means, which TDesktop defines as kModalCancel.
int TNullDesktop::RunMessageBox(const TMessageBoxRequest& box) { return kModalCancel; }

TInputTextAnswer TNullDesktop::RunInputText(const TInputTextRequest& request) {
  return {request.initialValue, false};
}

TFileDialogAnswer TNullDesktop::RunFileDialog(const TFileDialogRequest& request) {
  // Not accepted and no paths; the filter index is handed back as requested.
  return {false, {}, request.filterIndex};
}

TDesktop& CurrentDesktop() { return gDesktop ? *gDesktop : gNullDesktop; }

void InstallDesktop(TDesktop* desktop) { gDesktop = desktop; }
