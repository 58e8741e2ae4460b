#pragma once

#include <cstdint>
#include <optional>

class QComboBox;
class QWidget;

// The nine-item colour box of the editors: the pure colours by their bits
// (red 1, green 2, blue 4), then "設定", which opens the colour dialog. The
// box keeps the colour it shows.
QComboBox* MakeColourBox(QWidget* parent);
void SelectColorItem(QComboBox& box, std::uint32_t rgb);
std::uint32_t ColourOf(const QComboBox& box);
// The colour of the item chosen (item 8: asked of the colour dialog, none
// when it was cancelled); the box then shows it.
std::optional<std::uint32_t> ChooseColour(QComboBox& box, int item);
