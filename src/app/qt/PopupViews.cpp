/*
 * Shows the board's pop-up menu, the small pointer hint and the hint window for the main window.
 * Menus are filled from a TMenuItem tree; leaf actions are mapped back to their items. The hint
 * views are created on first use and reused after that.
 */
#include "app/qt/PopupViews.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>
#include <map>

#include "app/MainForRun.h"
#include "app/qt/KeyCodes.h"
#include "app/KeyRouting.h"
#include "app/WindowHints.h"
#include "board/BoardMenu.h"
#include "platform/FontAliases.h"

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

QFont BoardFont(const char* name, int pixels) {
  QFont font(Text(ResolveFontAlias(name)));
  font.setPixelSize(std::max(pixels, 1));
  return font;
}

// The hint's background: the desktop's hint colour.
const QColor kHintBackground(0xFF, 0xFF, 0xE1);
// How often the main window's hint looks at the pointer.
constexpr int kHintTickMs = 50;

// Recurses through the tree: "-" becomes a separator, an item with children a submenu, and any
// other item a leaf action that is recorded in items. The map holds pointers into the tree, so the
// tree must live as long as the map is used.
void Fill(QMenu& menu, const TMenuItem& parent, TMainForRunF& main, std::map<QAction*, const TMenuItem*>& items) {
  menu.setToolTipsVisible(false);
  for (const TMenuItem& item : parent.Children) {
    if (item.Caption == "-") {
      menu.addSeparator();
      continue;
    }
    QAction* action = nullptr;
    if (!item.Children.empty()) {
      QMenu* sub = menu.addMenu(Text(item.Caption));
      Fill(*sub, item, main, items);
      action = sub->menuAction();
    } else {
      QString caption = Text(item.Caption);
      // QMenu shows the text after the tab right-aligned, as the shortcut column.
      if (!item.Shortcut.empty()) caption += "\t" + Text(item.Shortcut);
      action = menu.addAction(caption);
      // Only an item that is checked is made checkable, so unchecked items show no check box.
      action->setCheckable(item.Checked);
      action->setChecked(item.Checked);
      items[action] = &item;
    }
    action->setEnabled(item.Enabled);
    if (item.Default) menu.setDefaultAction(action);
    // Copied so the hover handler keeps the hint text after the item has gone; main is captured by
    // reference.
    const std::string hint = item.Hint;
    QObject::connect(action, &QAction::hovered, &menu, [&main, hint] { main.Hints().OnApplicationHint(hint); });
  }
}

}  // namespace

std::map<QAction*, const TMenuItem*> FillBoardMenu(QMenu& menu, const TMenuItem& root, TMainForRunF& main) {
  std::map<QAction*, const TMenuItem*> items;
  Fill(menu, root, main, items);
  return items;
}

THintPopupView::THintPopupView()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  // Shown without taking the focus away from the window under it.
  setAttribute(Qt::WA_ShowWithoutActivating);
}

void THintPopupView::ShowLines(const TRect& rect, const THintLines& lines, int fontSize) {
  Lines = lines;
  FontSize = fontSize;
  // At least 1×1, so an empty rectangle still gives a real window.
  setGeometry(rect.left, rect.top, std::max(rect.Width(), 1), std::max(rect.Height(), 1));
  show();
  update();
}

void THintPopupView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kHintBackground);
  painter.setPen(Qt::black);
  painter.drawRect(0, 0, width() - 1, height() - 1);
  painter.setFont(BoardFont("ＭＳ Ｐゴシック", FontSize));
  const int ascent = painter.fontMetrics().ascent();
  for (std::size_t i = 0; i < Lines.Lines.size(); ++i)
    painter.drawText(4, (FontSize + 2) * static_cast<int>(i) + 4 + ascent, Text(Lines.Lines[i]));
}

