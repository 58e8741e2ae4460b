#pragma once

#include <functional>

class QObject;
class QTableWidget;

// The table dialogs' grids keep their order while the user drags a row or a
// column header to another place: the section goes back at once and
// moved(columns, oldVisual, newVisual) moves the data and the size instead.
// Every header section may also be sized, down to minimumSize. guard is
// the view's flag for changes it makes itself: it is set while the section
// goes back, and a move made while it is set is passed over.
void KeepSectionOrder(QTableWidget& grid, QObject* context, int minimumSize, bool& guard,
                      std::function<void(bool columns, int oldVisual, int newVisual)> moved);
