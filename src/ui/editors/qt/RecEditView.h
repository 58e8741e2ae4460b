#pragma once

#include <QDialog>
#include <array>

#include "ui/editors/RecEditF.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;

// The view of the record script editor: the text form, the message list
// below it, the speed box, "記録ｸﾘｱ", "閉じる" and the six option boxes.
// Every change goes through the form's handlers.
class TRecEditView : public QDialog {
 public:
  TRecEditView(TRecEditF& form, QWidget* owner);
  ~TRecEditView() override;

  QPlainTextEdit* Memo() const { return memo_; }
  QListWidget* MessageList() const { return messages_; }
  QComboBox* SpeedBox() const { return speed_; }
  QPushButton* ClearButton() const { return clear_; }
  QCheckBox* OptionBox(int i) const { return options_[static_cast<std::size_t>(i)]; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The form's fields into the controls and back.
  void Show();
  void TakeMemo();
  void TakeOptions();
  void TakeSpeed();
  void GoToMessage();

  TRecEditF& form_;
  QPlainTextEdit* memo_ = nullptr;
  QListWidget* messages_ = nullptr;
  QComboBox* speed_ = nullptr;
  QPushButton* clear_ = nullptr;
  QPushButton* close_ = nullptr;
  // "一時停止", "繰返し再生", "表示で再生開始", "表示なし(ﾛｰｶﾙ）",
  // "ﾏｳｽ操作なし", "元に戻す".
  std::array<QCheckBox*, 6> options_{};
  QMenu* menu_ = nullptr;
  bool showing_ = false;
};

void RegisterRecEditView();
