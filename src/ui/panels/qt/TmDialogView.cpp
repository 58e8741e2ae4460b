/*
 * Qt view of the command dialog. It creates one push button per TDialogButton, stored by the
 * enum's value, places them in fixed rows and sends clicks to TTmDialogF::Click. Refresh copies
 * the dialog's Enabled and Down arrays back into the buttons. An event filter on the eight upper
 * buttons tracks each left press, and a slide beyond the drag distance turns it into a QDrag. A
 * 100 ms timer runs only while the view is shown; it reports the pointer and the frame, and the
 * dialog may answer by asking to close.
 */
#include "ui/panels/qt/TmDialogView.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Clock.h"
#include "platform/FontAliases.h"
#include "platform/qt/PanelViews.h"
#include "platform/qt/WindowFrame.h"
#include "ui/panels/ButtonCatalogue.h"
#include "ui/panels/qt/DialogKeys.h"

namespace {

using B = TDialogButton;

// The upper group's buttons, which may be dragged out, with their codes.
struct TDraggable {
  B Button;
  ToolButtonCode Code;
};
// The order sets grid positions: entry i goes to row i/4, column i%4. Exit, at index 3, ends the
// first row; Open, at index 4, starts the second.
constexpr TDraggable kDraggable[] = {
    {B::New, ToolButtonCode::New},     {B::Save, ToolButtonCode::Save},    {B::SaveAs, ToolButtonCode::SaveAs},
    {B::Exit, ToolButtonCode::Exit},   {B::Open, ToolButtonCode::Folder},  {B::Send, ToolButtonCode::Mail},
    {B::Print, ToolButtonCode::Printer}, {B::Config, ToolButtonCode::Config},
};

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Resolves the font alias to a usable family, with the size given in pixels rather than points.
QFont DialogFont(int pixels) {
  QFont font(Text(ResolveFontAlias("ＭＳ Ｐゴシック")));
  font.setPixelSize(pixels);
  return font;
}

// The hint's title line becomes the tool tip's first line.
QString ToolTip(const char* hint) { return Text(hint); }

}  // namespace

// CustomizeWindowHint along with the title and close hints gives a frame with a title bar and a
// close box only.
TTmDialogView::TTmDialogView(TTmDialogF& dialog, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::WindowStaysOnTopHint),
      dialog_(dialog) {
  setWindowTitle("ダイアログ");
  setFont(DialogFont(12));
  // buttons_[i] holds the button whose enum value is i, which is what Button() relies on.
  for (std::size_t i = 0; i < kDialogButtonCount; ++i) {
    const auto button = static_cast<B>(i);
    auto* control = new QPushButton(TTmDialogF::Caption(button), this);
    control->setToolTip(ToolTip(TTmDialogF::Hint(button)));
    // Tab focus only, so a mouse click does not move keyboard focus away from the default Save
    // button.
    control->setFocusPolicy(Qt::TabFocus);
    buttons_[i] = control;
    connect(control, &QPushButton::clicked, this, [this, button] {
      // Cancel takes the reject path, the same one as Escape and the close box.
      if (button == B::Cancel) {
        reject();
        return;
      }
      dialog_.Click(button, true);
      CloseIfAsked();
    });
  }
  for (const TDraggable& d : kDraggable) {
    QPushButton* control = Button(d.Button);
    control->setMinimumSize(58, 52);
    control->setFont(DialogFont(14));
    // The filter lets eventFilter see these buttons' mouse events before the buttons handle them.
    control->installEventFilter(this);
  }
  // Only these buttons keep a pressed state; Refresh sets checked only on checkable buttons.
  for (B b : {B::PageBackTm, B::PageBackPC, B::PageBackCamera, B::PageBackFile, B::NormalWindow, B::TopMostWindow,
              B::FullScreen, B::GridDisp, B::SendToNet, B::HideOrShowTool, B::HintDisp})
    Button(b)->setCheckable(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->setSpacing(4);
  auto* upper = new QGridLayout;
  upper->setSpacing(3);
  for (std::size_t i = 0; i < 8; ++i)
    upper->addWidget(Button(kDraggable[i].Button), static_cast<int>(i / 4), static_cast<int>(i % 4));
  layout->addLayout(upper);
  group_ = new QGroupBox(this);
  auto* backgrounds = new QHBoxLayout(group_);
  backgrounds->setContentsMargins(4, 4, 4, 4);
  for (B b : {B::PageBackTm, B::PageBackPC, B::PageBackCamera, B::PageBackFile}) backgrounds->addWidget(Button(b));
  layout->addWidget(group_);
  auto* windows = new QHBoxLayout;
  for (B b : {B::NormalWindow, B::TopMostWindow, B::FullScreen, B::GridDisp, B::SendToNet})
    windows->addWidget(Button(b));
  layout->addLayout(windows);
  auto* bottom = new QHBoxLayout;
  for (B b : {B::HideOrShowTool, B::Help, B::HintDisp, B::Cancel}) bottom->addWidget(Button(b));
  layout->addLayout(bottom);
  // The default button, so Enter triggers Save.
  Button(B::Save)->setDefault(true);

  // Sizes the dialog to its layout; showEvent uses that width and height to place it.
  adjustSize();
  mouseCheck_.setInterval(100);
  connect(&mouseCheck_, &QTimer::timeout, this, &TTmDialogView::MouseCheck);
}

void TTmDialogView::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Refresh();
  // Near the pointer, a third of the width and a quarter of the height
  // from it, inside the screen.
  MoveFrameTo(*this, QCursor::pos() - QPoint(width() / 3, height() / 4));
  // Focus is set after placement; the mouse check starts only while the dialog is shown, and
  // hideEvent stops it.
  Button(B::Save)->setFocus();
  mouseCheck_.start();
}

