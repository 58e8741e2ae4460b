#pragma once

#include <QDialog>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "ui/editors/EffectEditF.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QTabWidget;

// The view of the image-effect editor: three tabs of settings, each bound to
// a field of the editor's work effect, and a preview that follows the last
// change after 100 ms. OK stores the effect into the part.
class TEffectEditView : public QDialog {
  Q_OBJECT

 public:
  TEffectEditView(TEffectEditF& form, QWidget* owner);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  struct TBarRow {
    QLabel* Label;
    QSlider* Bar;
    QLineEdit* Shown;
  };
  void Show();
  void Take();
  void UpdatePreview();
  QComboBox* Numbers(QWidget* parent, const QStringList& items, std::int32_t* field);
  QCheckBox* Check(QWidget* parent, const char* caption, bool* field);
  void Bars(QWidget* parent, class QGridLayout* grid, int row, std::array<TBarRow, 4>& rows);
  // The colour and the deform tabs: a switch, a mode list (returned), four
  // bars and a button that puts the tab's settings back through reset.
  QComboBox* BarsTab(const char* title, const char* switchCaption, bool* on, std::initializer_list<const char*> modes,
                     std::array<TBarRow, 4>& rows, const std::function<void()>& reset);

  TEffectEditF& form_;
  QTabWidget* tabs_;
  std::vector<std::pair<QComboBox*, std::int32_t*>> numbers_;
  std::vector<std::pair<QCheckBox*, bool*>> checks_;
  QComboBox* shadowColour_;
  QComboBox* frameColour_;
  QComboBox* colorMode_;
  QComboBox* transKind_;
  QComboBox* zoom_;
  std::array<TBarRow, 4> colorBars_{};
  std::array<TBarRow, 4> transBars_{};
  QLabel* preview_;
  QLabel* updating_;
  QTimer previewTimer_;
  double fitScale_ = 1;
  bool showing_ = false;
};

void RegisterEffectEditView();
