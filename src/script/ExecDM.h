#pragma once

class TObj;

// The statement runner of the expression language: runs one compiled
// statement of a part synchronously. One instance for the whole process
// (`ExecDM`, null while none exists); Run is virtual so that tests can record
// the statements that events start.
class TExecDM {
 public:
  TExecDM();
  virtual ~TExecDM();
  TExecDM(const TExecDM&) = delete;
  TExecDM& operator=(const TExecDM&) = delete;

  // statement: index of the statement's first word in the part's Code;
  // sourceObject: the part whose event caused the run; cause: the event code.
  virtual void Run(TObj* part, int statement, TObj* sourceObject, int cause);
};

extern TExecDM* ExecDM;
