// Statements read and write a table's cells through "@d": one subscript
// walks the cell list, two address a column and a row; each statement's
// change is reported once.

#include <gtest/gtest.h>

#include "parts/table/TableFixture.h"
#include "model/ValData.h"
#include "script/ExecDM.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "script/run/SimMain.h"

namespace {

class TableScript : public TableFixture {
 protected:
  // Compiles the table's statements and runs each once; event 14 starts a
  // recorded statement (TableFixture), so that its firings count.
  void Run(const std::string& source) {
    part->Source = source;
    compiler.CompilePart(part, false);
    ASSERT_FALSE(compiler.ErrorFlag);
    hub.Changes.clear();
    exec.Runs.clear();
    compiler.RunPartCode(part, false);
  }
  std::string Text(const std::string& name) {
    const int v = compiler.FindVariable(part, name);
    return v < 0 ? "?" : part->Variables[static_cast<std::size_t>(v) / 2].Variable()->TextAt(0);
  }

  TProgF compiler;
  TExecDM machine;
  TPrintF print;
  TSimMainF sim;
};

TEST_F(TableScript, TwoSubscriptsAddressColumnAndRow) {
  Run("@d[1][2] = \"x\";");
  EXPECT_EQ(Table().GetCellText(1, 2), "x");
  EXPECT_EQ(Table().Cells[1 * 5 + 2], "x");
  EXPECT_EQ(Reports(), 1);
  EXPECT_EQ(Event14Runs(), 1);
  EXPECT_TRUE(Table().NeedsRender);
}

TEST_F(TableScript, ReadsTakeTheGridOrTheWholeList) {
  Table().Cells[7] = "7";
  Table().Cells[9] = "last";
  Run("a = @d[1][2]; b = @d[9]; c = @d[1][99];");
  EXPECT_EQ(Text("a"), "7");
  EXPECT_EQ(Text("b"), "last");
  EXPECT_EQ(Text("c"), "last");  // the row clamped to the last
  EXPECT_EQ(Reports(), 0);
}

TEST_F(TableScript, UnchangedStoreReportsNothing) {
  Table().Cells[7] = "x";
  Run("@d[1][2] = \"x\";");
  EXPECT_EQ(Reports(), 0);
  EXPECT_EQ(Event14Runs(), 0);
}

}  // namespace
