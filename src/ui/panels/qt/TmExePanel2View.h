#pragma once

#include <QDialog>
#include <QTimer>
#include <vector>

class QPushButton;
class TTmExePanel2F;

// The view of the editor pop-up panels: the panel of the mode, built at
// each showing from what the panel's fields say. Buttons call the panel's
// handlers; the window closes when the panel asks. Escape and the title
// bar's close button are Cancel.
class TTmExePanel2View : public QDialog {
  Q_OBJECT

 public:
  TTmExePanel2View(TTmExePanel2F& panel, QWidget* owner);

  // The buttons of the save type, exit, cutter and camera panels, in order.
  const std::vector<QPushButton*>& ChoiceButtons() const { return choices_; }

 protected:
  void reject() override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildChoices();
  void BuildMemo();
  void BuildGrid();
  void BuildLoad();
  void BuildSave();
  QPushButton* AddButton(const QString& caption, const std::function<void()>& action);
  // A check box that sets the panel's field.
  void AddCheck(const QString& caption, bool& field);
  // The settings pages' OK hides the window first, as its handler may ask
  // for a file; then キャンセル.
  void AddHidingOkAndCancel(const std::function<void()>& ok);
  void CloseIfAsked();

  TTmExePanel2F& panel_;
  std::vector<QPushButton*> choices_;
  QTimer mouseCheck_;
};

void RegisterEditorPanelsView();
