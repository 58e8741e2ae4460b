// Building a calculation part from the text a teacher typed.
#include "board/ValueObjF.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "model/Obj.h"
#include "journal/CommToBLink.h"
#include "model/PartTreeHosts.h"
#include "parts/TextObjData.h"
#include "parts/table/TableObjData.h"
#include "script/CompileMessages.h"
#include "script/Prog.h"
#include "script/RunSelection.h"

namespace {

// Used by FontSizeOf when the part has no text data, or when its size is below 1 or wider than the
// board.
constexpr int kDefaultFontSize = 20;
constexpr int kButtonMargin = 10;
// DeleteSyntaxErrorLabels finds earlier error labels by this prefix, so it must stay equal to the
// text that AddSyntaxErrorLabel starts its labels with, or old labels stay on the part.
constexpr const char* kErrorLabelStart = " syntax error ";
// A counting label turns with its mirrored button, so that a mirrored part
// shows its text the right way round.
constexpr const char* kMirrorStatement = "@mx=abs(#@mx)*(@@mx>0)?1:-1";
// Given as the "wallcolor1" attribute only to a one-cell table that does not take input, as
// MakeOneCellTable shows.
constexpr const char* kInputWall = "0xffff80";

// rfind starting at position 0 can only match at the start, so this is a prefix test that never
// searches further into the string.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Returns null both for a null part and for a part that holds no text data.
TTextObjData* TextOf(TObj* part) { return part ? part->GetTypeData<TTextObjData>() : nullptr; }

// A copy of the part inside itself, or none when the part has no page to
// hold it.
TObj* CopyInto(TObj* parent, TObj* source) {
  // Only std::out_of_range is turned into null; any other exception from CreateCopy reaches the
  // caller.
  try {
    return TObj::CreateCopy(parent, source, true, -1);
  } catch (const std::out_of_range&) {
    return nullptr;
  }
}

// A label standing at the part's centre, unturned, without drag, its
// statements those of a counting part or none.
void PlaceLabel(TObj* label, bool loop) {
  // Each later step runs only while the reference still reports the label alive, so a call that
  // deletes the label stops the rest of the placement.
  TObjRef alive = label;
  label->SetMouseDragMode(0, nullptr);
  if (alive) label->SetX(0);
  if (alive) label->SetY(0);
  if (alive) label->SetScaleX(1);
  if (alive) label->SetScaleY(1);
  if (alive) label->SetAngle(0);
  // An empty string still compiles, and it replaces any statements that the label copied from its
  // source.
  if (alive) CompileStatements(label, loop ? kMirrorStatement : "", false);
}

int FontSizeOf(TObj* part) {
  const TTextObjData* text = TextOf(part);
  const int size = text ? text->GetFontSize() : kDefaultFontSize;
  // A part without a Root is checked only against the lower bound. Example: size 30 on a board 20
  // wide gives 20, and size 0 also gives 20.
  return size < 1 || (part->Root && size > part->Root->Width) ? kDefaultFontSize : size;
}

// The unit of a field: a twenty-fifth of a one-line text's height, made
// smaller when four thousand units would not fit the board's width.
double UnitOfLine(const TObj* line, int& fontSize) {
  double unit = line->Height * line->ScaleY * 0.025;
  const int boardWidth = line->Root ? line->Root->Width : 0;
  // A unit of zero or below is never shrunk. Without a Root the width counts as 0, so any positive
  // unit, and the font with it, falls to 0.
  if (unit > 0 && boardWidth < TValueObjF::kFieldWidth * unit) {
    const double smaller = boardWidth * 0.00625;
    fontSize = static_cast<int>(fontSize * smaller / unit);
    unit = smaller;
  }
  return unit;
}

}  // namespace

void CompileStatements(TObj* part, const std::string& statements, bool run) {
  // Source is set before compiling, so the host compiles the new text; run is passed on unchanged.
  part->Source = statements;
  ProgramHost().CompilePart(part, run);
}

void DeleteSyntaxErrorLabels(TObj* part) {
  TObjRef alive = part;
  // Children are walked from the end, so a deletion does not shift the children still to visit.
  // The size check covers a deletion that removed more than one child, and the loop stops once the
  // part itself is gone.
  for (std::size_t i = part->Children.size(); alive && i-- > 0;) {
    if (i >= part->Children.size()) continue;
    TObj* child = part->Children[i];
    if (const TTextObjData* text = TextOf(child); text && StartsWith(text->GetText(), kErrorLabelStart))
      child->DeleteFromPage(-1, nullptr);
  }
}

