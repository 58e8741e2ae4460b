#pragma once

#include <QDialog>

class TRecScreenStartF;

// The view of the recording settings dialog: the start and stop choices,
// the speed, pointer, mouse part and sound lists, each edit written into the
// dialog; it closes when the dialog asks.
class TRecScreenStartView : public QDialog {
  Q_OBJECT

 public:
  TRecScreenStartView(TRecScreenStartF& dialog, QWidget* owner);

 protected:
  void reject() override;

 private:
  void CloseIfAsked();

  TRecScreenStartF& dialog_;
};

void RegisterRecScreenStartView();
