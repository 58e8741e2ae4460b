/*
 * Turns a table dialog button into a picture button with a spoken and tool-tip name.
 */
#include "ui/tables/qt/TableButtonArt.h"

#include <QAbstractButton>
#include <QIcon>
#include <QString>

#include "core/CursorDM.h"

namespace {

constexpr int kArtWidth = 28;
constexpr int kArtHeight = 24;

}  // namespace

void ShowAsPicture(QAbstractButton& button, const char* name, const char* tip) {
  button.setText(QString());
  // The icon file is DefaultArtFolder()/tables/NAME.png, drawn at 28 x 24; the text is cleared so
  // only the icon shows.
  button.setIcon(QIcon(QString::fromStdString(TCursorDM::DefaultArtFolder() + "/tables/") + QString::fromUtf8(name) +
                       QStringLiteral(".png")));
  button.setIconSize(QSize(kArtWidth, kArtHeight));
  button.setToolTip(QString::fromUtf8(tip));
  button.setAccessibleName(QString::fromUtf8(tip));
}
