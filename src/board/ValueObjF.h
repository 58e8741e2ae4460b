#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/ValueFormula.h"

class TObj;

// Turns a typed formula into a working calculation part: the text part
// becomes a one-cell table that shows a value, takes one, acts as a check
// box or as a push button, with statements written for it. It also rewrites
// a calculation table's statements when its label is edited, and makes a
// two-way field for a variable dragged onto the board. One object serves one
// operation: the caller sets the fields it needs, calls it and drops it.
//
// Implemented by area: ValueObjF.cpp (building from text), ValueObjStatements.cpp
// (the statements written) and ValueObjFields.cpp (variable fields, referenced
// parts, error labels, connectors).
class TValueObjF {
 public:
  static constexpr int kFieldWidth = 160;
  static constexpr int kFieldHeight = 40;
  static constexpr int kCalculationAlpha = 192;

  // The text part p was edited and is to become a calculation. Afterwards
  // ResultPart is the calculation part, the rebuilt table or p itself when
  // its formula did not compile.
  void BuildFromText(TObj* p);
  // A variable of SourcePart dropped on the board (DropTarget, DropX, DropY,
  // HomePart, DimCount and Dims set): a table field showing it and taking
  // typed values. ResultPart is the field or none.
  void MakeVariableField(const std::string& name);
  // A generated part's connector, when the board adds them to calculations:
  // its first connector (made at the centre when it has none) takes a fixed
  // input or output kind.
  static void EnsureConnector(TObj* part, bool input);

  int BoxWidth = kFieldWidth;
  int BoxHeight = kFieldHeight;
  std::int32_t TextColor = 0;
  std::string Title;
  bool LoopMode = false;
  int IfCount = 0;
  TObj* HomePart = nullptr;
  TObj* SourcePart = nullptr;
  TObj* ResultPart = nullptr;
  TObj* DropTarget = nullptr;
  double DropX = 0;
  double DropY = 0;
  int DimCount = 0;
  std::vector<int> Dims;

 private:
  // What a build writes, gathered once the formula was read.
  struct TBuild {
    bool PushButton = false;
    bool CheckBox = false;
    bool InputMode = false;
    TFormulaShape Shape;
    std::string TypedCode;
    int FontSize = 20;
  };

  void WriteStatements(TObj* part, const TBuild& build);
  void WriteLoopStatements(TObj* part, const TBuild& build);
  void AddSyntaxErrorLabel(TObj* compiled, TObj* labelParent);
  void EnsureReferencedPart(TObj* parent, const std::string& name, int fontSize);
  void AddVariableFields(TObj* part, const std::string& target, const TFormulaTokens& tokens, double unit,
                         int fontSize);
  TObj* CreateFieldTable(const std::string& name, int columns, int rows);

  void RebuildTable(TObj* table, TBuild& build);
  void BuildBox(TObj* p, TBuild& build);
  void BuildButton(TObj* p, TBuild& build);
  void MakeOneCellTable(TObj* p, const TBuild& build);
};

// Compiles the part's new statements; run also runs them once.
void CompileStatements(TObj* part, const std::string& statements, bool run);
// Removes the part's text-part children that show an earlier syntax error.
void DeleteSyntaxErrorLabels(TObj* part);
