#pragma once

#include <QPointF>

class QMimeData;

// A dialog or panel button dragged onto the board carries its button code
// (kButtonCodeMimeType); dropped, it becomes a button part there.

// The drag carries a button the board takes.
bool CarriesDroppableButton(const QMimeData& data);
// Makes the button part at the point (client pixels); false when the data
// carries no button the board takes.
bool DropButton(const QMimeData& data, QPointF at);
