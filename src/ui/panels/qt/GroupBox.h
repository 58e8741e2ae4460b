#pragma once

#include <vector>

class QBoxLayout;
class QButtonGroup;
class QGroupBox;
class QRadioButton;
class QWidget;

// Adds a titled box to a dialog's layout holding widgets (made with the
// dialog as parent) side by side, or one under another when column.
QGroupBox* AddGroupBox(QBoxLayout& layout, QWidget* dialog, const char* title, const std::vector<QWidget*>& widgets,
                       bool column = false);

// A radio button made with parent, in group under id.
QRadioButton* AddRadioButton(QButtonGroup& group, QWidget* parent, const char* caption, int id);
