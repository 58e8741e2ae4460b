#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "ui/tables/TableConfigF.h"

class QComboBox;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabBar;

// The view of the display-settings dialog: the preview, the two settings
// pages, the item tabs over one item panel with its two scale pages, and the
// item buttons. Each widget mirrors one control of the plain dialog: a
// change goes into the control, the dialog writes the records, and every
// widget shows the controls again.
class TTableConfigView : public QDialog {
  Q_OBJECT

 public:
  TTableConfigView(TTableConfigF& dialog, QWidget* owner);

  QTabBar* ItemTabs() const { return tabs_; }
  QPushButton* Button(const char* caption) const;
  QComboBox* BackgroundColour() const { return backColour_; }
  QSpinBox* FontSize() const { return fontSize_; }
  QLabel* PreviewLabel() const { return preview_; }

  void done(int result) override;

 private:
  // The widget at (row, column + 1), its label (if any) at (row, column);
  // show brings it to its control on every ShowAll.
  void Place(QGridLayout* grid, int row, int column, const char* label, QWidget* widget, std::function<void()> show);
  QComboBox* AddChoice(QGridLayout* grid, int row, int column, const char* label, TChoiceControl& control);
  QSpinBox* AddNumber(QGridLayout* grid, int row, int column, const char* label, TNumberControl& control);
  QCheckBox* AddCheck(QGridLayout* grid, int row, int column, TCheckControl& control);
  QLineEdit* AddText(QGridLayout* grid, int row, int column, const char* label, TTextControl& control);
  QComboBox* AddColour(QGridLayout* grid, int row, int column, const char* label, TColourControl& control);
  QWidget* SettingsPage();
  QWidget* LinesPage();
  QWidget* ItemPanel();
  QWidget* ScalePage(TScaleControls& scale);
  // Every widget from the dialog's controls.
  void ShowAll();
  // After a control changed: the dialog writes, the widgets follow.
  void Changed();

  TTableConfigF& dialog_;
  std::vector<std::function<void()>> shows_;
  std::vector<QPushButton*> buttons_;
  std::vector<QPushButton*> kinds_;
  QTabBar* tabs_ = nullptr;
  QLabel* preview_ = nullptr;
  QLabel* lineLabel_ = nullptr;
  QComboBox* backColour_ = nullptr;
  QSpinBox* fontSize_ = nullptr;
  QPushButton* add_ = nullptr;
  bool syncing_ = false;
};

void RegisterTableConfigView();
