// Random text as a part's statements, compiled and then run: whatever the text
// asks for, the operators, built-ins, stores and calls must end every run with
// a value or a reported error, never a crash, a trap or a hang.
#include <cstdint>
#include <string>

#include "ProgramStart.h"
#include "model/Obj.h"
#include "platform/ClockSource.h"
#include "script/Builtins.h"
#include "script/Code.h"
#include "script/ExecDM.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "script/run/SimMain.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TProgF compiler;
  static TExecDM exec;
  static TPrintF print;
  static TSimMainF sim;
  // A clock that moves a second at every reading: a repeating statement meets
  // its time limit after a few thousand repetitions.
  static int now = 0;
  SetClockSource([] { return now = (now + 1000) % 86400000; });
  RandomState = 1;
  print.Queue.clear();

  TObj root(nullptr, "root", kKindControl, 0);
  TObj* part = new TObj(&root, "P", kKindText, 0);
  new TObj(part, "C", kKindText, 0);
  part->Source.assign(reinterpret_cast<const char*>(data), size);
  compiler.CompilePart(part, false);

  // Every statement once, also after compile errors: what was compiled is sound.
  for (std::size_t at = 0; at + 1 < part->Code.size(); at += StatementStep(part->Code[at + 1]))
    exec.Run(part, static_cast<int>(at), nullptr, kCauseCompiled);
  sim.CommitDelayedVariables();
  return 0;
}
