// The connector editor: the list and its selection, typed positions, adding
// and deleting connectors, the preview's drag and the one change an opening
// makes for undo.

#include "ui/editors/ConnectorEditF.h"

#include <gtest/gtest.h>

#include "board/EngineFixture.h"
#include "journal/CommToBLink.h"
#include "model/Connector.h"
#include "model/PartTreeHosts.h"
#include "model/Obj.h"
#include "parts/ImageObjData.h"
#include "script/Prog.h"

namespace {

// The hub, counting the brackets around connector changes.
class TConnectorWatch : public TCommToBLinkF {
 public:
  // Installing the watcher as the change hub in its constructor means every connector change made
  // while the fixture lives is counted here. The hub is the first member of the fixture, so it
  // exists before the editor.
  TConnectorWatch() { SetChangeHub(this); }
  // It counts, then forwards to the base class so the base's own handling of the bracket still
  // runs.
  void BeforeConnectorChange(TObj* part, TObj* source) override {
    ++Before;
    TCommToBLinkF::BeforeConnectorChange(part, source);
  }
  void AfterConnectorChange(TObj* part, TObj* source) override {
    ++After;
    TCommToBLinkF::AfterConnectorChange(part, source);
  }
  // After one opening of the editor, each counter is expected to be 1: one Before and one After
  // around the whole edit.
  int Before = 0;
  int After = 0;
};

class ConnectorEdit : public testing::Test {
 protected:
  // The part is a 100x60 child of a 640x480 root. It is compiled before it becomes the editor's
  // target, so the variables a to d exist when connectors bind to them.
  ConnectorEdit() {
    root.Width = 640, root.Height = 480;
    part = new TObj(&root, "P", kKindControl, 0);
    part->Width = 100, part->Height = 60;
    part->Source = "a=1;b=2;c=3;d=4;";
    compiler.CompilePart(part, false);
    editor.SetTarget(part);
  }
  // Each connector gets radius 10 and is owned by the part's list. The returned reference stays
  // valid while that element stays in the list, because the list holds unique_ptrs.
  TConnector& Add(double x, double y, std::int8_t kind, const char* variable = "") {
    auto c = std::make_unique<TConnector>();
    c->Owner = part;
    c->X = x, c->Y = y, c->Radius = 10, c->Kind = kind;
    part->Connectors.push_back(std::move(c));
    // Only the first character is tested, so an empty name leaves the connector unbound.
    if (*variable) part->Connectors.back()->BindVariableByName(variable);
    return *part->Connectors.back();
  }

