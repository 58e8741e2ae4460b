// Values passing over nets of linked connectors of a running board: bound
// variables take the source, tables under a connector take cells, parts with
// pages take a page position, and no net, however long or looped, hangs.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/Connector.h"
#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "model/TypeData.h"
#include "model/ValData.h"
#include "support/NeutralPartTreeHosts.h"

namespace {

// The causes the statements that read a variable were run with.
class TCauseProgram : public TNeutralProgramHost {
 public:
  // Each run is logged as the part's name with its cause, for CausesFor to count.
  void RunFor(TObj* part, int, TValData*, int cause) override { Causes.emplace_back(part->Name, cause); }
  std::vector<std::pair<std::string, int>> Causes;
};

// A table's cells as the net hands them over.
class TCellsData : public TTypeData {
 public:
  std::vector<std::string>* DataCells() override { return &Cells; }
  // Keeps both the cells and the originating part, so tests can check what arrived and from where.
  void ReceiveConnectorCells(const std::vector<std::string>& cells, TObj* originator) override {
    Cells = cells;
    From = originator;
  }
  std::vector<std::string> Cells;
  TObj* From = nullptr;
};

class ConnectorPassing : public ::testing::Test {
 protected:
  // Installs the recording program host and makes root the running board for the fixture's
  // lifetime. The destructor removes the host so later tests do not reach a destroyed object.
  ConnectorPassing() {
    SetProgramHost(&program);
    engine.Root = root.get();
  }
  ~ConnectorPassing() override { SetProgramHost(nullptr); }

  TObj* Part(const std::string& name, int kind = kKindControl) { return new TObj(root.get(), name, kind, 0); }
  // Radius 10 and local position (0, 0); the default kind is join-fixed.
  static TConnector* Connector(TObj* part, int kind = kConnectorJoinFixed) {
    auto c = std::make_unique<TConnector>();
    c->Owner = part;
    c->Kind = static_cast<std::int8_t>(kind);
    c->Radius = 10;
    part->Connectors.push_back(std::move(c));
    return part->Connectors.back().get();
  }
  // A real variable of the part, bound to the connector; read by a statement
  // of the part when read is set, computed by the part when source is set.
  static TValData* Variable(TObj* part, TConnector* c, const std::string& name, double value, bool read,
                            bool source = false) {
    TVariableEntry entry;
    entry.Name = name;
    // Relation 1 in bits 20 and up, the same key the binding test uses for a variable of the part
    // itself.
    entry.Key = 1u << 20;
    entry.Value = std::make_unique<TValData>(part);
    TValData* v = entry.Value.get();
    v->Type = kValueReal;
    v->Values.Reals = {value};
    // Current and pending values both start at the given value, so either one reads the same
    // before anything passes.
    v->PendingValues.Reals = {value};
    // kVarAssigned marks the variable as computed by its part, which makes it the source of its
    // net.
    if (source) v->Flags |= kVarAssigned;
    if (read) {
      // One code byte and a dependant entry for statement 0 make this part a reader, so a change
      // reaches it through RunFor.
      part->Code = {0};
      v->Dependants.emplace_back(part, 0);
    }
    part->Variables.push_back(std::move(entry));
    if (c) c->BindVariableByName(name);
    return v;
  }
  static double Value(const TValData* v) { return v->Values.Reals.at(0); }
  int CausesFor(const std::string& name, int cause) const {
    int n = 0;
    // Counts runs of the named part with exactly this cause.
    for (const auto& [part, c] : program.Causes) n += part == name && c == cause;
    return n;
  }