void TTmDialogView::hideEvent(QHideEvent* event) {
  mouseCheck_.stop();
  QDialog::hideEvent(event);
}

// Escape and the close box send Cancel to the dialog; the window closes only if the dialog then
// asks.
void TTmDialogView::reject() {
  dialog_.Click(B::Cancel, true);
  CloseIfAsked();
}

void TTmDialogView::keyPressEvent(QKeyEvent* event) {
  // Escape is never forwarded, so QDialog handles it and calls reject. Other keys that
  // ForwardKeyToBoard reports as taken skip the dialog's own key handling.
  if (event->key() != Qt::Key_Escape && ForwardKeyToBoard(event)) {
    CloseIfAsked();
    return;
  }
  QDialog::keyPressEvent(event);
}

// pressed_ holds the enum value of the button pressed with the left button, or -1 when none is.
// pressAt_ is the press point, local to that button.
bool TTmDialogView::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  const bool mouseEvent =
      type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease;
  for (const TDraggable& d : kDraggable) {
    if (watched != Button(d.Button) || !mouseEvent) continue;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
      pressAt_ = mouse->position().toPoint();
      pressed_ = static_cast<int>(d.Button);
    } else if (event->type() == QEvent::MouseMove && pressed_ == static_cast<int>(d.Button) &&
               (mouse->buttons() & Qt::LeftButton) &&
               (mouse->position().toPoint() - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
      pressed_ = -1;
      DragButton(d.Button);
      // The move is consumed, so the button does not go on handling it.
      return true;
    } else if (event->type() == QEvent::MouseButtonRelease) {
      // A plain release clears the press; the event then goes to the button, whose click can still
      // fire.
      pressed_ = -1;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Lifts the button visually, finds its tool code (None if it is not in kDraggable) and runs a copy
// drag, which blocks until it is dropped. A CopyAction result means the drop was accepted;
// otherwise the dialog gets the release point in dialog coordinates with the dialog's size, to
// decide what the release means.
void TTmDialogView::DragButton(TDialogButton button) {
  QPushButton* control = Button(button);
  control->setDown(false);
  ToolButtonCode code = ToolButtonCode::None;
  for (const TDraggable& d : kDraggable)
    if (d.Button == button) code = d.Code;
  auto* drag = new QDrag(control);
  auto* data = new QMimeData;
  // The code is sent as its decimal number in text.
  data->setData(kButtonCodeMimeType, QByteArray::number(CodeNumber(code)));
  drag->setMimeData(data);
  drag->setPixmap(control->grab());
  const Qt::DropAction done = drag->exec(Qt::CopyAction);
  if (done == Qt::CopyAction) {
    // The board took the button as a part.
    dialog_.Click(B::Cancel, true);
  } else {
    const QPoint at = mapFromGlobal(QCursor::pos());
    dialog_.BtnEndDrag(button, at.x(), at.y(), width(), height());
  }
  CloseIfAsked();
}

// Enabled and Down are indexed like buttons_. Only checkable buttons take Down; the others ignore
// it.
void TTmDialogView::Refresh() {
  for (std::size_t i = 0; i < kDialogButtonCount; ++i) {
    buttons_[i]->setEnabled(dialog_.Enabled[i]);
    if (buttons_[i]->isCheckable()) buttons_[i]->setChecked(dialog_.Down[i]);
  }
  Button(B::HideOrShowTool)->setText(Text(dialog_.HideOrShowCaption));
  group_->setTitle(Text(dialog_.GroupCaption));
}

void TTmDialogView::CloseIfAsked() {
  if (dialog_.CloseRequested) {
    done(kModalOk);
    return;
  }
  Refresh();
}

// Closes first if the dialog asked; it does nothing while the view is hidden or disabled.
void TTmDialogView::MouseCheck() {
  if (dialog_.CloseRequested) {
    CloseIfAsked();
    return;
  }
  if (!isVisible() || !isEnabled()) return;
  const QPoint cursor = QCursor::pos();
  const QRect frame = ExpectedFrameGeometry(*this);
  // The frame is sent as left, top, right, bottom, with right and bottom one past the edge. For
  // example, a frame at 100,50 that is 300 by 200 gives 100, 50, 400, 250.
  dialog_.DialogMouseCheckTimerTimer({cursor.x(), cursor.y()},
                                     {frame.left(), frame.top(), frame.left() + frame.width(),
                                      frame.top() + frame.height()},
                                     MillisecondsOfDay());
  CloseIfAsked();
}

// Binds the command dialog form to this view.
void RegisterCommandDialogView() { RegisterPanelView<TTmDialogF, TTmDialogView>(); }
