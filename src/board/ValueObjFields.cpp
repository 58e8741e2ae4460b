// The parts a calculation brings along: fields for its variables, the parts
// its formula names, the label that shows why a formula did not compile and
// the connector that joins it to others.
#include "board/ValueObjF.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "board/TmExeDM.h"
#include "journal/CommToBLink.h"
#include "model/Connector.h"
#include "model/Obj.h"
#include "model/ObjPageState.h"
#include "parts/TextObjData.h"
#include "parts/table/TableObjData.h"
#include "script/RunSelection.h"

namespace {

// Font size for the fields that AddVariableFields makes beside a formula.
constexpr int kFieldFontSize = 18;
constexpr int kDragLabelFontSize = 20;
// The upper limit on columns and on rows of a dragged variable's field.
constexpr int kMaxFieldCells = 100;
constexpr int kOpaque = 255;
constexpr double kConnectorRadius = 10;
constexpr const char* kLoopIfMessage = "繰返し内ではif文は使えません。演算子?を使って下さい。";

// The variable's name as a label shows it: without the "@@" or "@" in front.
std::string BareName(const std::string& name) {
  // Example: "@@x" and "@x" both give "x", and "@@" gives an empty name.
  std::string bare = Trimmed(name);
  if (bare.rfind("@@", 0) == 0) return bare.substr(2);
  if (bare.rfind('@', 0) == 0) return bare.substr(1);
  return bare;
}

void ReportCreated(TObj* part) {
  // A null first argument reports the part as newly created.
  if (CommToBLinkF) CommToBLinkF->NotifyPartReplace(nullptr, part, -1, nullptr);
}

// A text part "Label" inside the field naming the variable, left of it.
void AddNameLabel(TObj* field, const std::string& name, int fontSize, std::int32_t colour, TObj* format) {
  TObjRef label = new TObj(field, "Label", kKindText, -1);
  TTextObjData* text = label->GetTypeData<TTextObjData>();
  if (!text) return;
  // A placeholder is imported with the format part first, and then it is replaced by the bare
  // name.
  text->ImportText("*", format);
  if (label) text->SetText(BareName(name), fontSize, nullptr);
  if (label) text->SetTextColor(colour, nullptr);
  if (label) label->SetAlpha(kOpaque);
  // The label's right edge meets the field's left edge: a 40-wide label on a 160-wide field gets x
  // = -20 - 80 = -100.
  if (label) label->SetX(-(label->Width / 2) - field->Width / 2);
  if (label) label->SetMouseDragMode(0, nullptr);
  if (label) label->PlaceOnAllPages();
  if (label) text->Save(nullptr);
}

// Works like MakeOneCellTable, but with a fixed font size of 18 and a table of any size.
void SetFieldTable(TObj* field, int columns, int rows, std::int32_t colour) {
  auto* data = field->GetTypeData<TTableObjData>();
  if (!data) return;
  data->Settings.fontsize = kFieldFontSize;
  data->SetTableSize(columns, rows, false);
  data->Settings.fontsize = kFieldFontSize;
  data->Settings.framelinewidth = 2;
  data->Settings.fontcolor = static_cast<std::uint32_t>(colour);
  data->Save(false);
  data->OnDataChanged(nullptr, 0);
}

}  // namespace

void TValueObjF::AddSyntaxErrorLabel(TObj* compiled, TObj* labelParent) {
  std::string text = " syntax error ";
  if (compiled->Root) {
    const std::vector<TCompileMessage>& messages = compiled->Root->CompileErrors;
    // Messages for the compiled part are taken newest first. Each adds a line holding its text
    // from the first "(" on, or an empty line when the text has no "(".
    for (auto message = messages.rbegin(); message != messages.rend(); ++message) {
      if (message->Part.Get() != compiled) continue;
      const std::size_t bracket = message->Line.find('(');
      text += "\r\n" + (bracket == std::string::npos ? std::string() : message->Line.substr(bracket));
    }
  }
  // A counting part whose formula holds if statements gets one more fixed line of text.
  if (LoopMode && IfCount != 0) text += std::string("\r\n") + kLoopIfMessage;
  TObjRef label = new TObj(labelParent, "Label", kKindText, -1);
  TTextObjData* data = label->GetTypeData<TTextObjData>();
  if (!data) return;
  data->SetText(text, kDragLabelFontSize, nullptr);
  if (!label) return;
  label->SetX(0);
  // Its edge meets the parent's edge on the negative Y side, centred in X.
  if (label) label->SetY(-(labelParent->Height / 2) - (label->Height / 2));
  if (label) label->SetMouseDragMode(0, nullptr);
}

