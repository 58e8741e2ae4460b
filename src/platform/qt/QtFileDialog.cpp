/*
 * Translates between the program's file dialog requests and answers and a Qt QFileDialog. The
 * filter text becomes a list of "description (patterns)" entries, PrepareFileDialog sets up the
 * dialog from a request, and FileDialogAnswer reads back the chosen paths and the entry in force.
 * Entry indices on the request and answer side count from 1; Qt's list positions count from 0.
 */
#include "platform/qt/QtFileDialog.h"

#include <QDir>
#include <algorithm>
#include <QFileDialog>

#include "platform/FileFilter.h"

namespace {

// The entry of the type list in force; the first when none matches. A dialog
// that hides the patterns names its entry by the description alone.
int ChosenFilter(const QFileDialog& dialog) {
  const QStringList filters = dialog.nameFilters();
  const QString chosen = dialog.selectedNameFilter();
  // An exact match is tried first. With HideNameFilterDetails the selection may be the description
  // alone, so the loop compares the text before the last " (": "Pictures (*.png *.jpg)" matches
  // "Pictures".
  int index = filters.indexOf(chosen);
  for (int i = 0; index < 0 && i < filters.size(); ++i)
    if (filters[i].left(filters[i].lastIndexOf(" (")).trimmed() == chosen.trimmed()) index = i;
  // No match gives -1, and an empty list gives -1 too; both become 0, the first entry.
  return std::max(index, 0);
}

}  // namespace

QStringList FileDialogNameFilters(const std::string& filter) {
  QStringList shown;
  for (const TFileFilter& entry : ParseFileFilter(filter)) {
    QStringList patterns;
    for (const std::string& pattern : entry.patterns)
      patterns << QString::fromStdString(CaseFreePattern(pattern));
    // Patterns are joined by spaces: two patterns give "Images (*.png *.bmp)".
    shown << QString::fromStdString(entry.description) + " (" + patterns.join(' ') + ")";
  }
  return shown;
}

void PrepareFileDialog(QFileDialog& dialog, const TFileDialogRequest& request) {
  // Non-native, so that tests can drive it and it looks the same everywhere.
  dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
  const bool save = request.kind == TFileDialogKind::Save;
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile
                          : request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
  dialog.setWindowTitle(QString::fromStdString(request.title));
  const QStringList filters = FileDialogNameFilters(request.filter);
  dialog.setNameFilters(filters);
  if (!filters.isEmpty()) {
    // An index of 0, a negative one or one past the list falls back to the first entry: 3 with two
    // entries selects filters[0].
    const int index = request.filterIndex >= 1 && request.filterIndex <= filters.size() ? request.filterIndex : 1;
    dialog.selectNameFilter(filters[index - 1]);
  }
  QString extension = QString::fromStdString(request.defaultExtension);
  // A leading dot is dropped, so ".txt" and "txt" both give the suffix "txt".
  if (extension.startsWith('.')) extension.remove(0, 1);
  dialog.setDefaultSuffix(extension);
  // An empty folder starts the dialog in the process's current directory.
  dialog.setDirectory(request.folder.empty() ? QDir::currentPath() : QString::fromStdString(request.folder));
  if (!request.fileName.empty()) dialog.selectFile(QString::fromStdString(request.fileName));
}

TFileDialogAnswer FileDialogAnswer(const QFileDialog& dialog, int result) {
  TFileDialogAnswer answer;
  // Paths are filled only on acceptance. The entry index is reported either way.
  answer.accepted = result == QDialog::Accepted;
  if (answer.accepted) {
    for (const QString& path : dialog.selectedFiles()) answer.paths.push_back(path.toStdString());
  }
  // Converted back to counting from 1 for the caller.
  answer.filterIndex = ChosenFilter(dialog) + 1;
  return answer;
}
