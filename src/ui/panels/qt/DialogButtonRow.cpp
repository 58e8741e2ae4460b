/*
 * Builds the row of buttons at the foot of a dialog. The standard button is made only when a
 * caption is given; accept and leave are always made and placed to the right.
 */
#include "ui/panels/qt/DialogButtonRow.h"

#include <QHBoxLayout>
#include <QPushButton>

TDialogButtonRow AddDialogButtonRow(QBoxLayout& layout, QWidget* dialog, const char* standard, const char* accept,
                                    const char* leave) {
  TDialogButtonRow row;
  auto* buttons = new QHBoxLayout();
  if (standard) {
    row.standard = new QPushButton(QString::fromUtf8(standard), dialog);
    buttons->addWidget(row.standard);
  }
  row.accept = new QPushButton(QString::fromUtf8(accept), dialog);
  row.leave = new QPushButton(QString::fromUtf8(leave), dialog);
  // Makes accept the default button, so Enter triggers it.
  row.accept->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(row.accept);
  buttons->addWidget(row.leave);
  layout.addLayout(buttons);
  return row;
}
