// Undo of what a journal keeps as a bulk datum of a whole part: its snapshot,
// its picture, its connectors, its states on its parent's pages and its
// information. Each undo and redo applies the same entry, which must bring
// back exactly the state on the other side of it.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/Img.h"
#include "journal/CommToBLink.h"
#include "journal/JournalHost.h"
#include "journal/PageListMarks.h"
#include "journal/RecArrayData.h"
#include "journal/RecObjData.h"
#include "journal/StepHost.h"
#include "journal/UndoHistory.h"
#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "model/ObjPageState.h"
#include "model/PartConnector.h"
#include "parts/ImageObjData.h"
#include "platform/LittleEndian.h"
#include "storage/FileM.h"

namespace {

// A picture of w x h whose visible pixels all have one colour, in the shape
// the seed gives: such pictures pass the compact image form unchanged.
TImg Picture(int w, int h, std::uint32_t colour, int seed) {
  TImg img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.Pixels[y * w + x] = (x * 7 + y * 3 + seed) % 4 == 0 ? colour : 0;
  return img;
}

// The picture as it shows: the compact form keeps no colour for pixels that
// are fully transparent.
std::string PixelsOf(const TImg* img) {
  if (!img || !img->HasPixels()) return "none";
  std::ostringstream out;
  out << img->Width << "x" << img->Height << ":";
  for (int i = 0; i < img->Width * img->Height; ++i) {
    const std::uint32_t p = img->Pixels[i];
    out << std::hex << (p >> 24 == 0 ? 0 : p) << ",";
  }
  return out.str();
}

class UndoBulk : public ::testing::Test {
 protected:
  UndoBulk() {
    host.Step = 1;
    engine.Root = &board;
    SetChangeHub(&hub);
    board.InsertPage(1, "", 51);
  }
  ~UndoBulk() override { SetChangeHub(nullptr); }

  void Undo() {
    hub.RequestUndo();
    UndoHistoryOf(&hub)->RunPendingUndo();
  }
  void Redo() {
    hub.RequestRedo();
    UndoHistoryOf(&hub)->RunPendingUndo();
  }
  TRecObjData& journal() { return *UndoHistoryOf(&hub)->Journal; }

