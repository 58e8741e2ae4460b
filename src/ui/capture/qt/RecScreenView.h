#pragma once

#include <QDialog>
#include <QPixmap>

class QComboBox;
class QMenu;
class QPushButton;
class TRecScreenF;

// The view of the capture form: the desktop picture scaled into Image1 with
// the selection's red and white dotted frame, the area list and the
// buttons. Every event becomes a handler call of the form; the window
// closes when the form asks.
class TRecScreenView : public QDialog {
  Q_OBJECT

 public:
  TRecScreenView(TRecScreenF& form, QWidget* owner);
  // The form's menu: "静止画像を取込", "録画開始ﾀﾞｲｱﾛｸﾞを表示", "キャンセル".
  QMenu* Menu() const { return menu_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void reject() override;

 private:
  void Refresh();

  TRecScreenF& form_;
  QPixmap picture_;
  QComboBox* area_ = nullptr;
  QPushButton* ok_ = nullptr;
  QMenu* menu_ = nullptr;
};

void RegisterCaptureViews();
