#pragma once

#include <QDialog>
#include <array>

#include "ui/editors/ActionPageF.h"

class QCheckBox;
class QPushButton;

// The view of the teaching-page builder: the explanation, five check boxes
// and the buttons of the quizzes, the step drill and キャンセル. Every box
// and button goes through the form; a build closes the view.
class TActionPageView : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kQuizCount = 6;

  TActionPageView(TActionPageF& form, QWidget* owner);

  QCheckBox* ShuffleBox() const { return shuffle_; }
  QCheckBox* TwoPageBox() const { return twoPage_; }
  QCheckBox* AfterAllBox() const { return afterAll_; }
  QCheckBox* GroupBox() const { return group_; }
  QCheckBox* MoveBackBox() const { return moveBack_; }
  QPushButton* QuizButton(TQuizVariant variant) const { return quiz_[static_cast<std::size_t>(variant)]; }
  QPushButton* DrillButton() const { return drill_; }
  QPushButton* CancelButton() const { return cancel_; }

  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // The form's boxes and their enabling into the controls.
  void Show();
  void CloseIfAsked();

  TActionPageF& form_;
  QCheckBox* shuffle_;
  QCheckBox* twoPage_;
  QCheckBox* afterAll_;
  QCheckBox* group_;
  QCheckBox* moveBack_;
  std::array<QPushButton*, kQuizCount> quiz_{};
  QPushButton* drill_;
  QPushButton* cancel_;
};

void RegisterActionPageView();