  TConnectorWatch hub;
  TProgF compiler;
  TObj root{nullptr, "root", kKindControl, 0};
  TObj* part = nullptr;
  TConnectorEditF editor;
};

TEST_F(ConnectorEdit, ClickingTheSelectedLineDeselectsIt) {
  Add(5, -7, kConnectorFixedInput, "b");
  editor.FormShow();
  ASSERT_EQ(editor.Lines.size(), 1u);
  EXPECT_EQ(editor.Lines[0], "ｺﾈｸﾀ0 (X=5.0,Y=7.0),10 [固定用(入力)] b");
  EXPECT_EQ(editor.Selected, 0);
  EXPECT_TRUE(editor.PosEnabled);
  EXPECT_EQ(editor.PosText, "5.0,7.0");
  EXPECT_EQ(editor.VarText, "b");
  EXPECT_EQ(editor.KindIndex, 0);

  // A click on the line that is already selected clears the selection. It disables every field and
  // blanks the position and size texts.
  editor.ConnectorListBoxClick(0, true);
  EXPECT_EQ(editor.Selected, -1);
  EXPECT_EQ(editor.ListIndex, -1);
  EXPECT_FALSE(editor.PosEnabled);
  EXPECT_FALSE(editor.SizeEnabled);
  EXPECT_FALSE(editor.VarEnabled);
  EXPECT_FALSE(editor.DeleteEnabled);
  EXPECT_EQ(editor.PosText, "");
  EXPECT_EQ(editor.SizeText, "");
}

// The five presets are taken from the part's size. For a 100x60 part, item 1 is half the width to
// the left (-50,0) and item 3 is half the height upward (0,30). Add puts a radius-10 fixed input
// at the origin and selects it.
TEST_F(ConnectorEdit, APartWithoutConnectorsGetsAFixedInputAtItsCentre) {
  editor.FormShow();
  EXPECT_TRUE(editor.Lines.empty());
  EXPECT_FALSE(editor.PosEnabled);
  EXPECT_FALSE(editor.DeleteEnabled);
  EXPECT_EQ(editor.PosItems.size(), 5u);
  EXPECT_EQ(editor.PosItems[1], "-50,0 (左側)");
  EXPECT_EQ(editor.PosItems[3], "0,30 (上側)");
  editor.AddBtnClick();
  ASSERT_EQ(part->Connectors.size(), 1u);
  const TConnector& c = *part->Connectors[0];
  EXPECT_EQ(c.Kind, kConnectorFixedInput);
  EXPECT_EQ(c.Radius, 10);
  EXPECT_EQ(c.X, 0);
  EXPECT_EQ(c.Y, 0);
  EXPECT_EQ(editor.Selected, 0);
}

TEST_F(ConnectorEdit, AddingAfterLineTwoKeepsTheLaterBindings) {
  Add(0, 0, kConnectorFixedInput, "a");
  Add(1, 0, kConnectorFixedInput, "b");
  Add(2, 0, kConnectorFixedInput, "c");
  Add(3, 0, kConnectorFixedInput, "d");
  editor.FormShow();
  editor.ConnectorListBoxClick(2, true);
  editor.AddBtnClick();
  ASSERT_EQ(part->Connectors.size(), 5u);
  EXPECT_EQ(part->Connectors[3]->BoundVariableName(), "");
  EXPECT_EQ(part->Connectors[2]->BoundVariableName(), "c");
  EXPECT_EQ(part->Connectors[4]->BoundVariableName(), "d");
  EXPECT_EQ(editor.Selected, 3);
}

// The typed "12.5,-4" is stored as Y=4, the inverse of the display flip. It is then shown again
// with one decimal, as "12.5,-4.0".
TEST_F(ConnectorEdit, ATypedPositionIsTakenWithTheUsersYUp) {
  Add(0, 0, kConnectorFixedInput);
  editor.FormShow();
  editor.PosText = "12.5,-4";
  editor.ApplyEdits();
  EXPECT_EQ(part->Connectors[0]->X, 12.5);
  EXPECT_EQ(part->Connectors[0]->Y, 4);
  EXPECT_EQ(editor.PosText, "12.5,-4.0");
  EXPECT_EQ(editor.Lines[0].rfind("ｺﾈｸﾀ0 (X=12.5,Y=-4.0),10", 0), 0u);
  // Text that is no number reads as 0.
  editor.SizeText = "abc";
  editor.ApplyEdits();
  // SizeText "abc" yields radius 0.
  EXPECT_EQ(part->Connectors[0]->Radius, 0);
}

// The two connectors are linked without a change bracket. Dragging moves "mine" but keeps the
// link, while an applied edit (radius 20) removes it.
TEST_F(ConnectorEdit, AnAppliedChangeBreaksEveryLinkWhileADragBreaksNone) {
  TConnector& mine = Add(0, 0, kConnectorJoinFixed);
  TObj* other = new TObj(&root, "Q", kKindControl, 0);
  auto theirs = std::make_unique<TConnector>();
  theirs->Owner = other;
  theirs->Kind = kConnectorJoinFixed;
  TConnector& linked = *other->Connectors.emplace_back(std::move(theirs));
  mine.LinkQuiet(&linked);
  editor.FormShow();

  // A 10-pixel move to the right in the preview is turned into a change in the part's X, so X is
  // no longer 0.
  editor.PreviewMouseDown(200, 150);
  editor.PreviewMouseMove(210, 150);
  editor.PreviewMouseUp();
  EXPECT_NE(mine.X, 0);
  EXPECT_TRUE(mine.IsLinkedTo(&linked));

  editor.SizeText = "20";
  editor.ApplyEdits();
  EXPECT_EQ(mine.Radius, 20);
  EXPECT_FALSE(mine.IsLinkedTo(&linked));
}

TEST_F(ConnectorEdit, DeletingTheLastLineSelectsTheOneBefore) {
  Add(0, 0, kConnectorFixedInput);
  Add(1, 0, kConnectorFixedOutput);
  editor.FormShow();
  editor.ConnectorListBoxClick(1, true);
  editor.DeleteBtnClick();
  ASSERT_EQ(part->Connectors.size(), 1u);
  EXPECT_EQ(editor.Selected, 0);
  EXPECT_EQ(editor.ListIndex, 0);
}

// Kind 9 matches no list entry. The kind box then shows item 1, and the line ends with a bare
// space where the kind tag would be.
TEST_F(ConnectorEdit, AKindOutsideTheListShowsItemOneAndNoTag) {
  Add(0, 0, 9);
  editor.FormShow();
  EXPECT_EQ(editor.KindIndex, 1);
  EXPECT_EQ(editor.Lines[0], "ｺﾈｸﾀ0 (X=0.0,Y=0.0),10 ");
}

TEST_F(ConnectorEdit, ThePreviewCentresTheSelectedConnectorUnderAGreenCross) {
  Add(40, 20, kConnectorFixedInput);
  editor.FormShow();
  ASSERT_TRUE(editor.Preview);
  // Each offset is the connector's position divided by Scale and truncated. For example, Scale 0.5
  // would give OffsetX 80 and OffsetY 40.
  EXPECT_EQ(editor.OffsetX, static_cast<int>(40 / editor.Scale));
  EXPECT_EQ(editor.OffsetY, static_cast<int>(20 / editor.Scale));
  const TImg& img = *editor.Preview;
  const std::uint32_t corner = img.Pixels[0];
  const std::uint32_t cross = img.Pixels[static_cast<std::size_t>(img.Height / 2) * img.Width + 3];
  // Pixel 0 is the white background. Three pixels in along the middle row lies the light green
  // cross. FormHide then drops the preview.
  EXPECT_EQ(corner, 0xFFFFFFFFu);
  EXPECT_EQ(cross, 0xFF80FF80u);
  editor.FormHide();
  EXPECT_FALSE(editor.Preview);
}

TEST_F(ConnectorEdit, TheSelectedConnectorsRingLiesUnderTheCross) {
  Add(40, 20, kConnectorFixedInput);
  editor.FormShow();
  ASSERT_TRUE(editor.Preview);
  const TImg& img = *editor.Preview;
  // r is the 10-unit radius in preview pixels, and at least 4 is needed for the ring checks to be
  // meaningful.
  const int r = static_cast<int>(10 / editor.Scale);
  ASSERT_GE(r, 4);
  auto red = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= img.Width || y >= img.Height) return false;
    const std::uint32_t p = img.Pixels[static_cast<std::size_t>(y) * img.Width + x];
    return ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) < 0x80 && (p & 0xFF) < 0x80;
  };
  // The ring's pixels around the centre, the cross's lines left out.
  const int cx = img.Width / 2, cy = img.Height / 2;
  int around = 0;
  for (int y = cy - r - 2; y <= cy + r + 2; ++y)
    for (int x = cx - r - 2; x <= cx + r + 2; ++x)
      if (x != cx && y != cy && red(x, y)) ++around;
  // The square searched has a side of 2r+5 around the centre, and more than 4r reddish pixels are
  // expected there off the cross lines.
  EXPECT_GT(around, 4 * r);
  // Nothing red inside the ring nor far outside it.
  EXPECT_FALSE(red(cx + r / 2, cy + r / 2));
  // The point (2r, 2r) lies about 2.83r away, which is well outside the ring.
  EXPECT_FALSE(red(cx + 2 * r, cy + 2 * r));
  editor.FormHide();
}

