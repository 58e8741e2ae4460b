#include "script/ExecDM.h"

TExecDM* ExecDM = nullptr;

TExecDM::TExecDM() { ExecDM = this; }

TExecDM::~TExecDM() {
  if (ExecDM == this) ExecDM = nullptr;
}

// The stack machine comes with the expression language; until then no part
// holds compiled statements to run.
void TExecDM::Run(TObj*, int, TObj*, int) {}
