// The statements a calculation part runs: a value box shows or takes its
// variable, a check box assigns while checked, a push button runs its lines
// or sends its message, a counting part steps its variable.
#include "board/ValueObjF.h"

#include "core/PartName.h"
#include "model/Obj.h"
#include "script/Prog.h"

namespace {

std::string EscapeQuotes(const std::string& s) {
  std::string out;
  for (const char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

void TValueObjF::WriteLoopStatements(TObj* part, const TBuild& build) {
  const TFormulaTokens tokens = SplitFormula(build.Shape.Code);
  const int assignment = ReadFormulaShape(tokens).Assignment;
  std::string sections[3];
  int section = 0;
  int level = 0;
  for (std::size_t k = static_cast<std::size_t>(assignment) + 1; assignment >= 0 && k < tokens.Tokens.size(); ++k) {
    const TFormulaToken& token = tokens.Tokens[k];
    if (token.Text == "(" || token.Text == "[") ++level;
    if (token.Text == ")" || token.Text == "]") --level;
    if (section < 2 && level == 0 && (token.Text == "," || token.Text == ";" || token.Text == "if")) {
      ++section;
      continue;
    }
    sections[section] += token.Text;
  }
  const std::string& target = build.Shape.Target;
  const std::string& value = sections[0];
  const std::string& limit = sections[1];
  const std::string& action = sections[2];
  std::string statements;
  if (!Trimmed(action).empty()) statements = "if(start){\r\n  " + target + "," + action + ";\r\n}\r\n";
  statements += "if(@d){\r\n  " + target + "=" + value + ",start=1;\r\n  (" + target + "<(" + limit + "))?" + target +
                "#=" + target + "+1:\r\n  ((@mx>0)?@d=0:" + target + "#=" + value + ");\r\n}else{\r\n  start=0;\r\n}\r\n";
  part->Source = statements;
}

void TValueObjF::WriteStatements(TObj* part, const TBuild& build) {
  TObjRef alive = part;
  const TFormulaShape& shape = build.Shape;
  const std::string& code = shape.Code;
  if (LoopMode) {
    WriteLoopStatements(part, build);
  } else if (!build.PushButton && !build.CheckBox) {
    if (code.empty()) {
      // A box without a formula keeps what it runs.
    } else if (shape.Target.empty()) {
      part->Source = "@d=" + code + ",@d;\r\n";
    } else {
      // Started with the variable's value, then showing it and writing a
      // typed value back.
      CompileStatements(part, "@d=" + code + ";\r\n", true);
      if (!alive) return;
      part->Source = "@d=" + code + ";\r\n" + code + "=@d;\r\n";
    }
  } else if (build.CheckBox && !build.PushButton) {
    if (shape.ConstantInit) {
      // Checked from the start when the variable already holds the value.
      CompileStatements(part, "@d=(" + shape.Condition + ");\r\n", true);
      if (!alive) return;
      part->Source = "if(@d){ " + code + "; }\r\n" + "else{(#" + shape.Condition + ")?" + shape.Clearing + ";@d=0;}\r\n" +
                     "@d=&=(" + shape.Condition + ");\r\n";
    } else {
      part->Source = "if(@d){\r\n" + code + ";\r\n}\r\n";
    }
  } else {
    std::string statements;
    if (shape.Assignment >= 0 || code.find('(') != std::string::npos) {
      statements = "if(@d){\r\n" + code + ";\r\n}\r\n";
    } else if (const std::string message = Trimmed(EscapeQuotes(build.TypedCode)); !message.empty()) {
      statements = "if(@d){ @@set(\"Message\",\"" + message + "\"); }\r\n";
    }
    const std::string title = Trimmed(Title);
    if (!title.empty() && SanitizePartName(title, false) == title) {
      // A change of the parent's variable named like the title presses the
      // button.
      std::string trigger = "@@" + title + ",@d=1;\r\n";
      if (!LoopMode) trigger += "@@" + title + ",@d=0;\r\n";
      statements = trigger + statements;
    }
    part->Source = statements;
  }
  if (!alive) return;
  CompileStatements(part, part->Source, false);
  if (alive && ProgF && ProgF->ErrorFlag) {
    AddSyntaxErrorLabel(part, part);
    ResultPart = part;
  }
}