// The part lies around its origin: centred in the preview, or moved so that
// the selected connector lies under the cross.
class ConnectorPreview : public EngineTest {};

// A red 100x60 image part is drawn twice. The first pass has no connector, so OffsetX is 0. The
// second pass has a connector at (10,5) selected, so the part shifts.
TEST_F(ConnectorPreview, DrawsThePartAroundTheViewCentre) {
  TObj* board = Attached(640, 480);
  TObj* picture = new TObj(board, "I", kKindImage, 0);
  picture->Width = 100, picture->Height = 60;
  TImg red(100, 60);
  red.Fill(0xFFFF0000u);
  picture->GetTypeData<TImageObjData>()->SetFrameImage(0, &red, nullptr);
  TConnectorEditF editor;
  editor.SetTarget(picture);
  for (const bool selected : {false, true}) {
    if (selected) {
      auto c = std::make_unique<TConnector>();
      c->Owner = picture;
      c->X = 10, c->Y = 5, c->Radius = 1, c->Kind = kConnectorFixedInput;
      picture->Connectors.push_back(std::move(c));
    }
    editor.FormShow();
    if (selected) editor.ConnectorListBoxClick(0, false);
    ASSERT_TRUE(editor.Preview);
    ASSERT_EQ(editor.OffsetX != 0, selected);
    const TImg& img = *editor.Preview;
    // cx and cy are where the part's origin lands in the preview once the offset is taken away.
    const int cx = img.Width / 2 - editor.OffsetX, cy = img.Height / 2 - editor.OffsetY;
    const int halfW = static_cast<int>(50 / editor.Scale), halfH = static_cast<int>(30 / editor.Scale);
    auto at = [&](int x, int y) { return img.Pixels[static_cast<std::size_t>(y) * img.Width + x]; };
    // Points at 0.8 of the half-size in each of the four quadrants must be red. Points at 1.2 of
    // the half-width or half-height must be white.
    for (const int fx : {-8, 8})
      for (const int fy : {-8, 8})
        EXPECT_EQ(at(cx + fx * halfW / 10, cy + fy * halfH / 10), 0xFFFF0000u) << selected << " " << fx << "," << fy;
    EXPECT_EQ(at(cx + 12 * halfW / 10, cy + 5), 0xFFFFFFFFu) << selected;
    EXPECT_EQ(at(cx + 5, cy + 12 * halfH / 10), 0xFFFFFFFFu) << selected;
    editor.FormHide();
  }
}

// EditConnector runs the whole opening as one bracketed change, and afterwards a fresh form
// reports no target part.
TEST_F(ConnectorEdit, OneOpeningIsOneConnectorChange) {
  Add(0, 0, kConnectorFixedInput);
  EditConnector(part);
  EXPECT_EQ(hub.Before, 1);
  EXPECT_EQ(hub.After, 1);
  EXPECT_FALSE(ConnectorEditF().TargetPart);
}

}  // namespace