void TValueObjF::BuildFromText(TObj* p) {
  // Reset first, so that every early return leaves Title empty, LoopMode off and ResultPart null.
  Title.clear();
  LoopMode = false;
  ResultPart = nullptr;
  TTextObjData* text = TextOf(p);
  if (!text || !p->Parent) return;
  TObjRef alive = p;
  DeleteSyntaxErrorLabels(p);
  // A text part inside a table is that table's label: the table is rebuilt instead of the text
  // part, and its label text is the code.
  TObj* table = p->Parent->Kind == kKindTable ? p->Parent : nullptr;
  TObjRef tableAlive = table;
  if (table) DeleteSyntaxErrorLabels(table);
  // Deleting error labels can remove the part or the table, and then nothing more is built.
  if (!alive || (table && !tableAlive)) return;

  TBuild build;
  build.FontSize = FontSizeOf(p);
  TextColor = text->GetTextColor();
  std::string s = text->GetText();
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
  std::string code;
  if (table) {
    code = s;
    const auto* data = table->GetTypeData<TTableObjData>();
    build.PushButton = data && data->HasPushButton();
    if (!build.PushButton) build.CheckBox = data && data->GetDisplayKind() == TDisplayKind::CheckBox;
    // The last child whose name starts with "Label" gives the title: its text data when it has
    // some, otherwise its plain Text.
    for (auto child = table->Children.rbegin(); child != table->Children.rend(); ++child)
      if (StartsWith((*child)->Name, "Label")) {
        const TTextObjData* label = TextOf(*child);
        Title = label ? label->GetText() : (*child)->Text;
        break;
      }
  } else if (const std::size_t lf = s.find('\n'); lf != std::string::npos) {
    build.PushButton = true;
    Title = Trimmed(s.substr(0, lf));
    code = "\r\n" + s.substr(lf + 1);
    for (const char* formulaMark : {"=", "(", ",", "/*", "//"})
      if (Title.find(formulaMark) != std::string::npos) {
        Title.clear();
        code = s;
        break;
      }
  } else {
    Title = s;
    code = s;
  }
  build.TypedCode = code;

  const std::string normalized = NormalizeFormula(code);
  TFormulaTokens tokens = SplitFormula(normalized);
  TObj* home = table ? table->Parent : p->Parent;
  // Each name the rewrite reports gets a part of that name in home. This can create parts, so both
  // the part and the table are checked again afterwards.
  RewriteFormulaNames(tokens, [&](const std::string& name) { if (home) EnsureReferencedPart(home, name, build.FontSize); });
  if (!alive || (table && !tableAlive)) return;
  build.Shape = ReadFormulaShape(tokens);
  // A negative Assignment index means the formula assigns nothing. A target without an assignment
  // takes input. A button without an assignment takes input whenever its normalized code is not
  // blank, and an assignment on a non-button becomes a check box.
  const bool assigns = build.Shape.Assignment >= 0;
  build.InputMode = !build.Shape.Target.empty() && !assigns;
  if (!assigns && build.PushButton) build.InputMode = !Trimmed(normalized).empty();
  if (assigns && !build.PushButton) build.CheckBox = true;
  LoopMode = build.Shape.Loop;
  IfCount = build.Shape.IfCount;

  // A trial compile on a scratch copy, so that a formula that does not
  // compile leaves the text part as it was.
  if (!home) return;
  TObjRef trial = CopyInto(home, p);
  if (!trial) return;
  CompileStatements(trial.Get(), build.Shape.Code, false);
  // ErrorFlag is read straight after the trial compile as that compile's result.
  if (ProgF && ProgF->ErrorFlag) {
    if (table) build.PushButton = table->GetTypeData<TTableObjData>() && table->GetTypeData<TTableObjData>()->HasPushButton();
    // A failing button that neither assigns nor holds "(" is kept as a message button with empty
    // code and goes on being built. Any other failure attaches an error label to p, compiles the
    // failing code into the owner and ends the build.
    if (build.PushButton && !assigns && build.Shape.Code.find('(') == std::string::npos) {
      // Plain words under a title: a message button.
      build.Shape.Code.clear();
      if (trial) trial->DeleteFromPage(-3, nullptr);
      ResultPart = p;
    } else {
      // The label is built from the messages recorded for the trial, so it must be added before
      // the trial is deleted.
      if (trial) AddSyntaxErrorLabel(trial.Get(), p);
      if (trial) trial->DeleteFromPage(-3, nullptr);
      ResultPart = p;
      TObj* owner = table ? table : p;
      if (alive && (!table || tableAlive)) CompileStatements(owner, build.Shape.Code, false);
      return;
    }
  } else if (trial) {
    trial->DeleteFromPage(-3, nullptr);
  }
  if (!alive || (table && !tableAlive)) return;

  // A table ends with RebuildTable; a text part is turned into a button or a box, then given
  // statements and a name.
  if (table) {
    RebuildTable(table, build);
    return;
  }
  if (build.PushButton) {
    BuildButton(p, build);
  } else {
    BuildBox(p, build);
  }
  if (!alive) return;

  // The statements are written after the part has become a table, so they are compiled into the
  // converted part.
  WriteStatements(p, build);
  if (!alive) return;
  // The old name is kept so that the rename can be reported with both the old and the new name.
  const std::string oldName = p->Name;
  p->Rename(Title, false);
  if (CommToBLinkF) CommToBLinkF->NotifyPartRename(oldName, p, nullptr);
  if (ProgF) ProgF->ErrorFlag = false;
  if (build.PushButton && alive) {
    double unit = 0;
    int fontSize = build.FontSize;
    // The unit comes from a child named exactly "Label" (the button's face); the last such child
    // wins, and p itself is measured when none is found.
    for (TObj* child : p->Children)
      if (child->Name == "Label" && TextOf(child)) unit = UnitOfLine(child, fontSize);
    if (unit <= 0) unit = UnitOfLine(p, fontSize);
    // Fields are made from the tokens of the full typed text s, not from the normalized code.
    AddVariableFields(p, build.Shape.Target, SplitFormula(s), unit, build.FontSize);
  }
  if (ProgF) ProgF->ErrorFlag = false;
  // Only push buttons are run once here; RebuildTable instead runs tables that are not buttons.
  if (build.PushButton && alive && ProgF) ProgF->RunPartCode(p, true);
  if (!alive) return;
  ResultPart = p;
  p->SetAlpha(kCalculationAlpha);
  EnsureConnector(p, build.InputMode);
}

