#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <typeindex>
#include <typeinfo>

#include "ui/panels/Panel.h"

// The views of the panels: the desktop library registers one factory per
// panel class at start-up, and the Qt desktop runs the view it makes for a
// panel. A view edits its panel and closes with the modal result
// (QDialog::done(kModalOk), …).
using TPanelViewFactory = std::function<std::unique_ptr<QDialog>(TPanel& panel, QWidget* owner)>;

// Replaces the factory of the panel class; a null factory removes it.
void RegisterPanelView(std::type_index panelClass, TPanelViewFactory factory);

template <class Panel, class View>
void RegisterPanelView() {
  RegisterPanelView(typeid(Panel), [](TPanel& panel, QWidget* owner) -> std::unique_ptr<QDialog> {
    return std::make_unique<View>(static_cast<Panel&>(panel), owner);
  });
}

// A view for the panel's class; null when none is registered.
std::unique_ptr<QDialog> MakePanelView(TPanel& panel, QWidget* owner);
