#pragma once

#include <QTimer>
#include <QWidget>
#include <array>
#include <vector>

#include "ui/editors/HintEditF.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMouseEvent;
class QPlainTextEdit;
class QSplitter;

// The part information window on the screen: a stay-on-top tool window over
// the window's object (`THintEditF`), with the name and page boxes, the
// flags, the attribute boxes and their menus, the part memo, the statement
// memo and the message list. It ticks the 200 ms refresh while it shows.
class THintEditView final : public QWidget, public THintEditWindow {
 public:
  THintEditView(THintEditF& form, QWidget* owner);
  ~THintEditView() override;

  void ShowWindow(bool nearCursor) override;
  void HideWindow() override;
  void Changed() override;
  void PopupReferenceMenu() override;

  QPlainTextEdit* StatementMemo() const { return equMemo_; }
  QPlainTextEdit* PartMemo() const { return objMemo_; }
  QListWidget* MessageList() const { return messages_; }
  QLineEdit* Box(THintBox box) const { return boxes_[static_cast<std::size_t>(box)]; }
  QComboBox* NameBox() const { return name_; }
  QComboBox* PageBox() const { return page_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QWidget* BuildLeftPanel();
  // The controls whose events the window reads first.
  std::vector<QObject*> WatchedControls() const;
  QMenu* BuildBoxMenu(THintBox box);
  // The memo's text and caret into the form.
  void TakeMemo();
  // The window's font height reaches the memos and the list.
  void ApplyFontSize();
  void FillMessages();
  bool BoxKey(THintBox box, QKeyEvent* key);
  bool MemoKey(QKeyEvent* key, bool press);
  void OpenFind();
  // Presses and drags on the message list: the watch toggle at its left
  // edge, and a variable dragged out onto the board.
  bool ListMouse(QMouseEvent* mouse);
  void DragVariable(int row);
  // Keys on the list: going to a line, the part search, saving.
  bool ListKey(QKeyEvent* key, bool press);
  // A dragged line over the list or the statement memo: taken there, and
  // acted on once the drag is over.
  bool TakeLineDrop(QEvent* event, bool onList);

  void DrawIcon();

  THintEditF& form_;
  QLabel* icon_ = nullptr;
  QLabel* kind_ = nullptr;
  QComboBox* name_ = nullptr;
  QComboBox* page_ = nullptr;
  std::array<QCheckBox*, 3> flags_{};
  std::array<QLineEdit*, kHintBoxCount> boxes_{};
  QPlainTextEdit* objMemo_ = nullptr;
  QPlainTextEdit* equMemo_ = nullptr;
  QListWidget* messages_ = nullptr;
  QSplitter* splitter_ = nullptr;
  QMenu* memoMenu_ = nullptr;
  QTimer timer_;
  int shownListVersion_ = -1;
  int shownFontSize_ = -1;
  // Where the left button went down on the list, while a drag may start.
  QPoint listPress_;
  int listPressRow_ = -1;
  bool filling_ = false;
  QMenu* referenceMenu_ = nullptr;
  // Where the line being dragged was let go inside this window.
  enum class TDropPlace { None, List, Memo };
  TDropPlace droppedOn_ = TDropPlace::None;
};
