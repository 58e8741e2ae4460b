#pragma once

class TObj;

// The compiler of the expression language: turns a part's statement text into
// its compiled form and keeps the references between parts' statements. One
// instance for the whole process (`ProgF`, null while none exists).
class TProgF {
 public:
  TProgF();
  ~TProgF();
  TProgF(const TProgF&) = delete;
  TProgF& operator=(const TProgF&) = delete;

  void CompilePart(TObj* part, bool run);
  // The children depth first, then the part.
  void CompileTree(TObj* part, bool run);
  // Removes the part's lines (and its descendants') from the board's messages.
  void ClearPartMessages(TObj* part, bool withDescendants);
  // Removes the entries the part's statements registered in other parts' event
  // tables and in the dependants of variables.
  void UnregisterTriggers(TObj* part);
  void RebindReferrers(TObj* part);
  void RebindReferrersTree(TObj* part);
  void RecompileReferrers(TObj* part);
};

extern TProgF* ProgF;
