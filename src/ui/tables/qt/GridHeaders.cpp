/*
 * Makes a table widget's row and column headers movable and resizable while keeping the grid's
 * order, turning each drag into a callback.
 */
#include "ui/tables/qt/GridHeaders.h"

#include <QHeaderView>
#include <QTableWidget>
#include <utility>

void KeepSectionOrder(QTableWidget& grid, QObject* context, int minimumSize, bool& guard,
                      std::function<void(bool columns, int oldVisual, int newVisual)> moved) {
  for (const bool columns : {true, false}) {
    QHeaderView* header = columns ? grid.horizontalHeader() : grid.verticalHeader();
    header->setSectionsMovable(true);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setMinimumSectionSize(minimumSize);
    QObject::connect(header, &QHeaderView::sectionMoved, context,
                     [header, columns, &guard, moved](int, int from, int to) {
                       if (guard) return;
                       guard = true;
                       header->moveSection(to, from);
                       guard = false;
                       moved(columns, from, to);
                     });
  }
}
