/*
 * Builds and maintains the parts that the table dialogs put around a table: proportional box
 * fitting, rounded value ranges for graphs, and the "Min" and "Max" limit tables beside a graph.
 * GraphLimitRange is the shared rule here. LimitTablesFollowData compares its result for the old
 * and new cells to tell which limit tables still hold automatic values. Creating a limit table and
 * refreshing one both go through the global ProgF, which compiles and runs the table's statement.
 * The TObjRef is tested again after each call that the code treats as able to remove the part.
 */
#include "ui/tables/TableParts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "board/ModalQueue.h"
#include "core/Messages.h"
#include "core/NumberText.h"
#include "model/Obj.h"
#include "model/ObjRef.h"
#include "parts/table/TableObjData.h"
#include "script/Prog.h"

namespace {

// Size and font of each limit table; kLimitWidth also sets how far left of the graph AddLimitTable
// places it.
constexpr int kLimitWidth = 100;
constexpr int kLimitHeight = 40;
constexpr float kLimitFontSize = 20.0f;
// Values closer to 0 than this are 0 for the rounding of limits.
constexpr double kLimitZero = 1e-10;

}  // namespace

void LetBoardFollow() { RunQueuedCommandsFromModal(); }

// Width is fitted first, then height, with 64-bit products so large sizes cannot overflow int.
// Example: 300 x 200 into 150 x 0 gives height 200 * 150 / 300 = 100, so 150 x 100, and integer
// division truncates. No division by zero occurs, because each branch needs a positive limit
// smaller than its divisor.
std::pair<int, int> FitBoxInto(int width, int height, int limitWidth, int limitHeight) {
  if (limitWidth > 0 && limitWidth < width) {
    height = static_cast<int>(static_cast<std::int64_t>(height) * limitWidth / width);
    width = limitWidth;
  }
  if (limitHeight > 0 && limitHeight < height) {
    width = static_cast<int>(static_cast<std::int64_t>(width) * limitHeight / height);
    height = limitHeight;
  }
  return {width, height};
}

// Both ends start at 0, so low never rises above 0 and high never falls below 0.
std::pair<double, double> GraphLimitRange(const std::vector<std::string>& cells) {
  double low = 0, high = 0;
  for (const std::string& cell : cells) {
    const double v = ParseNumberText(cell);
    // Infinities and NaN would make the rounding below meaningless.
    if (!std::isfinite(v)) continue;
    low = std::min(low, v);
    high = std::max(high, v);
  }
  if (std::fabs(high) > kLimitZero) {
    // Rounds up to a multiple of the leading digit's power of ten: 37 gives p = 10 and ceil(3.7) *
    // 10 = 40; 0.23 gives p = 0.1 and 0.3.
    const double p = std::pow(10.0, std::floor(std::log10(std::fabs(high))));
    high = std::ceil(high / p) * p;
  } else {
    high = 0;
  }
  if (std::fabs(low) > kLimitZero) {
    // Floor rounds negatives away from 0: -0.23 gives p = 0.1 and floor(-2.3) * 0.1 = -0.3; -250
    // gives -300.
    const double p = std::pow(10.0, std::floor(std::log10(std::fabs(low))));
    low = std::floor(low / p) * p;
  } else {
    low = 0;
  }
  // With no nonzero finite value the range would be empty, so it becomes 0 to 1.
  if (low == 0 && high == 0) high = 1;
  return {low, high};
}