void TValueObjF::EnsureReferencedPart(TObj* parent, const std::string& name, int fontSize) {
  TObj* found = nullptr;
  // Only the first child with exactly this name is used.
  for (TObj* child : parent->Children)
    if (child->Name == name) {
      found = child;
      break;
    }
  if (!found) {
    // A missing part is made as a text part on the parent's current page, showing the name, and is
    // reported as created. Inside a nested parent it is moved by the font size in Y.
    TObjRef made = new TObj(parent, name, kKindText, parent->CurPage);
    TTextObjData* text = made->GetTypeData<TTextObjData>();
    if (text) {
      text->SetText(name, fontSize, nullptr);
      if (made) text->SetTextColor(TextColor, nullptr);
      if (made) made->SetAlpha(kOpaque);
      if (made) made->SetText(Trimmed(name));
      if (made) text->Save(nullptr);
    }
    if (made && parent->Parent) made->SetY(fontSize);
    if (made) ReportCreated(made.Get());
    found = made.Get();
  } else if (!found->GetPageState(parent->CurPage)) {
    if (CommToBLinkF) CommToBLinkF->BeforeParentChildChange(found, nullptr);
    TakePlacement(StateOnParentPage(found, parent->CurPage), found);
    if (CommToBLinkF) CommToBLinkF->AfterParentChildChange(found, nullptr);
  }
  if (found) SelectPart(found);
}

