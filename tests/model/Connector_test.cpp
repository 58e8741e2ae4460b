/*
 * Tests connector records written to and read from streams, link lists kept mutual through random
 * link, unlink, delete and disconnect steps, variable binding by name, and world positions.
 * Records come back through a TConnectorTable that maps saved numbers to connectors: each number
 * is claimed once, and a link to a number not yet claimed gets a placeholder that the later claim
 * fills. Without a table, link numbers are looked up among the sibling parts instead. TSiblings
 * gives four sibling parts under one root, LinksAreMutual is the shared check of the link
 * invariant, and TConnectorHub records the before and after reports around each change.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "support/ScratchStreams.h"
#include "model/Connector.h"
#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "model/PartConnector.h"
#include "model/ValData.h"
#include "support/RecordingDesktop.h"

namespace {

// The relation goes into bits 20 and up of Key; the binding test uses 1 for a variable of the part
// itself and 2 for one that is not.
void AddVariable(TObj* part, const std::string& name, int relation) {
  TVariableEntry entry;
  entry.Name = name;
  entry.Key = static_cast<std::uint32_t>(relation) << 20;
  entry.Value = std::make_unique<TValData>(part);
  part->Variables.push_back(std::move(entry));
}

// Every link is mutual, held once at each end, and joins live connectors.
::testing::AssertionResult LinksAreMutual(const std::vector<TObjRef>& parts) {
  // Only connectors of parts whose reference still resolves count as live.
  std::vector<const TConnector*> live;
  for (const TObjRef& ref : parts)
    if (TObj* part = ref.Get())
      for (const auto& c : part->Connectors) live.push_back(c.get());
  for (const TConnector* c : live) {
    for (const TConnector* l : c->Links) {
      if (std::find(live.begin(), live.end(), l) == live.end())
        return ::testing::AssertionFailure() << "a link to a connector that is gone";
      // Each link must appear exactly once at this end and exactly once at the far end.
      if (std::count(c->Links.begin(), c->Links.end(), l) != 1)
        return ::testing::AssertionFailure() << "a link held twice";
      if (std::count(l->Links.begin(), l->Links.end(), c) != 1)
        return ::testing::AssertionFailure() << "a link held at one end only";
    }
  }
  return ::testing::AssertionSuccess();
}

struct TSiblings {
  TSiblings() {
    for (const char* name : {"a", "b", "c", "d"}) parts.push_back(new TObj(root.get(), name, kKindControl, 0));
  }
  std::unique_ptr<TObj> root = std::make_unique<TObj>(nullptr, "r", kKindControl, 0);
  std::vector<TObj*> parts;
};

// Reports of the connector list as "before part" and "after part".
class TConnectorHub : public TRecordingHub {
 public:
  // Action runs with -1 inside the report, so a test can delete parts in the middle of a link
  // change.
  void BeforeConnectorChange(TObj* part, TObj*) override {
    Reports.push_back("before " + part->Name);
    if (Action) Action(part, -1);
  }
  void AfterConnectorChange(TObj* part, TObj*) override { Reports.push_back("after " + part->Name); }
  std::vector<std::string> Reports;
};

}  // namespace

TEST(ConnectorRecord, FieldsLieWhereTheRecordSays) {
  TSiblings t;
  t.parts[0]->X = 100;
  // Local (1.5, -2), kind fixed output, radius 12.
  TConnector* c = AddConnector(t.parts[0], 1.5, -2, kConnectorFixedOutput, 12);
  c->VarIndex = 2;
  TConnector* b = AddConnector(t.parts[1], 0, 0);
  b->Number = 0x01020304;
  TConnector orphan;  // no owner: written as 0
  orphan.Number = 9;
  // The orphan has no owner, so its number is written as 0.
  c->Links = {b, &orphan};
  TScratchStreams streams;
  TVFile& stream = streams.New();
  // Returns the number of links written: 2.
  EXPECT_EQ(c->WriteToStream(stream), 2);
  c->Links.clear();
  const auto bytes = TScratchStreams::Bytes(stream);
  // 56 bytes: four doubles (32), radius at 32, the kind byte at 36 padded with three zeros,
  // VarIndex at 40, link count at 44, then two 4-byte link numbers.
  ASSERT_EQ(bytes.size(), 56u);
  TVFile& read = streams.New(bytes);
  double x, y, wx, wy;
  read.ReadDouble(x), read.ReadDouble(y), read.ReadDouble(wx), read.ReadDouble(wy);
  EXPECT_EQ(x, 1.5);
  EXPECT_EQ(y, -2);
  // World x is the owner's 100 plus 1.5; world y is -2 minus the owner's Y of 0.
  EXPECT_EQ(wx, 101.5);
  EXPECT_EQ(wy, -2);
  EXPECT_EQ(bytes[32], 12);
  EXPECT_EQ(bytes[36], kConnectorFixedOutput);
  EXPECT_EQ(bytes[37] | bytes[38] | bytes[39], 0);
  EXPECT_EQ(bytes[40], 2);
  EXPECT_EQ(bytes[44], 2);
  // b's number 0x01020304 is stored low byte first as 4, 3, 2, 1, followed by the orphan's 0.
  EXPECT_EQ((std::vector<std::uint8_t>(bytes.begin() + 48, bytes.end())),
            (std::vector<std::uint8_t>{4, 3, 2, 1, 0, 0, 0, 0}));
}

TEST(ConnectorRecord, TreeRoundTripsThroughTheTable) {
  TSiblings t;
  t.parts[1]->X = 40;
  t.parts[1]->Y = 5;
  TConnector* a0 = AddConnector(t.parts[0], 1, 2, kConnectorDeform, 7);
  TConnector* b0 = AddConnector(t.parts[1], -3, 4, kConnectorJoinAuto, 9);
  TConnector* c0 = AddConnector(t.parts[2], 5, 6, kConnectorFixedInput);
  a0->LinkQuiet(b0);
  a0->LinkQuiet(c0);
  b0->LinkQuiet(c0);
  a0->VarIndex = 4;
  // Numbers as the numbering before a save gives them.
  a0->Number = 1, b0->Number = 2, c0->Number = 3;
  TScratchStreams streams;
  TVFile& stream = streams.New();
  for (TConnector* c : {a0, b0, c0}) {
    // Each record is preceded by its number, which the reader uses to claim the connector.
    stream.WriteInt(c->Number);
    c->WriteToStream(stream);
  }

  TSiblings copy;
  copy.parts[1]->X = 40;
  copy.parts[1]->Y = 5;
  {
    // The table is scoped so it is destroyed before the checks run.
    TConnectorTable table;
    stream.Seek(0);
    for (int i = 0; i < 3; ++i) {
      std::int32_t number = 0;
      stream.ReadInt(number);
      auto c = table.Claim(number, copy.parts[i]);
      ASSERT_TRUE(c);
      // Links whose numbers are claimed later are resolved through the table when those connectors
      // are claimed.
      ASSERT_TRUE(c->ReadList(stream, &table));
      copy.parts[i]->Connectors.push_back(std::move(c));
    }
  }
  const TConnector& ra = *copy.parts[0]->Connectors[0];
  const TConnector& rb = *copy.parts[1]->Connectors[0];
  const TConnector& rc = *copy.parts[2]->Connectors[0];
  EXPECT_EQ(ra.Links, (std::vector<TConnector*>{copy.parts[1]->Connectors[0].get(), copy.parts[2]->Connectors[0].get()}));
  EXPECT_EQ(rb.Links.size(), 2u);
  EXPECT_EQ(rc.Links.size(), 2u);
  EXPECT_TRUE(LinksAreMutual({copy.parts[0], copy.parts[1], copy.parts[2]}));
  EXPECT_EQ(ra.Kind, kConnectorDeform);
  EXPECT_EQ(ra.Radius, 7);
  EXPECT_EQ(ra.VarIndex, 4);
  EXPECT_EQ(rb.X, -3);
  EXPECT_EQ(rb.WorldX, 37);  // recomputed from the owner: 40 - 3
  EXPECT_EQ(rb.WorldY, -1);  // 4 - 5
  EXPECT_EQ(rc.Kind, kConnectorFixedInput);
}

TEST(ConnectorRecord, BadLinkNumbersAreSkipped) {
  TSiblings t;
  TConnectorTable table;
  auto c = table.Claim(5, t.parts[0]);
  TScratchStreams streams;
  TVFile& stream = streams.New();
  TConnector record;
  record.WriteToStream(stream);
  // Offset 44 holds the link count; it is overwritten with 5 before the five numbers are appended.
  stream.Seek(44);
  stream.WriteInt(5);  // five links: 0, -3, itself, beyond the table, and 7 (not read yet)
  stream.Seek(stream.Size());
  // 0 and -3 are not valid numbers, 5 is the reader itself and 5000 lies beyond the table, so only
  // 7 becomes a link.
  for (std::int32_t n : {0, -3, 5, 5000, 7}) stream.WriteInt(n);
  stream.Seek(0);
  ASSERT_TRUE(c->ReadList(stream, &table));
  ASSERT_EQ(c->Links.size(), 1u);
  TConnector* forward = c->Links[0];
  EXPECT_EQ(forward->Owner, nullptr);
  // The forward reference is filled when its own record is claimed.
  auto later = table.Claim(7, t.parts[1]);
  EXPECT_EQ(later.get(), forward);
  EXPECT_EQ(later->Links, (std::vector<TConnector*>{c.get()}));
  EXPECT_FALSE(table.Claim(7, t.parts[2])) << "a number is claimed once";
  // kLargestNumber itself is refused, while the number just below it is accepted.
  EXPECT_FALSE(table.Claim(TConnectorTable::kLargestNumber, t.parts[2]));
  // The largest number grows the table to it at once, without a slot for
  // every number below it.
  EXPECT_TRUE(table.Claim(TConnectorTable::kLargestNumber - 1, t.parts[2]));
  EXPECT_EQ(table.Capacity(), TConnectorTable::kLargestNumber);
}

TEST(ConnectorRecord, UnclaimedForwardReferencesLeaveWithTheTable) {
  TSiblings t;
  auto c = std::make_unique<TConnector>();
  c->Owner = t.parts[0];
  {
    TConnectorTable table;
    // A reserve of one still gives capacity 1024.
    ASSERT_TRUE(table.Reserve(1));
    EXPECT_EQ(table.Capacity(), 1024);
    // At(9) gives a placeholder never claimed; destroying the table removes it from c's links.
    c->LinkQuiet(table.At(9));
  }
  EXPECT_TRUE(c->Links.empty());
}

TEST(ConnectorRecord, ShortOrOversizedInputIsRefused) {
  TConnector record;
  TScratchStreams streams;
  TVFile& full = streams.New();
  record.WriteToStream(full);
  const auto bytes = TScratchStreams::Bytes(full);
  // 0, 1 and 47 bytes are all shorter than the 48-byte record without links, so each read fails.
  for (std::size_t size : {0u, 1u, 47u}) {
    TConnector c;
    TVFile& stream = streams.New(std::span(bytes).first(size));
    EXPECT_FALSE(c.ReadList(stream, nullptr)) << size;
  }
  // A negative count, a count of 1 with no number following, and 0x7FFFFFFF are all refused, and
  // no link is kept.
  for (std::int32_t count : {-1, 1, 0x7FFFFFFF}) {
    TVFile& stream = streams.New(bytes);
    stream.Seek(44);
    stream.WriteInt(count);
    stream.Seek(0);
    TConnector c;
    EXPECT_FALSE(c.ReadList(stream, nullptr)) << count;
    EXPECT_TRUE(c.Links.empty());
  }
}

TEST(ConnectorRecord, WithoutTableLinksResolveAmongSiblingsOrAreReported) {
  TRecordingDesktop desktop;
  TSiblings t;
  TConnector* b = AddConnector(t.parts[1], 0, 0);
  b->Number = 3;
  // Number 4 exists only on the reader's own part, which is not searched; 3 is found on a sibling
  // and 8 nowhere.
  AddConnector(t.parts[0], 0, 0)->Number = 4;  // the reader's own part is not searched
  TScratchStreams streams;
  TVFile& stream = streams.New();
  TConnector record;
  record.WriteToStream(stream);
  stream.Seek(44);
  stream.WriteInt(3);
  stream.Seek(stream.Size());
  for (std::int32_t n : {3, 4, 8}) stream.WriteInt(n);
  stream.Seek(0);
  TConnector* c = AddConnector(t.parts[0], 0, 0);
  ASSERT_TRUE(c->ReadList(stream, nullptr));
  EXPECT_EQ(c->Links, (std::vector<TConnector*>{b}));
  EXPECT_EQ(b->Links, (std::vector<TConnector*>{c}));
  // Links 4 and 8 are lost: the board is told once that it was read with
  // errors.
  ASSERT_EQ(desktop.boxes().size(), 1u);
  // Checks for the read-error text in the single message box.
  EXPECT_NE(desktop.boxes()[0].text.find("ｺﾈｸﾀ情報の読み込みエラーが発生しました。"), std::string::npos);
  // The stream's container is marked as failed for the lost links.
  EXPECT_TRUE(stream.Container->ReadFailed);
}

TEST(ConnectorLinks, StayMutualThroughAnySequence) {
  TRecordingRunEngine engine;
  TConnectorHub hub;
  TSiblings t;
  std::vector<TObjRef> refs(t.parts.begin(), t.parts.end());
  // A fixed seed makes a failing step repeat on every run.
  std::mt19937 random(7);
  for (TObj* part : t.parts)
    for (int i = 0; i < 3; ++i) AddConnector(part, i, 0, i % 2 ? kConnectorDeform : kConnectorJoinFixed);
  auto pick = [&]() -> TConnector* {
    std::vector<TConnector*> all;
    for (const TObjRef& r : refs)
      if (TObj* p = r.Get())
        for (auto& c : p->Connectors) all.push_back(c.get());
    return all.empty() ? nullptr : all[random() % all.size()];
  };
  for (int step = 0; step < 2000; ++step) {
    TConnector* a = pick();
    TConnector* b = pick();
    if (!a) break;
    // Out of ten: four link, two unlink one link, and one each for unlink all, delete a connector,
    // quiet link and disconnect a whole part.
    switch (random() % 10) {
      case 0: case 1: case 2: case 3:
        a->Link(b, nullptr);
        break;
      case 4: case 5:
        if (!a->Links.empty()) a->Unlink(static_cast<int>(random() % a->Links.size()), nullptr);
        break;
      case 6:
        a->UnlinkAll(nullptr);
        break;
      case 7: {
        TObj* owner = a->Owner;
        TObj* other = b->Owner;
        // Each deleted connector is replaced on the other part so the pool does not run dry.
        owner->DeleteConnector(a->IndexInOwner(), nullptr);
        AddConnector(other, 1, 1);
        break;
      }
      case 8:
        // A same-part pair is passed as nullptr, so the step also tries linking to nothing.
        a->LinkQuiet(b->Owner == a->Owner ? nullptr : b);
        break;
      default:
        a->Owner->DisconnectAll(nullptr);
        break;
    }
    // The invariant is checked after every step, not only at the end.
    ASSERT_TRUE(LinksAreMutual(refs)) << "step " << step;
    for (const TObjRef& r : refs)
      if (TObj* p = r.Get()) {
        for (auto& c : p->Connectors)
          for (TConnector* l : c->Links) ASSERT_NE(l->Owner, p) << "a link inside one part";
      }
  }
  // Deleting parts takes their connectors out of the others' lists.
  delete t.parts[1];
  delete t.parts[2];
  EXPECT_TRUE(LinksAreMutual(refs));
}

TEST(ConnectorLinks, LinkTwiceChangesNothingButReportsBothParts) {
  TConnectorHub hub;
  TSiblings t;
  TConnector* a = AddConnector(t.parts[0], 0, 0);
  TConnector* b = AddConnector(t.parts[1], 0, 0);
  a->Link(b, nullptr);
  // Reports nest: a is reported before and after b.
  EXPECT_EQ(hub.Reports, (std::vector<std::string>{"before a", "before b", "after b", "after a"}));
  a->Link(b, nullptr);
  EXPECT_EQ(a->Links, (std::vector<TConnector*>{b}));
  EXPECT_EQ(b->Links, (std::vector<TConnector*>{a}));
  // The repeated link changes neither list but adds two more reports, the first of them for a.
  EXPECT_EQ(hub.Reports.size(), 6u);
  EXPECT_EQ(hub.Reports[4], "before a");
}

TEST(ConnectorLinks, UnlinkingTheOnlyLinkMarksThePartLoose) {
  TRecordingRunEngine engine;
  TSiblings t;
  TConnector* a = AddConnector(t.parts[0], 0, 0);
  TConnector* b = AddConnector(t.parts[1], 0, 0);
  a->Link(b, nullptr);
  a->Unlink(0, nullptr);
  EXPECT_TRUE(a->Links.empty());
  EXPECT_TRUE(b->Links.empty());
  ASSERT_EQ(engine.LooseConnectorParts.size(), 2u);
  // Both parts are marked loose, the far end first; deleting part a drops it from the engine's
  // list.
  EXPECT_EQ(engine.LooseConnectorParts[0], t.parts[1]);  // the far end unlinks first
  EXPECT_EQ(engine.LooseConnectorParts[1], t.parts[0]);
  delete t.parts[0];
  EXPECT_EQ(engine.LooseConnectorParts.size(), 1u);
}

TEST(ConnectorLinks, AReportThatDeletesAPartLeavesNothingDangling) {
  TConnectorHub hub;
  TSiblings t;
  TConnector* a = AddConnector(t.parts[0], 0, 0);
  TConnector* b = AddConnector(t.parts[1], 0, 0);
  AddConnector(t.parts[2], 0, 0)->LinkQuiet(b);
  std::vector<TObjRef> refs(t.parts.begin(), t.parts.end());
  a->LinkQuiet(b);
  TObjRef victim = t.parts[1];
  // Deleting b's part from inside a's report must leave a unlinked and nothing pointing at the
  // deleted part.
  hub.Action = [&](TObj* part, int) {
    if (part == t.parts[0] && victim) delete victim.Get();
  };
  a->UnlinkAll(nullptr);
  EXPECT_FALSE(victim);
  EXPECT_TRUE(a->Links.empty());
  EXPECT_TRUE(LinksAreMutual(refs));

  // Here the target part is deleted during d's link attempt, so d ends up with no link.
  hub.Action = [&](TObj* part, int) {
    if (part == t.parts[2]) delete part;
  };
  TConnector* d = AddConnector(t.parts[3], 0, 0);
  d->Link(t.parts[2]->Connectors[0].get(), nullptr);
  EXPECT_TRUE(d->Links.empty());
  EXPECT_TRUE(LinksAreMutual(refs));
}

TEST(ConnectorLinks, PruningDropsLinksToPartsOfAnotherParent) {
  TSiblings t;
  // Both inner parts sit under parts[0], a different parent from parts[1] and parts[2].
  TObj* inner = new TObj(t.parts[0], "inner", kKindControl, 0);
  TObj* innerSibling = new TObj(t.parts[0], "inner", kKindControl, 0);
  TConnector* a = AddConnector(inner, 0, 0);
  TConnector* b = AddConnector(t.parts[1], 0, 0);
  TConnector* c = AddConnector(innerSibling, 0, 0);
  TConnector* d = AddConnector(t.parts[2], 0, 0);
  TConnector* own = AddConnector(t.parts[2], 1, 0);
  TConnector ownerless;
  a->LinkQuiet(b);
  a->LinkQuiet(c);
  d->LinkQuiet(b);
  d->LinkQuiet(own);
  d->LinkQuiet(&ownerless);
  // Pruning keeps a to c (same parent) and d to b (siblings) and drops a to b (different parents),
  // d to own (same part) and d to the ownerless connector.
  t.root->PruneConnectorLinks();
  EXPECT_EQ(a->Links, (std::vector<TConnector*>{c}));
  EXPECT_EQ(b->Links, (std::vector<TConnector*>{d}));
  EXPECT_EQ(d->Links, (std::vector<TConnector*>{b}));
  EXPECT_TRUE(own->Links.empty());
  EXPECT_TRUE(ownerless.Links.empty());
}

TEST(ConnectorBinding, VariableKeepsItsLowestBoundConnector) {
  TSiblings t;
  TObj* part = t.parts[0];
  AddVariable(part, "Speed", 1);
  AddVariable(part, "child", 2);
  TConnector* c0 = AddConnector(part, 0, 0);
  TConnector* c1 = AddConnector(part, 1, 0);
  TValData& speed = *part->Variables[0].Value;
  // Name matching ignores case: "speed" and "SPEED" both bind "Speed".
  c1->BindVariableByName("speed");
  EXPECT_EQ(c1->VarIndex, 0);
  // FirstConnector holds the lowest index among bound connectors: 1 here, 0 once c0 binds, 1 again
  // after c0 unbinds with -1.
  EXPECT_EQ(speed.FirstConnector, 1);
  c0->BindVariableByName("SPEED");
  EXPECT_EQ(speed.FirstConnector, 0);
  c0->BindVariableIndex(-1);
  EXPECT_EQ(speed.FirstConnector, 1);
  EXPECT_EQ(c1->BoundVariableName(), "Speed");
  // The relation-2 entry cannot be bound, so c1 is unbound and no connector remains: -1.
  c1->BindVariableByName("child");  // not a variable of the part itself
  EXPECT_EQ(c1->VarIndex, -1);
  EXPECT_EQ(speed.FirstConnector, -1);
  // Index 1 is the relation-2 entry, 4 and 100 lie past the two variables, and -5 is negative;
  // none counts as bound.
  for (int index : {1, 4, 100, -5}) {  // odd, past the list, negative: unbound to every reader
    c1->VarIndex = index;
    EXPECT_EQ(c1->BoundVariableName(), "") << index;
    EXPECT_FALSE(c1->IsBound()) << index;
  }
}

TEST(ConnectorPosition, WorldPositionFollowsTheOwner) {
  struct TCase {
    double x, y, sx, sy, angle, cx, cy, wx, wy;
  };
  const double pi = std::acos(-1.0);
  // Case two turns local (1, 0) to world (0, -1). Case three mirrors y and turns a half, taking
  // (2, 3) on a part at x 5 to (3, 3).
  const TCase cases[] = {
      {10, 20, 2, 3, 0, 1, 1, 12, -17},      // no turn: WorldY = Y sy - y
      {0, 0, 1, 1, pi / 2, 1, 0, 0, -1},     // a quarter turn counterclockwise on the screen
      {5, 0, 1, -1, pi, 2, 3, 3, 3},         // mirrored and half turned
  };
  for (const TCase& c : cases) {
    // A part without parent; AddConnector computes the world position at once.
    TObj part(nullptr, "p", kKindControl, 0);
    part.X = c.x, part.Y = c.y, part.ScaleX = c.sx, part.ScaleY = c.sy, part.Angle = c.angle;
    TConnector* connector = AddConnector(&part, c.cx, c.cy);
    EXPECT_NEAR(connector->WorldX, c.wx, 1e-9) << c.angle;
    EXPECT_NEAR(connector->WorldY, c.wy, 1e-9) << c.angle;
  }
}
