#pragma once

#include <QStringList>

#include "platform/Desktop.h"

class QFileDialog;

// The dialog's type list for a filter text: each entry's description as the
// list shows it, its patterns (matching either case) in brackets, for a
// dialog that hides the brackets.
QStringList FileDialogNameFilters(const std::string& filter);

// Sets up a non-native dialog for the request: mode, title, type list and the
// entry shown, default extension, start folder and proposed name.
void PrepareFileDialog(QFileDialog& dialog, const TFileDialogRequest& request);

// What the dialog answers once closed with result (QDialog::Accepted or not).
TFileDialogAnswer FileDialogAnswer(const QFileDialog& dialog, int result);
