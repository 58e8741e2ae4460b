// Statement texts of any bytes in the part information window: the memo's
// text and its positions, the lines under it, pointing at a line and column,
// the word at the caret, going to every listed line and following every
// entry of every line's reference menu. Nothing may crash,
// and caret positions must map to stored offsets and back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ProgramStart.h"
#include "model/Obj.h"
#include "script/Prog.h"
#include "script/run/SimMain.h"
#include "ui/editors/HintEditF.h"
#include "ui/editors/MemoPositions.h"
#include "ui/editors/ReferenceMenu.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TProgF compiler;
  static TSimMainF sim;
  if (size < 2) return 0;
  // The first two bytes choose a line and a column.
  const int line = data[0] % 16 - 2;
  const int column = data[1] % 32 - 2;
  const std::string source(reinterpret_cast<const char*>(data) + 2, size - 2);

  const std::string memo = MemoTextOf(source);
  Require(MemoTextOf(memo) == memo);
  const int end = CaretOfOffset(memo, memo.size());
  for (int caret = 0; caret <= end; ++caret) {
    const std::size_t offset = OffsetOfCaret(memo, caret);
    Require(offset <= memo.size());
    // A caret inside a surrogate pair moves to the character's end.
    const int back = CaretOfOffset(memo, offset);
    Require(back == caret || back == caret + 1);
    Require(OffsetOfCaret(memo, back) == offset);
  }
  const TMemoSelection selection = LineSelection(memo, line, column);
  Require(selection.Length < 0 || (selection.Start >= 0 && selection.Start + selection.Length <= end));

  TObj root(nullptr, "root", kKindControl, 0);
  TObj* part = new TObj(&root, "P", kKindText, 0);
  part->Source = source;
  compiler.CompilePart(part, false);
  sim.RunStarted = true;
  sim.RunRoot = &root;
  THintEditF window;
  window.Visible = true;
  window.SetTargetPart(part);
  window.ShowEquationPosition(part, line, column);
  window.GetWordAtCaret();
  for (std::size_t i = 0; i < window.MessageLines.size(); ++i) window.GoToSelectedLine(static_cast<int>(i));
  for (std::size_t i = 0; i < window.MessageLines.size(); ++i) {
    window.SetTargetPart(part);
    window.RefreshPartInfo();
    if (!window.ShowReferenceMenu(static_cast<int>(i))) continue;
    for (std::size_t e = 0; e < window.ReferenceEntries.size(); ++e) window.PopupMItemClick(static_cast<int>(e));
  }
  // The menu's reading of a line, straight on the bytes.
  for (const std::string& caption : ReferenceMenuCaptions(source)) ParseReferenceCaption(caption);
  ParseReferenceCaption(source);
  ReferenceNameOf(source);
  window.EquMemoExit();
  window.SetTargetPart(nullptr);
  root.CompileErrors.clear();
  sim.RunStarted = false;
  sim.RunRoot = nullptr;
  return 0;
}
