#pragma once

#include <QTimer>
#include <QWidget>

#include "ui/editors/FindObjF.h"

class QComboBox;
class QTableWidget;

// The part search window on the screen: a stay-on-top tool window with the
// keyword box, "検索" and the result grid, over `TFindObjF`. It follows the
// run engine's selection while it shows.
class TFindObjView final : public QWidget, public TFindObjWindow {
 public:
  TFindObjView(TFindObjF& form, QWidget* owner);
  ~TFindObjView() override;

  void ShowWindow() override;
  void HideWindow() override;
  void Changed() override;

  QComboBox* KeywordBox() const { return keyword_; }
  QTableWidget* Grid() const { return grid_; }
  void Search();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  TFindObjF& form_;
  QComboBox* keyword_ = nullptr;
  QTableWidget* grid_ = nullptr;
  QTimer timer_;
  bool filling_ = false;
};
