// Drops on the main window: the drop's data decoded into the pending drop
// list, which command 11 takes up.

#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

#include <cmath>
#include <memory>

#include "app/MainForRun.h"
#include "app/qt/ButtonDrop.h"
#include "app/qt/DropMimeParts.h"
#include "app/qt/KeyCodes.h"
#include "app/qt/MainView.h"
#include "app/FileDrops.h"
#include "app/PartExchange.h"
#include "app/PointerRouting.h"
#include "board/DropData.h"
#include "ui/editors/VariableDrop.h"
#include "ui/editors/VariableDragRecord.h"

namespace {

bool CarriesVariable(const QDropEvent& event) {
  return event.mimeData() && event.mimeData()->hasFormat(kVariableDragMimeType);
}

// Over the board: its own part dragged back, files and pictures while it
// takes drops, and a dialog's button.
bool BoardTakes(const QDropEvent& event, TMainForRunF& form) {
  return event.source() || form.Exchange().AcceptDrops() ||
         (event.mimeData() && CarriesDroppableButton(*event.mimeData()));
}

void AcceptOrIgnore(QDropEvent& event, bool taken) {
  if (taken)
    event.acceptProposedAction();
  else
    event.ignore();
}

}  // namespace

void TMainView::dragEnterEvent(QDragEnterEvent* event) {
  if (CarriesVariable(*event)) {
    // The target is judged as the drag moves.
    event->acceptProposedAction();
    return;
  }
  AcceptOrIgnore(*event, BoardTakes(*event, Form));
}

void TMainView::dragMoveEvent(QDragMoveEvent* event) {
  if (CarriesVariable(*event)) {
    const QPointF at = OnBoard(event->position());
    AcceptOrIgnore(*event, VariableDropTarget(at.x(), at.y()));
    return;
  }
  AcceptOrIgnore(*event, BoardTakes(*event, Form));
  // A part dragged out of the board and back over it: the board follows the
  // pointer, and may take the drag back.
  TPartExchange& exchange = Form.Exchange();
  if (event->source() && exchange.DragSource() && exchange.DragRunning()) {
    const QPointF at = OnBoard(event->position());
    Form.Pointer().FormMouseMove(
        TPointerSender::Window,
        ShiftStateFromQt(static_cast<int>(event->modifiers()), static_cast<int>(event->buttons())),
        TPenSample::Now(static_cast<std::int32_t>(std::floor(at.x())), static_cast<std::int32_t>(std::floor(at.y())),
                        ButtonBit(TMouseButton::Left)));
    if (!exchange.DragSource()) QDrag::cancel();
  }
}

void TMainView::dropEvent(QDropEvent* event) {
  // A variable of the part information window becomes a field showing it.
  if (CarriesVariable(*event)) {
    const QPointF at = OnBoard(event->position());
    AcceptOrIgnore(*event, DropVariable(at.x(), at.y()));
    update();
    return;
  }
  // A dialog button let go over the board becomes a button part.
  if (event->mimeData() && DropButton(*event->mimeData(), event->position())) {
    event->acceptProposedAction();
    return;
  }
  // A part dragged out of this window and let go over it: its drag ends it.
  if (event->source()) {
    event->acceptProposedAction();
    return;
  }
  if (!Form.Exchange().AcceptDrops() || !event->mimeData()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  TDropData data = DecodeDropData(DropMimeParts(*event->mimeData()));
  const QPointF at = OnBoard(event->position());
  const TIntPoint point{static_cast<std::int32_t>(at.x()), static_cast<std::int32_t>(at.y())};
  if (!data.Exchange.empty() && Form.Exchange().TakeExchangeDrop(data.Exchange, point)) return;
  if (data.Files.empty() && data.Items.empty()) return;
  std::unique_ptr<TImg> picture;
  if (data.Picture.HasPixels()) picture = std::make_unique<TImg>(data.Picture);
  Form.Drops().SetDropCursor(point);
  Form.Drops().TakeOleDrop(data.Files, data.Items, data.Title, std::move(picture));
  activateWindow();
}
