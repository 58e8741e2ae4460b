/*
 * Implements TDesktop on Qt. The constructor installs an application-wide filter that reports
 * mouse presses to buttons_, and registers this object as the desktop until it is destroyed.
 * Message boxes, text entry, file dialogs and panels all run modally through ShowModalTracked,
 * placed near the pointer. Their owner is the active modal widget, else the main form. The
 * progress view is made lazily and resynced from TProgressF. Control cursors are kept as a widget
 * property so they can be read back. Where an X11 connection exists, mouse buttons, stay-on-top
 * windows and screen grabs come from it.
 */
#include "platform/qt/QtDesktop.h"

#include <algorithm>
#include <cstdint>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QCursor>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QMessageBox>
#include <QTimer>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <unistd.h>

#include "core/Img.h"
#include "core/Progress.h"
#include "platform/qt/FormPlacement.h"
#include "platform/qt/OneWindowEvents.h"
#include "platform/qt/ValueEntryDialog.h"
#include "platform/qt/PanelViews.h"
#include "platform/qt/ProgressView.h"
#include "platform/qt/QtClipboard.h"
#include "platform/qt/QtCursors.h"
#include "platform/qt/QtFileDialog.h"
#include "platform/qt/X11Screen.h"
#include "platform/qt/X11TopmostWindows.h"

namespace {

// Name of the dynamic widget property that holds the id last set by SetControlCursor;
// ControlCursor reads it back.
const char* const kCursorProperty = "tarmolaCursor";

// A kind outside the switch falls through to no icon.
QMessageBox::Icon IconOf(TMessageKind kind) {
  switch (kind) {
    case TMessageKind::Error: return QMessageBox::Critical;
    case TMessageKind::Information: return QMessageBox::Information;
    case TMessageKind::Warning: return QMessageBox::Warning;
    case TMessageKind::Confirmation: return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

// YesToAll shares Yes's role; after the box closes the buttons are told apart by pointer, not by
// role.
QMessageBox::ButtonRole RoleOf(TMessageButton button) {
  switch (button) {
    case TMessageButton::Ok: return QMessageBox::AcceptRole;
    case TMessageButton::Yes: return QMessageBox::YesRole;
    case TMessageButton::No: return QMessageBox::NoRole;
    case TMessageButton::Cancel: return QMessageBox::RejectRole;
    case TMessageButton::YesToAll: return QMessageBox::YesRole;
  }
  return QMessageBox::InvalidRole;
}

// Escape and the title bar's close button press Cancel, else No, else OK.
TMessageButton EscapeButtonOf(const std::vector<TMessageButton>& buttons) {
  // Preference order applies: buttons {Yes, No} give No, and {Yes, YesToAll} give the front
  // button, Yes. No buttons at all give Cancel, which matches no button.
  for (TMessageButton wanted : {TMessageButton::Cancel, TMessageButton::No, TMessageButton::Ok})
    for (TMessageButton button : buttons)
      if (button == wanted) return button;
  return buttons.empty() ? TMessageButton::Cancel : buttons.front();
}

// Every mouse press the application receives, whichever window gets it.
class TPressWatch : public QObject {
 public:
  explicit TPressWatch(TMouseButtonLatch& latch) : latch_(latch) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    // A double click counts as a press too.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
      switch (static_cast<QMouseEvent*>(event)->button()) {
        case Qt::LeftButton: latch_.Pressed(TDesktopButton::Left); break;
        case Qt::RightButton: latch_.Pressed(TDesktopButton::Right); break;
        case Qt::MiddleButton: latch_.Pressed(TDesktopButton::Middle); break;
        default: break;
      }
    }
    // Returning false lets every event reach its target; the filter only observes.
    return false;
  }

 private:
  TMouseButtonLatch& latch_;
};

}  // namespace