  TFileM fileM{64};
  TRecordingRunEngine engine;
  TStepHost host;
  TCommToBLinkF hub;
  TObj board{nullptr, "board", kKindControl, 0};
};

// What a case sets up and changes, and how it reads the state undo must
// restore.
struct TBulkCase {
  const char* Name;
  std::function<void(TObj& board)> Prepare;
  std::function<void(TObj& board, TCommToBLinkF& hub)> Change;
  std::function<std::string(TObj& board)> State;
};

std::string ConnectorState(TObj& board) {
  std::ostringstream out;
  for (TObj* part : board.Children) {
    out << part->Name << "[";
    for (const auto& c : part->Connectors) {
      out << c->X << "," << c->Y << " r" << c->Radius << " k" << int{c->Kind} << " ->";
      for (const TConnector* other : c->Links) out << " " << other->Owner->Name << "#" << other->IndexInOwner();
      out << ";";
    }
    out << "]";
  }
  return out.str();
}

std::string PageStates(TObj& board) {
  std::ostringstream out;
  for (int page = 0; page < board.PageCount(); ++page) {
    // A page where no child stands has no list at all.
    out << "p" << page << (board.StatesOf(page) ? "[" : "-[");
    if (const TStateList* list = board.StatesOf(page))
      for (const auto& s : *list)
        out << s->Child->Name << " " << s->X << "," << s->Y << " a" << s->Alpha << " s" << s->ScaleX << "/"
            << s->ScaleY << " r" << s->Angle << " t" << s->TargetPage << " q" << s->PagePos << ";";
    out << "]";
  }
  return out.str();
}

const std::vector<TBulkCase>& Cases() {
  static const std::vector<TBulkCase> cases = {
      {"part snapshot (kind 9): a deleted part",
       [](TObj& b) {
         TObj* a = new TObj(&b, "a", kKindControl, 0);
         a->X = 12;
         a->Text = "kept";
       },
       [](TObj& b, TCommToBLinkF&) { b.FindDescendant("a")->DeleteFromPage(-1, nullptr); },
       [](TObj& b) {
         TObj* a = b.FindDescendant("a");
         return a ? "a x" + std::to_string(a->X) + " " + a->Text : std::string("no a");
       }},
      {"part image (kind 10): page 1 of an image part",
       [](TObj& b) {
         TObj* img = new TObj(&b, "img", kKindImage, 0);
         img->Width = 6, img->Height = 5;
         img->InsertPage(1, "", 61);
         TImg first = Picture(6, 5, 0xFF102030, 0);
         img->GetTypeData<TImageObjData>()->SetFrameImage(1, &first, nullptr);
       },
       [](TObj& b, TCommToBLinkF& hub) {
         TObj* img = b.FindDescendant("img");
         auto* data = img->GetTypeData<TImageObjData>();
         std::unique_ptr<TImg> old = data->FramePicture(1);
         TImg second = Picture(6, 5, 0xFFA0B0C0, 1);
         data->SetFrameImage(1, &second, nullptr);
         hub.NotifyPartImageChange(img, &second, 1, nullptr, old.get());
       },
       [](TObj& b) {
         auto* data = b.FindDescendant("img")->GetTypeData<TImageObjData>();
         return PixelsOf(data->FramePicture(1).get()) + " | " + PixelsOf(data->FramePicture(0).get());
       }},
      {"connectors (kind 14): links to two siblings, deleted",
       [](TObj& b) {
         TObj* a = new TObj(&b, "a", kKindControl, 0);
         TObj* s = new TObj(&b, "s", kKindControl, 0);
         TObj* t = new TObj(&b, "t", kKindControl, 0);
         AddConnector(s, 1, 1, kConnectorJoinAuto, 10);
         TConnector* s1 = AddConnector(s, 2, 3, kConnectorFixedOutput, 4);
         TConnector* t0 = AddConnector(t, -7, 8, kConnectorJoinFixed, 9);
         TConnector* a0 = AddConnector(a, 0.5, -2.25, kConnectorFixedInput, 6);
         TConnector* a1 = AddConnector(a, 5, 6, kConnectorDeformRotate, 12);
         a0->LinkQuiet(s1);
         a1->LinkQuiet(t0);
         a1->LinkQuiet(s1);
       },
       [](TObj& b, TCommToBLinkF&) { b.FindDescendant("a")->DeleteConnector(-1, nullptr); },
       ConnectorState},
      {"page states (kind 15): moved on one page, gone from the other",
       [](TObj& b) {
         TObj* first = new TObj(&b, "first", kKindControl, 0);
         TObj* c = new TObj(&b, "c", kKindControl, 0);
         StateOnParentPage(first, 1);
         TObjPageState& on1 = StateOnParentPage(c, 1);
         on1.X = 40, on1.Y = -3, on1.Alpha = 77, on1.ScaleX = 2, on1.ScaleY = 0.5, on1.Angle = 30;
         on1.TargetPage = 2, on1.PagePos = 1.25;
       },
       [](TObj& b, TCommToBLinkF& hub) {
         TObj* c = b.FindDescendant("c");
         hub.BeforeParentChildChange(c, nullptr);
         TStateList& on1 = *b.Pages[1].States;
         std::erase_if(on1, [c](const auto& s) { return s->Child == c; });
         c->GetPageState(0)->X = 99;
         hub.AfterParentChildChange(c, nullptr);
       },
       PageStates},
      {"page states (kind 15): the only part of a page leaves it",
       [](TObj& b) {
         TObj* c = new TObj(&b, "c", kKindControl, 0);
         StateOnParentPage(c, 1).X = 12;
       },
       [](TObj& b, TCommToBLinkF& hub) {
         TObj* c = b.FindDescendant("c");
         hub.BeforeParentChildChange(c, nullptr);
         b.Pages[1].States.reset();
         hub.AfterParentChildChange(c, nullptr);
       },
       PageStates},
      {"part information (kind 16): memo, lock and page times",
       [](TObj& b) {
         TObj* a = new TObj(&b, "a", kKindControl, 0);
         a->Memo = "before";
         a->Lock = 1;
         a->InsertPage(1, "", 71);
       },
       [](TObj& b, TCommToBLinkF& hub) {
         TObj* a = b.FindDescendant("a");
         hub.BeforePartInfoChange(a, nullptr);
         a->Memo = "after";
         a->Lock = 0;
         a->RestorePageTimes({250, 4000});
         hub.AfterPartInfoChange(a, nullptr);
       },
       [](TObj& b) {
         TObj* a = b.FindDescendant("a");
         std::vector<std::int32_t> times;
         a->GetPageTimesForExport(times);
         std::ostringstream out;
         out << a->Memo << " lock" << int{a->Lock} << " times";
         for (std::int32_t t : times) out << " " << t;
         return out.str();
       }},
  };
  return cases;
}

}  // namespace

