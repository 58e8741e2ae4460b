/*
 * Builds and reads the nine-item colour combo box. Items 0 to 7 are the pure colours made from the
 * bits of their index, and item 8 opens the colour dialog. The colour a box shows is kept in its
 * "tag" property rather than derived from its current index, because item 8 stands for any colour.
 * SelectColorItem writes the tag and moves the index, ColourOf reads the tag back, and
 * ChooseColour turns a user's pick into a colour, running the modal dialog for item 8.
 */
#include "ui/editors/qt/ColourBox.h"

#include <QComboBox>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

#include "core/Colors.h"
#include "ui/editors/ColorEditDialogF.h"

namespace {

constexpr const char* kColourNames[9] = {"黒", "赤", "緑", "黄", "青", "紫", "水色", "白", "設定"};

// Bit 0 adds red, bit 1 green and bit 2 blue; for example index 5 (binary 101) gives 0xFF00FF, and
// index 7 gives white.
std::uint32_t PureColour(int index) {
  return ((index & 1) ? 0xFF0000u : 0) | ((index & 2) ? 0x00FF00u : 0) | ((index & 4) ? 0x0000FFu : 0);
}

// The 14 by 14 square is filled with the colour and then framed in gray; with a one-pixel pen, a
// rectangle of 13 covers the last row and column.
QIcon Swatch(std::uint32_t rgb) {
  QPixmap pixmap(14, 14);
  pixmap.fill(QColor::fromRgb(rgb));
  QPainter painter(&pixmap);
  painter.setPen(Qt::gray);
  painter.drawRect(0, 0, 13, 13);
  return QIcon(pixmap);
}

}  // namespace

QComboBox* MakeColourBox(QWidget* parent) {
  auto* box = new QComboBox(parent);
  for (int i = 0; i < 9; ++i)
    box->addItem(i < 8 ? Swatch(PureColour(i)) : QIcon(), QString::fromUtf8(kColourNames[i]));
  // The tag starts at 0, black, which matches item 0, the item the first addItem makes current.
  box->setProperty("tag", 0u);
  return box;
}

// The colour is cut to 24 bits. Any index above 8 falls to item 8, which is then given a swatch of
// the colour. The early return skips work when both tag and item already match. Signals are
// blocked so that moving the index does not reach the box's handlers.
void SelectColorItem(QComboBox& box, std::uint32_t rgb) {
  rgb &= 0xFFFFFF;
  const int item = std::min(BasicColorItemIndex(rgb), 8);
  if (box.property("tag").toUInt() == rgb && box.currentIndex() == item) return;
  box.setProperty("tag", rgb);
  const QSignalBlocker block(box);
  box.setCurrentIndex(item);
  box.setItemIcon(8, item == 8 ? Swatch(rgb) : QIcon());
}

std::uint32_t ColourOf(const QComboBox& box) { return box.property("tag").toUInt() & 0xFFFFFF; }

std::optional<std::uint32_t> ChooseColour(QComboBox& box, int item) {
  std::uint32_t rgb = PureColour(item);
  if (item == 8) {
    auto colour = static_cast<std::int32_t>(ColourOf(box));
    TColorEditDialogF dialog;
    dialog.EditTargetColor(&colour, "");
    dialog.ShowModal();
    if (!dialog.OkPressed) {
      const std::uint32_t old = ColourOf(box);
      // After cancel the box already shows item 8. A tag of 0xFFFFFFFF can never equal a masked
      // colour, so SelectColorItem cannot return early and moves the box back to the old colour's
      // item.
      box.setProperty("tag", 0xFFFFFFFFu);
      SelectColorItem(box, old);
      return std::nullopt;
    }
    rgb = static_cast<std::uint32_t>(colour) & 0xFFFFFF;
  }
  SelectColorItem(box, rgb);
  return rgb;
}