QString MessageBoxText(const std::string& text) {
  // Messages join their lines with carriage returns, which a label would not
  // break on; a message is never markup, whatever characters it holds.
  QString shown = QString::fromStdString(text);
  // CR LF pairs are turned first so each becomes one newline, not two: "a\r\nb" gives "a\nb". Lone
  // CRs follow.
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

// buttons_ is declared before pressWatch_, so it is constructed first. The filter is installed
// only when an application exists.
TQtDesktop::TQtDesktop() : pressWatch_(std::make_unique<TPressWatch>(buttons_)) {
  if (QCoreApplication* application = QCoreApplication::instance())
    application->installEventFilter(pressWatch_.get());
  InstallDesktop(this);
}

// Unregisters, so nothing reaches this object after it is destroyed.
TQtDesktop::~TQtDesktop() { InstallDesktop(nullptr); }

TProgressView& TQtDesktop::ProgressView() {
  // Made on first use and kept until the desktop is destroyed.
  if (!progress_) progress_ = std::make_unique<TProgressView>(ProgressF());
  return *progress_;
}

// A dialog opened from a modal form (a capture form over the whole screen,
// a panel kept on top) belongs to that form, so that it stands above it.
QWidget* TQtDesktop::DialogOwner() const {
  // When neither exists the owner is null and the dialog stands alone.
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return mainForm_.data();
}

int TQtDesktop::RunMessageBox(const TMessageBoxRequest& request) {
  // The box has no parent and stays on top, so it can stand over any window.
  QMessageBox box(IconOf(request.kind), QString::fromStdString(request.title),
                  MessageBoxText(request.text), QMessageBox::NoButton, nullptr,
                  Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                      Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  box.setTextFormat(Qt::PlainText);
  std::vector<std::pair<QAbstractButton*, TMessageButton>> buttons;
  const TMessageButton escape = EscapeButtonOf(request.buttons);
  for (TMessageButton button : request.buttons) {
    QPushButton* added = box.addButton(MessageButtonCaption(button), RoleOf(button));
    buttons.emplace_back(added, button);
    // Only the button EscapeButtonOf chose becomes the escape button; with no buttons none is set.
    if (button == escape) box.setEscapeButton(added);
  }
  // The first button requested is the default.
  if (!buttons.empty()) box.setDefaultButton(static_cast<QPushButton*>(buttons.front().first));
  PlaceFormNearCursor(box);
  // The timer is parented to the box, so it is dropped if the box goes first. A timed-out box has
  // no clicked button.
  if (request.timeoutMs > 0) QTimer::singleShot(request.timeoutMs, &box, [&box] { box.reject(); });
  ShowModalTracked(box);
  // Matched by pointer; when nothing matches, as after a timeout, the result is kModalCancel.
  for (const auto& [widget, button] : buttons)
    if (box.clickedButton() == widget) return MessageButtonResult(button);
  return kModalCancel;
}

TInputTextAnswer TQtDesktop::RunInputText(const TInputTextRequest& request) {
  TValueEntryDialog dialog(DialogOwner());
  dialog.Value = QString::fromStdString(request.initialValue);
  // Value is set before Prepare; adjustSize then gives the dialog its size before it is placed
  // near the pointer.
  dialog.Prepare(QString::fromStdString(request.caption), QString::fromStdString(request.prompt));
  dialog.adjustSize();
  PlaceFormNearCursor(dialog);
  ShowModalTracked(dialog);
  // The text is returned even when the dialog was not accepted; the flag tells which.
  return {dialog.Value.toStdString(), dialog.Accepted};
}

void TQtDesktop::ProgressChanged(const TProgressF& form) { ProgressView().Sync(); }

void TQtDesktop::RepaintProgress(const TProgressF& form) {
  TProgressView& view = ProgressView();
  view.Sync();
  // repaint paints at once, unlike update, so the window shows the new state while the caller is
  // still busy.
  if (view.isVisible()) view.repaint();
}

// Serves pending events of every window.
void TQtDesktop::ProcessEvents() { QCoreApplication::processEvents(); }

void TQtDesktop::ProcessProgressEvents() {
  // A hidden progress window has nothing of its own to serve.
  if (progress_ && progress_->isVisible()) ProcessEventsOfWindow(*progress_);
}

bool TQtDesktop::IsApplicationActive() {
  return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

TActiveForm TQtDesktop::ActiveForm() {
  QWidget* active = QApplication::activeWindow();
  if (!active) return TActiveForm::None;
  if (active == mainForm_) return TActiveForm::Main;
  // The progress window counts only once it has been made.
  if (progress_ && active == progress_.get()) return TActiveForm::Progress;
  return TActiveForm::Other;
}

bool TQtDesktop::MainFormExists() { return mainForm_ != nullptr; }

// With no main form, both tests below answer false.
bool TQtDesktop::MainFormDisabled() { return mainForm_ && !mainForm_->isEnabled(); }

bool TQtDesktop::MainFormMinimized() { return mainForm_ && mainForm_->isMinimized(); }

void TQtDesktop::EnableMainForm() {
  if (!mainForm_) return;
  mainForm_->setEnabled(true);
  // update only schedules a repaint of the re-enabled form.
  mainForm_->update();
}

bool TQtDesktop::ShowMainForm() {
  if (!mainForm_) return false;
  mainForm_->show();
  return true;
}

TDesktopPoint TQtDesktop::CursorPos() {
  const QPoint pos = QCursor::pos();
  return {pos.x(), pos.y()};
}

QWidget* TQtDesktop::ControlWidget(TControlRef control) const {
  // A null control stands for the main form.
  return control ? WidgetOf(control) : mainForm_.data();
}

int TQtDesktop::ControlCursor(TControlRef control) {
  QWidget* widget = ControlWidget(control);
  if (!widget) return kCursorDefault;
  const QVariant id = widget->property(kCursorProperty);
  // A widget with no cursor set through here reports the default.
  return id.isValid() ? id.toInt() : kCursorDefault;
}

void TQtDesktop::SetControlCursor(TControlRef control, int cursor) {
  QWidget* widget = ControlWidget(control);
  if (!widget) return;
  widget->setProperty(kCursorProperty, cursor);
  // The default unsets the cursor, so the widget takes its parent's again.
  if (cursor == kCursorDefault) widget->unsetCursor();
  else widget->setCursor(CursorForId(cursor));
}

void TQtDesktop::SetScreenCursor(int cursor) {
  // Qt stacks override cursors. The default pops them all; other ids replace the top one or push
  // the first, so this method keeps the stack at most one deep.
  if (cursor == kCursorDefault) {
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
  } else if (QGuiApplication::overrideCursor()) {
    QGuiApplication::changeOverrideCursor(CursorForId(cursor));
  } else {
    QGuiApplication::setOverrideCursor(CursorForId(cursor));
  }
}

bool TQtDesktop::HasMouseCapture() { return QWidget::mouseGrabber() != nullptr; }

void TQtDesktop::ReleaseMouseCapture() {
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
}

void TQtDesktop::SetMouseCapture(TCaptureTarget target, TControlRef control) {
  QWidget* widget = nullptr;
  switch (target) {
    case TCaptureTarget::Control: widget = ControlWidget(control); break;
    // The cancel button and progress window are null until the progress view has been made.
    case TCaptureTarget::CancelButton: widget = progress_ ? progress_->CancelBtn() : nullptr; break;
    case TCaptureTarget::ProgressWindow: widget = progress_.get(); break;
  }
  // Only a shown widget can hold the pointer.
  if (widget && widget->isVisible()) widget->grabMouse();
}

TDesktopRect TQtDesktop::WorkArea() {
  QScreen* screen = mainForm_ ? mainForm_->screen() : QGuiApplication::primaryScreen();
  // With no screen at all, a fixed 1024 by 768 area is assumed.
  if (!screen) return {0, 0, 1024, 768};
  const QRect area = screen->availableGeometry();
  // Converted to exclusive right and bottom edges.
  return {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

std::vector<TTopmostWindow> TQtDesktop::TopmostWindows() {
  // Wayland tells no client where other clients' windows are, nor does an
  // X server without a window manager's client list: none is avoided there.
  xcb_connection_t* x11 = X11Connection();
  if (!x11) return {};
  // Passes this process's id along with the connection.
  return ListX11TopmostWindows(x11, static_cast<std::uint32_t>(getpid()));
}

TFileDialogAnswer TQtDesktop::RunFileDialog(const TFileDialogRequest& request) {
  QFileDialog dialog(DialogOwner());
  PrepareFileDialog(dialog, request);
  // Near the pointer, as the program's own dialogs open: left to itself it
  // opens at the screen's corner, away from the dialog that asked for it.
  PlaceFormNearCursor(dialog);
  const int result = ShowModalTracked(dialog);
  // The dialog's result code goes to FileDialogAnswer with the dialog.
  return FileDialogAnswer(dialog, result);
}

int TQtDesktop::RunPanel(TPanel& panel) {
  // The view is owned here and destroyed when the method returns.
  const std::unique_ptr<QDialog> view = MakePanelView(panel, DialogOwner());
  // A panel with no registered view is cancelled without showing anything.
  if (!view) return kModalCancel;
  PlaceFormNearCursor(*view);
  const int result = ShowModalTracked(*view);
  // Escape and the title bar's close button reject the view.
  return result == QDialog::Rejected ? kModalCancel : result;
}

std::vector<std::string> TQtDesktop::ClipboardFormats() { return QtClipboardFormats(); }

bool TQtDesktop::ReadClipboard(const std::string& mimeType, std::string& bytes) {
  return ReadQtClipboard(mimeType, bytes);
}

TClipboardPicture TQtDesktop::ReadClipboardImage(TImg& image) { return ReadQtClipboardImage(image); }

void TQtDesktop::WriteClipboard(const TClipboardContent& content) { WriteQtClipboard(content); }

TMouseButtons TQtDesktop::MouseButtons() {
  bool left = false, right = false, middle = false;
  xcb_connection_t* x11 = X11Connection();
  // Falls back to Qt's own record of the held buttons when there is no X11 or the X11 query fails.
  if (!x11 || !QueryX11Buttons(x11, left, right, middle)) {
    const Qt::MouseButtons held = QGuiApplication::mouseButtons();
    left = held.testFlag(Qt::LeftButton);
    right = held.testFlag(Qt::RightButton);
    middle = held.testFlag(Qt::MiddleButton);
  }
  // The state is passed through buttons_, which also knows the presses TPressWatch reported.
  return buttons_.Read(left, right, middle);
}

// The icon theme's picture for the file's type (a program's too: its own
// icon is not read).
bool TQtDesktop::FileIcon(const std::string& path, TImg& image) {
  constexpr int kSide = 32;
  const QIcon icon = QFileIconProvider().icon(QFileInfo(QString::fromStdString(path)));
  if (icon.isNull()) return false;
  QImage picture = icon.pixmap(kSide, kSide).toImage();
  if (picture.isNull()) return false;
  // Rescaled because the pixmap may come back at another size. ARGB32 makes each scanline 32-bit
  // words that can be copied straight into the image.
  picture = picture.scaled(kSide, kSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_ARGB32);
  image.ResizeCanvas(kSide, kSide);
  // Fails if the canvas got no pixels.
  if (!image.HasPixels()) return false;
  for (int y = 0; y < kSide; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y));
    // Row y starts at y*32 in the image; the 64-bit product keeps the offset from overflowing int.
    std::copy(row, row + kSide, image.Pixels + std::int64_t{y} * kSide);
  }
  return true;
}

TScreenGrab TQtDesktop::GrabScreen(const TDesktopRect& rect, TImg& image) {
  xcb_connection_t* x11 = X11Connection();
  // Without X11 the grab fails at once, with the reason.
  if (!x11) return {false, NoX11ScreenReason()};
  return GrabX11Screen(x11, rect, image);
}
