#pragma once

// The control of a window found by its caption, as the user finds it.

#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

template <class Widget>
Widget* Find(QWidget& view, const char* text) {
  for (Widget* widget : view.findChildren<Widget*>())
    if (widget->text() == QString::fromUtf8(text)) return widget;
  ADD_FAILURE() << "no control " << text;
  return nullptr;
}
