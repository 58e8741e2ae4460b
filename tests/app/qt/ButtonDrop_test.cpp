// A dialog button dropped on the board: taken only for the buttons the
// dialogs offer, whatever bytes the drag carries.

#include <gtest/gtest.h>

#include <QMimeData>

#include "app/AppFixture.h"
#include "app/ProgramHosts.h"
#include "app/qt/ButtonDrop.h"
#include "ui/panels/ButtonCatalogue.h"

namespace {

// A 400 x 300 board; FormResize runs before any drop is tried.
class ButtonDrop : public AppTest {
 protected:
  ButtonDrop() {
    board = Board(400, 300);
    main.FormResize();
  }
  // Counts states on the board's current page, 0 when there is no list yet.
  int Parts() const {
    const TStateList* list = board->StatesOf(board->CurPage);
    return list ? static_cast<int>(list->size()) : 0;
  }
  TProgramHosts hosts;
  TObj* board = nullptr;
};

TEST_F(ButtonDrop, OnlyADialogsButtonIsTaken) {
  const struct {
    const char* bytes;
    bool taken;
  } cases[] = {{"15", true},  {" 63\n", true}, {"74", false}, {"6", false},
               {"999", false}, {"-1", false},  {"", false},   {"15x", false}};
  for (const auto& c : cases) {
    QMimeData data;
    data.setData(kButtonCodeMimeType, c.bytes);
    EXPECT_EQ(CarriesDroppableButton(data), c.taken) << c.bytes;
    const int before = Parts();
    EXPECT_EQ(DropButton(data, QPointF(100, 100)), c.taken) << c.bytes;
    // A taken drop adds exactly one part; a refused one adds none.
    EXPECT_EQ(Parts(), before + (c.taken ? 1 : 0)) << c.bytes;
  }
  QMimeData text;
  text.setText("15");
  // The code must come under the button MIME type; plain text carrying 15 is not taken.
  EXPECT_FALSE(CarriesDroppableButton(text));
}

}  // namespace
