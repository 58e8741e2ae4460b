#include "ui/panels/qt/TmExePanel3FView.h"

#include <QCheckBox>
#include <QCursor>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ModalResult.h"
#include "ui/panels/TmExePanel3F.h"

TTmExePanel3FView::TTmExePanel3FView(TTmExePanel3F& panel, QWidget* owner) : QDialog(owner), panel_(panel) {
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(2);
  for (const TPanelButton& b : panel_.Buttons()) {
    auto* button = new QPushButton(QString::fromStdString(b.Caption), this);
    const int code = b.Code;
    connect(button, &QPushButton::clicked, this, [this, code] {
      panel_.Choice = code;
      done(kModalOk);
    });
    layout->addWidget(button);
  }
  if (panel_.Mode == 8) {
    setWindowTitle(QString::fromStdString(panel_.Title));
    // Wide enough for the title, which tells the record's length.
    setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + 8 * fontMetrics().height());
    TTakeFinishChecks& checks = panel_.RecordChecks;
    const std::pair<const char*, bool*> boxes[] = {
        {"音声", &checks.KeepSound}, {"ｺﾈｸﾀ", &checks.AddConnectors},
        {"一時停止", &checks.PlayPause}, {"元に戻す", &checks.Restore}};
    for (const auto& [caption, flag] : boxes) {
      auto* box = new QCheckBox(QString::fromUtf8(caption), this);
      box->setChecked(*flag);
      bool* target = flag;
      connect(box, &QCheckBox::toggled, this, [target](bool on) { *target = on; });
      layout->addWidget(box);
    }
  }
  adjustSize();
  // At the pointer, as the panel is asked for.
  move(QCursor::pos() - QPoint(width() / 3, 20));
}