TEST_F(UndoBulk, UndoAndRedoApplyTheSameEntryBackAndForth) {
  for (const TBulkCase& t : Cases()) {
    SCOPED_TRACE(t.Name);
    hub.ClearUndoHistory();
    for (std::size_t i = board.Children.size(); i-- > 0;) delete board.Children[i];
    t.Prepare(board);
    const std::string before = t.State(board);
    t.Change(board, hub);
    const std::string after = t.State(board);
    ASSERT_NE(before, after);
    ASSERT_FALSE(journal().Journal.empty());
    hub.MarkUndoStep();
    Undo();
    EXPECT_EQ(t.State(board), before);
    Redo();
    EXPECT_EQ(t.State(board), after);
    Undo();
    EXPECT_EQ(t.State(board), before);
    EXPECT_EQ(journal().UndoPos, 0);
  }
}

TEST_F(UndoBulk, ReplayedChangesAreNotCapturedAgain) {
  TObj* a = new TObj(&board, "a", kKindControl, 0);
  AddConnector(a, 1, 2, kConnectorJoinAuto, 10);
  a->DeleteConnector(-1, nullptr);
  hub.MarkUndoStep();
  const std::vector<std::int32_t> entries = journal().Journal;
  Undo();
  Redo();
  // The swaps wrote their data back, but no entry came or went.
  EXPECT_EQ(journal().Journal.size(), entries.size());
}

TEST_F(UndoBulk, PictureOfAPageThePartLacksChangesNothing) {
  TObj* img = new TObj(&board, "img", kKindImage, 0);
  img->Width = 4, img->Height = 4;
  TImg shown = Picture(4, 4, 0xFF00FF00, 0);
  img->GetTypeData<TImageObjData>()->SetFrameImage(0, &shown, nullptr);
  TRecArrayData datum;
  ASSERT_TRUE(datum.BuildPartImage(*img, Picture(4, 4, 0xFFFF0000, 2), 0));
  const std::vector<std::uint8_t> kept = datum.Data;
  EXPECT_FALSE(datum.ApplyPartImage(&board, 424242, nullptr, true));
  EXPECT_EQ(PixelsOf(img->GetTypeData<TImageObjData>()->FramePicture(0).get()), PixelsOf(&shown));
  EXPECT_EQ(datum.Data, kept);
  // The page's own id takes it.
  EXPECT_TRUE(datum.ApplyPartImage(&board, img->GetPageId(0), nullptr, false));
  EXPECT_NE(PixelsOf(img->GetTypeData<TImageObjData>()->FramePicture(0).get()), PixelsOf(&shown));
}

// Data from a peer may lie: a record whose counts or lengths run past its
// bytes, or that names a page the parent lacks, is refused whole.
TEST_F(UndoBulk, LyingRecordsChangeNothing) {
  TObj* a = new TObj(&board, "a", kKindControl, 0);
  AddConnector(a, 3, 4, kConnectorFixedInput, 5);
  StateOnParentPage(a, 1).X = 8;
  const std::string connectors = ConnectorState(board), states = PageStates(board);

  auto withPayload = [&](TRecArrayKind kind, std::vector<std::uint8_t> payload) {
    TRecArrayData d;
    d.SetPayload(kind, payload, "a/");
    return d;
  };
  std::vector<std::uint8_t> hugeCount;
  AppendLe32(hugeCount, 0x7FFFFFFF);
  std::vector<std::uint8_t> longName;  // one bound connector whose name runs past the end
  AppendLe32(longName, 1);
  for (int k = 0; k < 16; ++k) longName.push_back(0);
  AppendLe32(longName, 0x2000000);
  AppendLe32(longName, 1000);
  std::vector<std::uint8_t> secondCountDiffers;
  AppendLe32(secondCountDiffers, 0);
  AppendLe32(secondCountDiffers, 3);
  TRecArrayData d1 = withPayload(TRecArrayKind::Connectors, hugeCount);
  TRecArrayData d2 = withPayload(TRecArrayKind::Connectors, longName);
  TRecArrayData d3 = withPayload(TRecArrayKind::Connectors, secondCountDiffers);
  EXPECT_FALSE(d1.ApplyConnectors(&board, nullptr, true));
  EXPECT_FALSE(d2.ApplyConnectors(&board, nullptr, true));
  EXPECT_FALSE(d3.ApplyConnectors(&board, nullptr, true));
  EXPECT_EQ(ConnectorState(board), connectors);

  std::vector<std::uint8_t> record(60, 0);
  PutLe32(record.data(), 0x12345);  // no page of the board has this id
  TRecArrayData s1 = withPayload(TRecArrayKind::ParentChild, record);
  TRecArrayData s2 = withPayload(TRecArrayKind::ParentChild, std::vector<std::uint8_t>(59, 0));
  EXPECT_FALSE(s1.ApplyParentChild(&board, nullptr, true));
  EXPECT_FALSE(s2.ApplyParentChild(&board, nullptr, true));
  EXPECT_EQ(PageStates(board), states);

  TRecArrayData wrongName = withPayload(TRecArrayKind::PartInfo, {1, 2, 3});
  EXPECT_FALSE(wrongName.ApplyPartInfo(&board, nullptr, true));
  TRecArrayData nowhere = withPayload(TRecArrayKind::PartInfo, {});
  nowhere.SetPayload(TRecArrayKind::PartInfo, {}, "missing/");
  EXPECT_FALSE(nowhere.ApplyPartInfo(&board, nullptr, true));
}