  TCauseProgram program;
  TRecordingRunEngine engine;
  std::unique_ptr<TObj> root = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
};

TEST_F(ConnectorPassing, ANetCopiesItsSourceIntoTheVariablesThatAreRead) {
  TObj* a = Part("a");
  TObj* b = Part("b");
  TObj* c = Part("c");
  TConnector* ca = Connector(a);
  TConnector* cb = Connector(b);
  TConnector* cc = Connector(c);
  TValData* x = Variable(a, ca, "x", 7, false, true);
  TValData* y = Variable(b, cb, "y", 0, true);
  TValData* z = Variable(c, cc, "z", 0, false);
  cb->Link(cc, nullptr);
  // b and c are linked first and hold no source; joining a brings in the source, so y takes 7 and
  // b runs once with cause 205.
  ca->Link(cb, nullptr);
  EXPECT_EQ(Value(y), 7);
  EXPECT_EQ(CausesFor("b", 205), 1);
  EXPECT_EQ(Value(z), 0) << "nobody reads it";

  // The source changes: the net follows.
  x->Values.Reals = {9};
  // After the source changes and is notified with cause 206, the reader gets 9 and is run again,
  // still recorded with cause 205.
  x->NotifyChanged(206);
  EXPECT_EQ(Value(y), 9);
  EXPECT_EQ(CausesFor("b", 205), 2);
}

TEST_F(ConnectorPassing, NothingPassesOutsideTheRunningBoard) {
  TObj* a = Part("a");
  TObj* b = Part("b");
  TConnector* ca = Connector(a);
  TConnector* cb = Connector(b);
  Variable(a, ca, "x", 7, false, true);
  TValData* y = Variable(b, cb, "y", 0, true);
  // Without a run root the board is not running, so linking passes nothing on.
  engine.Root = nullptr;
  ca->Link(cb, nullptr);
  EXPECT_EQ(Value(y), 0);
}

TEST_F(ConnectorPassing, ATableUnderAGroupConnectorTakesTheSourceAsCells) {
  TObj* a = Part("a");
  TObj* group = Part("group");
  // The table, 60 by 60, fits inside the group's 100 by 100, so it lies under the group's
  // connector.
  group->Width = group->Height = 100;
  TObj* table = new TObj(group, "table", kKindTable, 0);
  table->Width = table->Height = 60;
  auto cells = std::make_unique<TCellsData>();
  TCellsData* data = cells.get();
  table->TypeData = std::move(cells);
  TConnector* ca = Connector(a);
  TConnector* cg = Connector(group);
  TValData* x = Variable(a, ca, "x", 0, false, true);
  // A 3 by 1 real array; each value becomes one text cell: 1, 2.5, -3.
  x->Count = 3;
  x->Dims = {3, 1, 1, 1};
  x->Values.Reals = {1, 2.5, -3};
  ca->Link(cg, nullptr);
  EXPECT_EQ(data->Cells, (std::vector<std::string>{"1", "2.5", "-3"}));
  // The originator reported is the group that owns the connector, not the source part a.
  EXPECT_EQ(data->From, group);
}

TEST_F(ConnectorPassing, APartWithPagesUnderTheConnectorTurnsToTheValueWithinItsPages) {
  // With two pages inserted, a value inside the range is kept (1.5 stays 1.5), 99 is held at 2 and
  // -4 at 0.
  const std::pair<double, double> cases[] = {{1.5, 1.5}, {2, 2}, {99, 2}, {-4, 0}};
  for (const auto& [value, page] : cases) {
    SCOPED_TRACE(value);
    TObj* a = Part("a");
    TObj* pages = Part("pages");
    pages->InsertPage(1, "", -1);
    pages->InsertPage(2, "", -1);
    TConnector* ca = Connector(a);
    TConnector* cp = Connector(pages);
    Variable(a, ca, "x", value, false, true);
    ca->Link(cp, nullptr);
    EXPECT_DOUBLE_EQ(pages->PagePos, page);
    // Both parts are deleted so each case builds a fresh net on the same root.
    delete a;
    delete pages;
  }
}

TEST_F(ConnectorPassing, APageTurnPassesThePositionToALinkedTable) {
  TObj* pages = Part("pages");
  pages->InsertPage(1, "", -1);
  TObj* table = Part("table", kKindTable);
  auto cells = std::make_unique<TCellsData>();
  TCellsData* data = cells.get();
  table->TypeData = std::move(cells);
  Connector(pages)->Link(Connector(table), nullptr);
  // Turning to page 1 hands the position to the linked table as the single cell "1".
  pages->SetPagePosition(1);
  EXPECT_EQ(data->Cells, (std::vector<std::string>{"1"}));
}

TEST_F(ConnectorPassing, TwoLinkedFixedOutputsHandTheValueOnOnce) {
  TObj* a = Part("a");
  TObj* f1 = Part("f1");
  TObj* f2 = Part("f2");
  TObj* d = Part("d");
  TConnector* ca = Connector(a);
  TConnector* o1 = Connector(f1, kConnectorFixedOutput);
  TConnector* o2 = Connector(f2, kConnectorFixedOutput);
  TConnector* cd = Connector(d);
  TValData* x = Variable(a, ca, "x", 3, false, true);
  TValData* y = Variable(d, cd, "y", 0, true);
  // The fixed outputs are linked to each other, a to o1 and o2 to d; the value starts at o1 and
  // must reach d exactly once.
  o1->LinkQuiet(o2);
  ca->LinkQuiet(o1);
  o2->LinkQuiet(cd);
  std::vector<const TConnector*> visited;
  o1->PropagateValue(x, visited);
  EXPECT_EQ(Value(y), 3);
  EXPECT_EQ(CausesFor("d", 205), 1);
}

TEST_F(ConnectorPassing, TenThousandChainedConnectorsPassAValue) {
  constexpr int kParts = 10001;
  std::vector<TConnector*> chain;
  for (int i = 0; i < kParts; ++i) {
    TConnector* c = Connector(Part("p" + std::to_string(i)));
    if (!chain.empty()) chain.back()->LinkQuiet(c);
    chain.push_back(c);
  }
  TValData* x = Variable(chain.front()->Owner, chain.front(), "x", 42, false, true);
  TValData* y = Variable(chain.back()->Owner, chain.back(), "y", 0, true);
  std::vector<const TConnector*> visited;
  // The pass starts at chain[1] with the source variable; visited collects each connector once,
  // chain[0] included, which makes 10001 entries.
  chain[1]->PropagateValue(x, visited);
  EXPECT_EQ(Value(y), 42);
  EXPECT_EQ(visited.size(), static_cast<std::size_t>(kParts)) << "every connector once, the source's too";
}

}  // namespace