void TValueObjF::AddVariableFields(TObj* part, const std::string& target, const TFormulaTokens& tokens, double unit,
                                   int fontSize) {
  if (tokens.Tokens.empty() || !part->Parent) return;
  std::vector<std::string> names;
  for (const TFormulaToken& token : tokens.Tokens) {
    // Bare names are kept unless "@@name" is the target; "@x" becomes "@" + part name + "@x"
    // unless it is the target itself; "@@x" and a lone "@" are skipped. Example: part "Calc",
    // target "@@y", tokens y, a, @b, a give "a" and "@Calc@b", in first-seen order.
    if (token.Class != kClassName && token.Class != kClassArrayName) continue;
    const std::string& t = token.Text;
    std::string name;
    if (t == "@") continue;
    if (t.find('@') == std::string::npos) {
      if ("@@" + t != target) name = t;
    } else if (t[0] == '@' && t.size() > 1 && t[1] != '@') {
      if (t != target) name = "@" + part->Name + t;
    }
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  TObjRef alive = part;
  TObj* parent = part->Parent;
  TObj* format = TmExeDM ? TmExeDM->GetTextTemplatePart(parent) : nullptr;
  // Fields are stacked from just beyond the part's edge, 5 apart. On the root they are held at the
  // board's edge, so they can overlap there.
  int y0 = static_cast<int>(part->Y - part->Height / 2.0 - 5);
  for (const std::string& name : names) {
    if (!alive) return;
    TObjRef field = new TObj(parent, name, kKindTable, -1);
    SetFieldTable(field.Get(), 1, 1, TextColor);
    if (!field) continue;
    field->SetSize(static_cast<int>(kFieldWidth * unit), static_cast<int>(kFieldHeight * unit), nullptr);
    if (!field) continue;
    field->SetX(part->X);
    double y = y0 - field->Height / 2;
    if (parent == part->Root && y < -part->Root->Height / 2.0) y = -part->Root->Height / 2.0;
    if (field) field->SetY(y);
    if (field) field->SetAlpha(kCalculationAlpha);
    if (field) EnsureConnector(field.Get(), true);
    if (!field) continue;
    y0 -= field->Height + 5;
    AddNameLabel(field.Get(), name, fontSize, TextColor, format);
    if (!field) continue;
    // A bare name is referred to as the parent's variable "@@name".
    const std::string ref = name.find('@') == std::string::npos ? "@@" + name : name;
    // The first compile runs once, so the field starts with the variable's value; the second adds
    // the write-back, e.g. "@d=@@a;\r\n@@a=@d;\r\n".
    CompileStatements(field.Get(), "@d=" + ref + ";\r\n", true);
    if (field) CompileStatements(field.Get(), "@d=" + ref + ";\r\n" + ref + "=@d;\r\n", true);
    if (field && field->Parent && field->Parent->Parent) field->PlaceOnAllPages();
    if (field) ReportCreated(field.Get());
  }
}

TObj* TValueObjF::CreateFieldTable(const std::string& name, int columns, int rows) {
  // No field is made without a home part or when it has no pages.
  if (!HomePart || HomePart->PageCount() == 0) return nullptr;
  TObjRef field = new TObj(HomePart, name, kKindTable, -1);
  SetFieldTable(field.Get(), columns, rows, TextColor);
  if (!field) return nullptr;
  double x = 0, y = 0;
  if (DropTarget && DropTarget != HomePart) {
    // The drop point from the target's frame into the home part's.
    double px = DropX, py = -DropY;
    // Each step up the chain applies that part's scale, its rotation and then its offset. Y is
    // negated on the way in and on the way out, because parts store Y in the other direction.
    for (const TObj* p = DropTarget; p && p != HomePart; p = p->Parent) {
      const double c = std::cos(p->Angle), s = std::sin(p->Angle);
      const double sx = px * p->ScaleX, sy = py * p->ScaleY;
      px = p->X + sx * c - sy * s;
      py = p->Y + sx * s + sy * c;
    }
    x = px;
    y = -py;
  } else if (DropTarget == HomePart) {
    // The drop point is clamped so that the BoxWidth by BoxHeight field stays inside the home
    // part: with a home 400 wide and a box 160 wide the limit is 120, so DropX 200 gives 120. A
    // box larger than the home is centred.
    const double halfW = BoxWidth / 2.0 * std::abs(field->ScaleX), halfH = BoxHeight / 2.0 * std::abs(field->ScaleY);
    const double limitX = HomePart->Width / 2.0 - halfW, limitY = HomePart->Height / 2.0 - halfH;
    x = limitX > 0 ? std::clamp(DropX, -limitX, limitX) : 0;
    y = limitY > 0 ? std::clamp(DropY, -limitY, limitY) : 0;
  }
  field->SetX(x);
  if (field) field->SetY(-y);
  return field.Get();
}

void TValueObjF::EnsureConnector(TObj* part, bool input) {
  // Nothing happens unless TmExeDM exists and adds connectors to tables.
  if (!TmExeDM || !TmExeDM->AddConnectorInTable) return;
  if (part->Connectors.empty()) {
    auto connector = std::make_unique<TConnector>();
    connector->X = 0;
    connector->Y = 0;
    connector->Radius = kConnectorRadius;
    connector->Owner = part;
    // The part holds the new connector through unique_ptr, and it sits at the part's centre.
    part->Connectors.push_back(std::move(connector));
  }
  part->Connectors.front()->Kind = input ? kConnectorFixedInput : kConnectorFixedOutput;
}

void TValueObjF::MakeVariableField(const std::string& name) {
  TextColor = 0;
  ResultPart = nullptr;
  if (!HomePart || !SourcePart) return;
  std::string ref = name.rfind('@', 0) == 0 ? name.substr(1) : name;
  // One leading "@" is removed. From the home part itself the reference is "@@x", otherwise it
  // names the source: "@n" dragged from part "P" gives "@P@n".
  ref = HomePart == SourcePart ? "@@" + ref : "@" + SourcePart->Name + "@" + ref;

  int columns = 1, rows = 1;
  const int dims = std::min<int>(DimCount, static_cast<int>(Dims.size()));
  if (dims == 1) {
    rows = Dims[0];
  } else if (dims > 1) {
    columns = Dims[0];
    long long product = 1;
    // The product of the later dimensions is capped at 100 at every step, and negative sizes count
    // as 0. Example: Dims {3,4,5} give 3 columns and 20 rows, and a box of 480 by 800.
    for (int k = 1; k < dims; ++k) product = std::min<long long>(product * std::max(Dims[static_cast<std::size_t>(k)], 0), kMaxFieldCells);
    rows = static_cast<int>(product);
  }
  columns = std::clamp(columns, 1, kMaxFieldCells);
  rows = std::clamp(rows, 1, kMaxFieldCells);
  BoxWidth = kFieldWidth * columns;
  BoxHeight = kFieldHeight * rows;

  TObjRef field = CreateFieldTable(name, columns, rows);
  if (!field) return;
  field->SetSize(BoxWidth, BoxHeight, nullptr);
  if (field && !Trimmed(name).empty()) AddNameLabel(field.Get(), name, kDragLabelFontSize, TextColor, nullptr);
  if (field) CompileStatements(field.Get(), "@d = " + ref + ";\r\n", true);
  if (field) CompileStatements(field.Get(), "@d = " + ref + ";\r\n" + ref + " = @d;\r\n", true);
  if (!field) return;
  field->SetAlpha(kCalculationAlpha);
  EnsureConnector(field.Get(), true);
  ReportCreated(field.Get());
  ResultPart = field.Get();
}