TObj* AddLimitTable(TObj* graph, const std::string& name, const std::string& attribute, const std::string& cell,
                    double y) {
  // The new part is a child of the graph, made on the graph's current page.
  TObjRef limit = new TObj(graph, name, kKindTable, graph->CurPage);
  limit->RunFlags |= kRunShown;
  auto* table = limit->GetTypeData<TTableObjData>();
  // Without table data the part is returned as created: shown, but with no size, cell or
  // statement.
  if (!table) return limit.Get();
  table->SetTableSize(1, 1, false);
  if (!limit) return nullptr;
  table->Settings.fontsize = kLimitFontSize;
  table->Settings.framelinetype = static_cast<std::int8_t>(TLineType::None);
  table->SetAttribute("WallType", -1, "0", true);
  table->SetAttribute("YScaleAlign", -1, "2", true);
  if (!limit) return nullptr;
  limit->SetSize(kLimitWidth, kLimitHeight, nullptr);
  table->SetCellText(0, 0, cell);
  if (!limit) return nullptr;
  // Example: a graph 400 wide gives x = -200 - 50 = -250, half the graph's width plus half the
  // table's.
  limit->SetX(-(graph->Width / 2) - kLimitWidth / 2);
  limit->SetY(y);
  // For attribute YMax this yields @@Set("YMax",@D[0][0]); ending in CR LF.
  limit->Source = "@@Set(\"" + attribute + "\",@D[0][0]);\r\n";
  // Without ProgF the statement is stored but neither compiled nor run.
  if (ProgF) {
    ProgF->CompilePart(limit.Get(), false);
    if (limit) ProgF->RecompileReferrers(limit.Get());
    if (limit) ProgF->RunPartCode(limit.Get(), true);
  }
  if (!limit) return nullptr;
  limit->PlaceOnAllPages();
  table->Save(false);
  limit->SetAbsoluteScale(true);
  return limit.Get();
}

void DeleteLimitTables(TObj* part) {
  // Walks backwards so that deleting a child does not shift the ones still to visit; the unsigned
  // i-- > 0 form stops after index 0.
  for (std::size_t i = part->Children.size(); i-- > 0;) {
    // Skips an index that deletions have left past the end of a shrunk list.
    if (i >= part->Children.size()) continue;
    TObj* child = part->Children[i];
    if (child->Name == "Max" || child->Name == "Min") child->DeleteFromPage(-1, nullptr);
  }
}

void LimitTablesFollowData(TObj* graph, const std::vector<std::string>& before, const std::vector<std::string>& after) {
  if (!graph) return;
  const auto [oldLow, oldHigh] = GraphLimitRange(before);
  const auto [newLow, newHigh] = GraphLimitRange(after);
  // The same rounded range before and after means no automatic limit can change.
  if (oldLow == newLow && oldHigh == newHigh) return;
  // Part keeps the table referenced across script runs; Automatic is the limit the old cells gave,
  // Next the one the new cells give.
  struct TLimit {
    TObjRef Part;
    double Automatic;
    double Next;
  };
  std::vector<TLimit> limits;
  // Every check happens in this first loop, so either all limit tables are updated or none are;
  // with no Min or Max child nothing changes.
  for (TObj* child : graph->Children) {
    const bool low = child->Name == "Min", high = child->Name == "Max";
    if (!low && !high) continue;
    const auto* table = child->GetTypeData<TTableObjData>();
    // A Min or Max child without table data ends the call before anything is changed.
    if (!table) return;
    // The test below compares the parsed cell with the old limit exactly.
    limits.push_back({child, low ? oldLow : oldHigh, low ? newLow : newHigh});
    // One limit the user set keeps both: they were chosen together.
    if (ParseNumberText(table->GetCellText(0, 0)) != limits.back().Automatic) return;
  }
  // Example: cells 5 and 37 gave 0 to 40, and new cells 120 give 0 to 200 (p = 100, ceil(1.2) =
  // 2), so a Max reading 40 becomes 200 and a Min reading 0 stays 0.
  for (const TLimit& limit : limits) {
    if (!limit.Part) continue;
    auto* table = limit.Part->GetTypeData<TTableObjData>();
    if (!table) continue;
    table->SetCellText(0, 0, NumberText(limit.Next));
    // Running the part's code passes the new cell through its statement to the graph; Part is
    // tested before each step because it may disappear.
    if (limit.Part && ProgF) ProgF->RunPartCode(limit.Part.Get(), true);
    if (limit.Part) table->Save(false);
  }
}