THintWinView::THintWinView(TMainForRunF& main)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      Main(main) {
  setWindowTitle(Text(THintWinF::kCaption));
  // Maps the 0–255 alpha value to Qt's 0–1 opacity.
  setWindowOpacity(THintWinF::kAlphaBlend / 255.0);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Memo = new QPlainTextEdit(this);
  Memo->setReadOnly(true);
  QPalette palette = Memo->palette();
  palette.setColor(QPalette::Base, QColor::fromRgb(THintWinF::kMemoColour));
  Memo->setPalette(palette);
  Memo->installEventFilter(this);
  layout->addWidget(Memo);
  resize(THintWinF::kClientWidth, THintWinF::kClientHeight);
}

void THintWinView::Follow(const THintWinF& form) {
  Memo->setFont(BoardFont(THintWinF::kFontName, form.MemoFontSize));
  // Only rewritten when the text differs, since setPlainText would reset the caret and the scroll
  // position.
  if (Memo->toPlainText() != Text(form.Text)) Memo->setPlainText(Text(form.Text));
  if (form.Visible && !isVisible()) {
    if (!Placed) {
      // The screen's centre at first.
      if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
      Placed = true;
    }
    show();
    raise();
  } else if (!form.Visible && isVisible()) {
    hide();
  }
  // A window that is visible but minimized comes back when the form is no longer minimized.
  if (form.Visible && !form.Minimized && isMinimized()) showNormal();
}

void THintWinView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Sizes from a hidden window are not reported to the form.
  if (isVisible()) Main.Hints().HintWin().FormResize(width(), height());
}

void THintWinView::closeEvent(QCloseEvent* event) {
  // The widget stays alive; the form hides it, and Follow() then hides the widget.
  event->ignore();
  Main.Hints().HintWin().Hide();
}

bool THintWinView::eventFilter(QObject* watched, QEvent* event) {
  // The board's shortcuts keep working while the memo has the focus.
  if (watched == Memo && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    int code = VirtualKeyFromQt(key->key(), key->nativeScanCode());
    const std::uint16_t shift = ShiftStateFromQt(key->modifiers(), Qt::NoButton);
    // The key is forwarded and then still passed on, because the base filter returns false and the
    // memo handles the key as well.
    if (code != 0) Main.Keys().ForwardDialogKeyDown(code, false, shift);
    if (!key->text().isEmpty()) {
      // Only the first character of the key's text is forwarded.
      char32_t c = key->text().toUcs4().value(0);
      Main.Keys().ForwardDialogKeyPress(c, false);
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Only BusyMs is given, so ticks come every kHintTickMs while a hint is pending and stop
// otherwise.
TQtPopupViews::TQtPopupViews(QWidget& owner, TMainForRunF& main)
    : Owner(owner),
      Main(main),
      HintTimer({kHintTickMs}, [this] { return Main.Hints().HintPending() ? TTickPace::Running : TTickPace::Stopped; },
                [this] { Main.Hints().HintTick(); }) {}

TQtPopupViews::~TQtPopupViews() = default;

const TMenuItem* TQtPopupViews::PopupBoardMenu(const TMenuItem& menu) {
  QMenu popup(&Owner);
  const std::map<QAction*, const TMenuItem*> items = FillBoardMenu(popup, menu, Main);
  // exec blocks until the menu closes; the 4-pixel offset puts the pointer just inside the menu.
  QAction* chosen = popup.exec(QCursor::pos() - QPoint(4, 4));
  const auto found = items.find(chosen);
  // A cancelled menu returns no action, which is not in the map, so the result is nullptr.
  return found == items.end() ? nullptr : found->second;
}

void TQtPopupViews::ShowHint(const TRect& rect, const THintLines& lines, int fontSize) {
  if (!Hint) Hint = std::make_unique<THintPopupView>();
  Hint->ShowLines(rect, lines, fontSize);
}

void TQtPopupViews::HideHint() {
  // Before the first ShowHint there is nothing to hide.
  if (Hint) Hint->hide();
}

void TQtPopupViews::HintWindowChanged(const THintWinF& form) {
  if (!HintWindow) HintWindow = std::make_unique<THintWinView>(Main);
  HintWindow->Follow(form);
}
