#pragma once

class QBoxLayout;
class QPushButton;
class QWidget;

// The buttons along the foot of a dialog: an optional one on the left that
// puts the dialog's standard values back, then, pushed to the right, the
// default button that accepts and the one that leaves.
struct TDialogButtonRow {
  QPushButton* standard = nullptr;
  QPushButton* accept = nullptr;
  QPushButton* leave = nullptr;
};

// Adds the row to the foot of the dialog's layout. A null standard caption
// leaves that button out.
TDialogButtonRow AddDialogButtonRow(QBoxLayout& layout, QWidget* dialog, const char* standard,
                                    const char* accept = "OK", const char* leave = "ｷｬﾝｾﾙ");