namespace {

// A page-list datum that lies (a text that is no list, a snapshot longer
// than the bytes) changes nothing.
TEST_F(UndoBulk, LyingPageListsChangeNothing) {
  board.InsertPage(2, "", 52);
  const auto order = [this] {
    std::string ids;
    for (int i = 0; i < board.PageCount(); ++i) ids += std::to_string(board.GetPageId(i)) + " ";
    return ids;
  };
  const std::string before = order();
  struct Lie {
    const char* text;
    std::int32_t snapshotLength;
  };
  const Lie lies[] = {{"", 0},          {"1,2", 0},         {"x,1048575,0,52,51", 0}, {"1048575,1048575,nan,52", 0},
                      {"1048575,1048575,0,52,x", 0}, {"1048575,77,0,52", 0}, {"1048575,1048575,0,52", 99},
                      {"1048575,1048575,0,52", -1}};
  for (const Lie& lie : lies) {
    SCOPED_TRACE(lie.text);
    TRecArrayData datum;
    datum.SetPayload(TRecArrayKind::PageList, {}, lie.text);
    datum.Ints.push_back(lie.snapshotLength);
    EXPECT_FALSE(datum.ApplyPageList(&board, nullptr, true));
    EXPECT_EQ(order(), before);
  }
  // A true one puts the pages in its order.
  TRecArrayData datum;
  const std::string first = std::to_string(board.GetPageId(0));
  datum.SetPayload(TRecArrayKind::PageList, {}, "1048575,1048575,52.5,52,51," + first);
  datum.Ints.push_back(0);
  EXPECT_TRUE(datum.ApplyPageList(&board, nullptr, false));
  EXPECT_EQ(order(), "52 51 " + first + " ");
  EXPECT_DOUBLE_EQ(board.PagePos, 0.5);
}

}  // namespace

namespace {

// Which pages of the board the page list was told to draw again for a part,
// read where the part shows at the moment it is told.
class TRecordedMarks final : public TPageListMarks {
 public:
  explicit TRecordedMarks(TObj& board) : Board(board) {}
  void InvalidatePage(int) override {}
  void PartChanged(TObj* part, int page) override {
    for (int p = 0; p < Board.PageCount(); ++p)
      if (page == p || (page < 0 && part->Parent == &Board && part->GetPageState(p))) Pages.insert(p);
  }
  void PartTextChanged(TObj*) override {}
  void PartAttributeChanged(TObj*, TChangeCode) override {}
  void PartReplaced(TObj*, TObj*) override {}
  void PageOrderChanged(TObj*, int, int) override {}
  TObj& Board;
  std::set<int> Pages;
};

// Undone, a part's copy onto another page leaves that page: its thumbnail
// must be drawn again without it, as when the user takes it off.
TEST_F(UndoBulk, AnUndoneCopyOntoAPageHasThatPageDrawnAgain) {
  TObj* c = new TObj(&board, "c", kKindControl, 0);
  hub.BeforeParentChildChange(c, nullptr);
  StateOnParentPage(c, 1);
  hub.AfterParentChildChange(c, nullptr);
  hub.MarkUndoStep();
  TRecordedMarks marks(board);
  SetPageListMarks(&marks);
  Undo();
  SetPageListMarks(nullptr);
  ASSERT_EQ(c->GetPageState(1), nullptr);
  EXPECT_TRUE(marks.Pages.count(1)) << "the page the undo took the part off";
}

}  // namespace