void TValueObjF::RebuildTable(TObj* table, TBuild& build) {
  TObjRef alive = table;
  SelectPart(table);
  auto* data = table->GetTypeData<TTableObjData>();
  if (!data) return;
  // Any line break in the code makes a push button, even when the table had none.
  build.PushButton = build.Shape.Code.find_first_of("\r\n") != std::string::npos || data->HasPushButton();
  if (!build.PushButton) build.CheckBox = data->GetDisplayKind() == TDisplayKind::CheckBox;
  // The statement rewrite and the run lie between the before and after change notices, so both are
  // reported as one change.
  if (CommToBLinkF) CommToBLinkF->BeforePartInfoChange(table, nullptr);
  WriteStatements(table, build);
  if (ProgF) ProgF->ErrorFlag = false;
  if (!build.PushButton && alive && ProgF) ProgF->RunPartCode(table, true);
  if (!alive) return;
  ResultPart = table;
  if (CommToBLinkF) CommToBLinkF->AfterPartInfoChange(table, nullptr);
  EnsureConnector(table, build.InputMode);
  // The type data is read again after the statements were written and run, instead of reusing the
  // earlier pointer.
  data = table->GetTypeData<TTableObjData>();
  if (build.PushButton && data && data->HasPushButton()) {
    // Mode 1 for a counting part, 2 otherwise; it is set only when it differs, and only when the
    // table still has a push button.
    const int mode = LoopMode ? 1 : 2;
    if (table->GetMouseMode() != mode) table->SetMouseMode(mode, nullptr);
  }
}

void TValueObjF::MakeOneCellTable(TObj* p, const TBuild& build) {
  TObjRef alive = p;
  // Reported once as a whole by the caller, against its copy from before.
  p->ConvertToType(kKindTable, p);
  if (!alive) return;
  p->QueueDataForSharing();
  p->Text.clear();
  auto* data = p->GetTypeData<TTableObjData>();
  if (!data) return;
  data->Settings.fontsize = static_cast<float>(build.FontSize);
  data->SetTableSize(1, 1, false);
  data->Settings.fontsize = static_cast<float>(build.FontSize);
  data->Settings.framelinewidth = 2;
  data->Settings.fontcolor = static_cast<std::uint32_t>(TextColor);
  data->Save(false);
  data->OnDataChanged(nullptr, 0);
  // Only a part that does not take input gets the wall attribute.
  if (!build.InputMode) data->SetAttribute("wallcolor1", -1, kInputWall, true);
}

