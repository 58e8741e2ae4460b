#pragma once

#include <QDialog>
#include <QTimer>
#include <array>

#include "ui/editors/TextBkColorEditF.h"

class QCheckBox;
class QComboBox;
class QLabel;

// The view of the frame, background and shadow form: the frame (kind,
// colours with their opacities, width, corner radius, margins), the
// background and shadow, the per-page settings and a preview that follows
// every change after 100 ms. Every change goes through the form's
// DataChange; OK writes the records into the part.
class TTextBkColorEditView : public QDialog {
  Q_OBJECT

 public:
  TTextBkColorEditView(TTextBkColorEditF& form, QWidget* owner);

  QComboBox* FrameTypeBox() const { return frameType_; }
  QComboBox* ShadowLengthBox() const { return shadowLength_; }
  QComboBox* ShadowColourBox() const { return shadowColour_; }
  QLabel* Preview() const { return preview_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // The form's fields into the controls and back.
  void Show();
  void Take(TDecorationControl changed);
  void UpdatePreview();

  TTextBkColorEditF& form_;
  QComboBox* frameType_;
  std::array<QComboBox*, 2> frameColour_{};
  std::array<QComboBox*, 2> frameRate_{};
  QComboBox* frameWidth_;
  QComboBox* corner_;
  std::array<QComboBox*, 4> margins_{};
  QCheckBox* notSame_;
  QComboBox* bkType_;
  QComboBox* bkColour_;
  QComboBox* bkRate_;
  QComboBox* textRate_;
  QComboBox* bkDisp_;
  QComboBox* shadowLength_;
  QComboBox* shadowColour_;
  QComboBox* shadowRate_;
  QCheckBox* perPage_;
  QCheckBox* nextPage_;
  QComboBox* pageSelect_;
  QLabel* preview_;
  QTimer previewTimer_;
  bool showing_ = false;
};

void RegisterTextBkColorEditView();
