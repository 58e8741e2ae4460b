/*
 * Layout helpers for the panel views: one wraps widgets in a titled box, in a row or a column, and
 * adds it to a layout; the other makes a radio button registered in a group under an id.
 */
#include "ui/panels/qt/GroupBox.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

QGroupBox* AddGroupBox(QBoxLayout& layout, QWidget* dialog, const char* title, const std::vector<QWidget*>& widgets,
                       bool column) {
  auto* box = new QGroupBox(QString::fromUtf8(title), dialog);
  QBoxLayout* inner = column ? static_cast<QBoxLayout*>(new QVBoxLayout(box)) : new QHBoxLayout(box);
  for (QWidget* widget : widgets) inner->addWidget(widget);
  layout.addWidget(box);
  return box;
}

QRadioButton* AddRadioButton(QButtonGroup& group, QWidget* parent, const char* caption, int id) {
  auto* button = new QRadioButton(QString::fromUtf8(caption), parent);
  group.addButton(button, id);
  return button;
}