void TValueObjF::BuildBox(TObj* p, TBuild& build) {
  TObjRef alive = p;
  // A scaled part has its scale baked in first, so the sizes set later are not scaled again.
  if (p->ScaleX != 1 || p->ScaleY != 1) p->BakeTransform(true, nullptr);
  TObjRef label;
  if (alive && !Title.empty()) {
    label = CopyInto(p, p);
    if (label) PlaceLabel(label.Get(), LoopMode);
  }
  if (!alive) return;
  build.FontSize = FontSizeOf(p);
  if (TTextObjData* text = TextOf(p)) {
    // An empty part first gets a space, then a single "M" at the build's font size, so the unit is
    // measured from a one-line text of known content.
    if (p->Text.empty()) text->SetText(" ", build.FontSize, nullptr);
    if (alive) text->SetText("M", build.FontSize, nullptr);
    if (alive) text->ApplyPendingText(nullptr);
  }
  if (!alive) return;
  const double unit = UnitOfLine(p, build.FontSize);
  MakeOneCellTable(p, build);
  if (!alive) return;
  const bool checkBox = build.CheckBox;
  // A check box is a square of 40 units and a value box is 160 by 40; with a unit of 0.625 a box
  // becomes 100 by 25.
  const int width = static_cast<int>((checkBox ? kFieldHeight : kFieldWidth) * unit);
  const int height = static_cast<int>(kFieldHeight * unit);
  p->SetSize(width, height, nullptr);
  if (!alive) return;
  if (checkBox)
    if (auto* data = p->GetTypeData<TTableObjData>()) data->SetAttribute("DispType", -1, "7", true);
  if (label && alive) {
    const double labelHalf = label->Width * label->GetLocalScaleX() * 0.5;
    // A box's label sits to its left and a check box's label to its right. Example: a 160-wide box
    // with a 60-wide label gives x = -80 - 30 = -110; a 40-wide check box at font 20 gives x = 30
    // + 20 + 5 = 55.
    label->SetX(checkBox ? labelHalf + p->Width / 2 + build.FontSize / 4 : -(p->Width / 2) - labelHalf);
  }
  // A box that computes its value from a formula without a target gets "InputEnableMode" 0.
  if (alive && !build.Shape.Code.empty() && !checkBox && build.Shape.Target.empty())
    if (auto* data = p->GetTypeData<TTableObjData>()) data->SetAttribute("InputEnableMode", -1, "0", false);
}

void TValueObjF::BuildButton(TObj* p, TBuild& build) {
  TObjRef alive = p;
  if (p->ScaleX != 1 || p->ScaleY != 1) p->BakeTransform(true, nullptr);
  if (!alive) return;
  int margin = kButtonMargin;
  build.FontSize = FontSizeOf(p);
  // The first copy keeps p's text and becomes the program label; a name starting with "Label" gets
  // a leading "_", so only the face is later found under "Label".
  TObjRef program = CopyInto(p, p);
  if (!program) return;
  program->Source.clear();
  if (StartsWith(program->Name, "Label")) program->Rename("_" + program->Name, false);
  TObjRef face;
  if (!Title.empty()) {
    face = CopyInto(p, program.Get());
    if (face) {
      face->Source.clear();
      if (!StartsWith(face->Name, "Label")) face->Rename("Label", false);
    }
    // The face is copied before this deletion, so it still holds the full text. The program drops
    // the title and the character after it, so "Add\nx=1" leaves "x=1".
    if (TTextObjData* text = program ? TextOf(program.Get()) : nullptr) text->DeleteTextRange(0, CharacterCount(Title) + 1);
  }
  if (program) PlaceLabel(program.Get(), LoopMode);
  if (face) {
    if (TTextObjData* text = TextOf(face.Get())) {
      const int keep = CharacterCount(Title);
      // The face keeps only the title's characters, so "Add\nx=1" leaves "Add".
      text->DeleteTextRange(keep, std::max(0, CharacterCount(text->GetText()) - keep));
    }
    if (face) PlaceLabel(face.Get(), LoopMode);
  }
  if (!alive) return;
  if (Title.empty())
    if (TTextObjData* text = TextOf(p)) text->SetText("M", build.FontSize, nullptr);
  if (!alive) return;
  double unit = 0;
  int unitFontSize = build.FontSize;
  if (Title.empty()) unit = UnitOfLine(p, unitFontSize);
  MakeOneCellTable(p, build);
  if (!alive) return;
  auto* data = p->GetTypeData<TTableObjData>();
  if (!data) return;
  // The margin is the first display item's image size when there is one, and 10 otherwise.
  if (!data->DispItems.empty()) margin = data->DispItems[0].imgsize;
  if (Title.empty()) {
    data->SetAttribute("DispType", -1, "7", true);
  } else {
    data->SetAttribute("DispType", -1, "8", true);
    if (alive) p->SetMouseMode(LoopMode ? 1 : 2, nullptr);
  }
  if (!alive) return;
  if (face) {
    // The button wraps the face with a margin on each side: a face of 80 by 30 with margin 10
    // gives 100 by 50.
    p->SetSize(face->Width + 2 * margin, face->Height + 2 * margin, nullptr);
  } else {
    // A button without a title is a square of 40 units plus margins, measured from the "M" set
    // above.
    const int side = static_cast<int>(kFieldHeight * unit + 2 * margin);
    p->SetSize(side, side, nullptr);
  }
  // The program label is placed just right of the button: half its own scaled width plus half the
  // button's width.
  if (program && alive) program->SetX(program->Width * program->GetLocalScaleX() * 0.5 + p->Width / 2);
}
