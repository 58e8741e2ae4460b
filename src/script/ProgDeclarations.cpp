// Declarations and name resolution: the sequence check, the names of if
// conditions, and the pass that binds every name of a part's text to an
// entry of its variable list.
#include <algorithm>
#include <memory>
#include <string>

#include "core/TextRules.h"
#include "model/Obj.h"
#include "script/Code.h"
#include "model/ValData.h"
#include "script/Prog.h"
#include "script/RunControl.h"
#include "script/RunLoopHost.h"

namespace {

// The three pieces of a name as SplitReference divides it; a plain name keeps the default own
// relation and an empty part name.
struct TReference {
  int Relation = kRelationOwn;
  std::string PartName;
  std::string Name;
};

// Only the space character is stripped, from both ends; a run of nothing but spaces yields an
// empty string. For example "  x " gives "x".
std::string Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// Forms, traced: "@" is self with an empty name; "@@x" is parent with name "x"; "@s@x" is sibling
// with part name "s"; "@x" is self with name "x"; "c@x" is child with part name "c"; "x" is own.
// Names are trimmed, part names are not.
TReference SplitReference(const TObj* part, std::string_view name) {
  TReference r;
  if (!name.empty() && name[0] == '@') {
    if (name.size() == 1) {
      r.Relation = kRelationSelf;
    } else if (name[1] == '@') {
      // A part with no parent reads "@@x" as its own "x".
      r.Relation = part && part->Parent ? kRelationParent : kRelationOwn;
      r.Name = Trimmed(name.substr(2));
    } else if (const auto second = name.find('@', 1); second != std::string_view::npos) {
      r.Relation = kRelationSibling;
      r.PartName = std::string(name.substr(1, second - 1));
      r.Name = Trimmed(name.substr(second + 1));
    } else {
      r.Relation = kRelationSelf;
      r.Name = Trimmed(name.substr(1));
    }
  } else if (const auto at = name.find('@'); at != std::string_view::npos) {
    r.Relation = kRelationChild;
    r.PartName = std::string(name.substr(0, at));
    r.Name = Trimmed(name.substr(at + 1));
  } else {
    r.Name = Trimmed(name);
  }
  return r;
}

// Token classes that stand for a value; CheckTokenSequence rejects two of them side by side.
bool IsOperand(TTokenClass c) {
  return c == kClassName || c == kClassArrayName || c == kClassCallName || c == kClassBuiltin ||
         c == kClassPartFunction || c == kClassInteger || c == kClassReal || c == kClassString;
}

// An entry that owns its value, names no attribute and refers to no other part.
bool IsOwnUserVariable(const TVariableEntry& e) {
  return KeyRelation(e.Key) == kRelationOwn && KeyAttributeId(e.Key) == 0 && e.Value;
}

// The own user variable of that name, without regard to case.
TValData* OwnVariable(const TObj* part, std::string_view name) {
  for (const TVariableEntry& e : part->Variables)
    if (IsOwnUserVariable(e) && EqualNoCase(e.Name, name)) return e.Value.get();
  return nullptr;
}

// The relation and part name must match exactly, the name without regard to case; the answer is
// the entry's index, or -1.
int FindEntry(const TObj* part, const TReference& r) {
  for (std::size_t i = 0; i < part->Variables.size(); ++i) {
    const TVariableEntry& e = part->Variables[i];
    if (KeyRelation(e.Key) == r.Relation && e.Text == r.PartName && EqualNoCase(e.Name, r.Name)) return static_cast<int>(i);
  }
  return -1;
}

// A text variable with one open dimension made in another part for a
// reference to it; the keep mark lets it survive that part's compiles while
// statements read it.
TValData* AddImplicitVariable(TObj* owner, const std::string& name) {
  // The variable starts as text with one open dimension; the entry carries the named and keep
  // marks so that the next DeclareVariables pass of the owner can hold it while it has dependants.
  auto value = std::make_unique<TValData>(owner);
  value->ChangeType(kValueText);
  value->SetDimensionCount(-1);
  value->OpenLast = true;
  TVariableEntry entry;
  entry.Name = name;
  entry.Key = (kRelationOwn << kKeyRelationShift) | kKeyNamed | kKeyKeep;
  entry.Value = std::move(value);
  owner->Variables.push_back(std::move(entry));
  return owner->Variables.back().Value.get();
}

// The first child whose name matches exactly, case included.
TObj* ChildNamed(const TObj* parent, const std::string& name) {
  for (TObj* child : parent->Children)
    if (child->Name == name) return child;
  return nullptr;
}

// In the referenced part: its user variable, else the part for an attribute,
// else a new variable made there.
TBinding TargetIn(TObj* holder, const std::string& name, int& attributeId) {
  // A user variable wins over an attribute of the same name and clears the attribute id, so the
  // caller binds a variable.
  if (TValData* value = OwnVariable(holder, name)) {
    attributeId = 0;
    return {value, nullptr};
  }
  // With neither a user variable nor an attribute id, a variable is made in the holder, so such a
  // reference never fails once the part is found.
  if (attributeId) return {nullptr, holder};
  return {AddImplicitVariable(holder, name), nullptr};
}

}  // namespace

// The attribute id is both input and output: it arrives as the system variable id of the name and
// is zeroed when a user variable is bound. Where is left holding the not-found text that callers
// append to their error; an empty binding means failure.
TBinding TProgF::FindReferencedTarget(int relation, TObj* part, const std::string& partName,
                                      const std::string& variableName, int& attributeId) {
  Where.clear();
  switch (relation) {
    case kRelationOwn:
      if (TValData* value = OwnVariable(part, variableName)) {
        attributeId = 0;
        return {value, nullptr};
      }
      // The own relation never makes a variable; with no attribute id it fails.
      return attributeId ? TBinding{nullptr, part} : TBinding{};
    case kRelationChild: {
      Where = "子部品 " + partName + " が見つかりません。";
      TObj* child = ChildNamed(part, partName);
      if (!child) {
        // A missing child is reported to the run board's typing under that name before the empty
        // binding is returned.
        RunBoardTyping().AddNamedTextPart(part, partName);
        return {};
      }
      Where.clear();
      return TargetIn(child, variableName, attributeId);
    }
    case kRelationParent: {
      TObj* parent = part->Parent;
      if (!parent) {
        Where = "親部品が見つかりません。";
        return {};
      }
      if (TValData* value = OwnVariable(parent, variableName)) {
        attributeId = 0;
        return {value, nullptr};
      }
      // The placement attributes are the range from kSysX to kSysScaleX plus kSysScaleY.
      const bool placement = (attributeId >= kSysX && attributeId <= kSysScaleX) || attributeId == kSysScaleY;
      // When the parent is the running board's root, such a name gets a variable made in the
      // parent rather than the root's attribute.
      if (placement && parent == RunControl().GetRunRoot()) {
        attributeId = 0;
        return {AddImplicitVariable(parent, variableName), nullptr};
      }
      return TargetIn(parent, variableName, attributeId);
    }
    case kRelationSibling: {
      Where = "兄弟部品 " + partName + " が見つかりません。";
      TObj* sibling = part->Parent ? ChildNamed(part->Parent, partName) : nullptr;
      if (!sibling) {
        // A part with no parent gets no such report, only the message.
        if (part->Parent) RunBoardTyping().AddNamedTextPart(part->Parent, partName);
        return {};
      }
      Where.clear();
      return TargetIn(sibling, variableName, attributeId);
    }
    default:
      return {};
  }
}

// The answer is twice the entry index, the even form RegisterTriggers halves back to an entry; -1
// means no entry.
int TProgF::FindVariable(const TObj* part, std::string_view reference) const {
  const int index = FindEntry(part, SplitReference(part, reference));
  return index < 0 ? -1 : index * 2;
}

// Each token is checked against the one before it, so a first token is never flagged. With report
// false the first problem sets ErrorFlag and ends the check without a message; with report true
// every problem is reported and the check goes on.
void TProgF::CheckTokenSequence(TObj* part, const TTokenList& tokens, bool report) {
  for (std::size_t k = 1; k < tokens.size(); ++k) {
    const TTokenClass p = tokens[k - 1].Class();
    const TTokenClass c = tokens[k].Class();
    const char* message = nullptr;
    if (c == kClassOpenBracket && p != kClassCloseBracket && p != kClassName && p != kClassArrayName) {
      // "[" may follow only "]", a name or an array name.
      message = "\"[\"は、\"]\"か変数の後にしか書けません。";
    } else if (IsOperand(c) && IsOperand(p)) {
      message = "変数、定数や関数が演算子なしで連続しています。";
    }
    if (!message) continue;
    if (!report) {
      ErrorFlag = true;
      return;
    }
    AddCompileError(part, static_cast<int>(k), message);
  }
}

// For each "if" followed by "(", the condition's text from that parenthesis to its matching close,
// both included, tokens joined with no spaces and strings quoted again with escaping; an unclosed
// condition runs to the last token. DeclareVariables keeps entries so named.
void TProgF::CollectIfConditionNames(TObj*, const TTokenList& tokens, std::vector<std::string>& names) {
  for (std::size_t k = 0; k + 1 < tokens.size(); ++k) {
    if (tokens[k].Class() != kClassIf || tokens[k + 1].Class() != kClassOpenParen) continue;
    std::string text;
    int depth = 0;
    for (std::size_t j = k + 1; j < tokens.size(); ++j) {
      const TToken& token = tokens[j];
      text += token.Class() == kClassString ? "\"" + EscapeText(token.Text) + "\"" : token.Text;
      if (token.Class() == kClassOpenParen) ++depth;
      if (token.Class() == kClassCloseParen && --depth == 0) break;
    }
    names.push_back(std::move(text));
  }
}

// Counts bracket groups at depth zero from firstBracket on; brackets nested inside a group do not
// count. Traced: a[3] gives 1, a[3][] gives -2, a[][3] reports an error and gives -1, and a fifth
// group gives -1 at once.
int TProgF::CountArrayDimensions(TObj* part, const TTokenList& tokens, int firstBracket) {
  int dimensions = 0;
  int empty = 0;  // the first empty dimension, 0 none
  int depth = 0;
  for (std::size_t k = static_cast<std::size_t>(firstBracket); k < tokens.size(); ++k) {
    const TTokenClass c = tokens[k].Class();
    if (depth == 0) {
      if (c != kClassOpenBracket) break;
      if (++dimensions == 5) {
        AddCompileError(part, firstBracket, "配列宣言は、４次元までしか使用出来ません。");
        return -1;
      }
      // Only the first "[]" is recorded, so an earlier empty group is caught even if the last is
      // empty too.
      if (k + 1 < tokens.size() && tokens[k + 1].Class() == kClassCloseBracket && empty == 0) empty = dimensions;
    }
    if (c == kClassOpenBracket) ++depth;
    if (c == kClassCloseBracket) --depth;
  }
  if (empty == 0) return dimensions;
  // A negative answer marks an open last dimension.
  if (empty == dimensions) return -dimensions;
  AddCompileError(part, firstBracket, "要素なし宣言の[]は、最後の次元にしか使用出来ません。");
  return -1;
}

namespace {

// Any keyword other than int or double maps to text.
std::uint8_t TypeOfKeyword(TTokenClass c) {
  return c == kClassInt ? kValueInteger : c == kClassDouble ? kValueReal : kValueText;
}

}  // namespace

// Rebuilds the part's variable list from its tokens: a pass for names and declarations, a pass for
// function names and their parameters, then removal of entries the text no longer names. Array
// names get the array token entry on the way, and built-ins that a user variable hides become call
// names.
void TProgF::DeclareVariables(TObj* part, TTokenList& tokens, const std::vector<std::string>& ifConditionNames,
                              std::vector<TValData*>* released) {
  auto& list = part->Variables;
  // Entries bound to nothing at all are dropped before the passes.
  std::erase_if(list, [](const TVariableEntry& e) { return !e.Value && !e.ForeignValue && !e.Referenced; });
  for (TVariableEntry& e : list) {
    e.Key &= 0x01FFFFFF;
    if (IsOwnUserVariable(e)) {
      // Own variables lose their equations and flags, which the compile that follows builds again.
      e.Value->Equations.clear();
      e.Value->Flags = 0;
    }
  }
  const TTokenEntry& arrayName = TVocabulary::Get().Entry(kClassArrayName);
  bool newOwnVariable = false;
  // Attributes of the part that new variables of the same name now hide.
  std::vector<int> shadowedAttributes;
  // declaredType and declaring decide whether the current name is declared; declarationStatement
  // lets a comma resume declaring; count is the tokens since the statement began; brackets is the
  // nesting depth.
  int declaredType = -1;
  bool declaring = false;
  bool declarationStatement = false;
  int count = 0;
  int brackets = 0;

  auto enter = [&](TVariableEntry entry) { list.push_back(std::move(entry)); };

  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const TTokenClass c = tokens[k].Class();
    const bool typeKeyword = c == kClassInt || c == kClassDouble || c == kClassStringType;
    // A misplaced type keyword is reported but still starts a declaration.
    if (typeKeyword && count != 0) AddCompileError(part, static_cast<int>(k), "変数定義は行の先頭にしか書けません。");
    // Taken before this token changes the state. In "int a, b[2] = c" both a and b are declared,
    // while the "[" and "=" end declaring, so 2 and c are only uses.
    const int applies = declaring ? declaredType : -1;
    if (typeKeyword) {
      declaredType = TypeOfKeyword(c);
      declaring = declarationStatement = true;
    } else if (c == kClassComma) {
      declaring = declarationStatement;
    } else if (c == kClassSemicolon || c == kClassOpenBrace || c == kClassCloseBrace) {
      declaredType = -1;
      declaring = declarationStatement = false;
      count = 0;
      continue;
    } else if (c == kClassOpenBracket || c == kClassCloseBracket) {
      declaring = false;
      brackets += c == kClassOpenBracket ? 1 : -1;
    } else if (c == kClassAssign || c == kClassCompound) {
      declaring = false;
    }
    ++count;
    if (c != kClassName && c != kClassCallName && c != kClassArrayName) continue;

    int dimensions = 0;  // a declared name without brackets is a scalar
    // A name before "[" becomes an array name whether or not it is declared; only a declaration
    // with a valid shape takes the dimension count.
    if (k + 1 < tokens.size() && tokens[k + 1].Class() == kClassOpenBracket) {
      const int shape = CountArrayDimensions(part, tokens, static_cast<int>(k + 1));
      tokens[k].Entry = &arrayName;
      if (applies >= 0 && shape != -1) dimensions = shape;
    }
    const bool declared = applies >= 0;
    const TReference r = SplitReference(part, tokens[k].Text);
    const char* message = nullptr;
    // A lone "@" is allowed with an empty name; it stands for the part itself.
    if (r.Name.empty() && tokens[k].Text != "@") {
      message = "変数名がありません。";
    } else if (r.Name.find('@') != std::string::npos) {
      message = "変数名部分に@が含まれています。";
    } else if (r.Name.find('.') != std::string::npos) {
      message = "変数名部分に.が含まれています。";
    } else if (declared && r.Relation == kRelationSelf) {
      message = "ｼｽﾃﾑ変数に対して変数定義は出来ません。";
    } else if (declared && r.Relation != kRelationOwn) {
      message = "自分自身以外の変数に対して変数定義は出来ません。";
    }
    if (message) {
      AddCompileError(part, static_cast<int>(k), message);
      continue;
    }
    // Undeclared uses carry the undeclared type mark in the key.
    const std::uint32_t typeMark = declared ? static_cast<std::uint32_t>(applies) : std::uint32_t{kValueUndeclared};
    if (const int found = FindEntry(part, r); found >= 0) {
      TVariableEntry& e = list[static_cast<std::size_t>(found)];
      if (e.Key & kKeyNamed) {
        // A second declaration, or one after a use, is an error only outside brackets; a name
        // already handled is otherwise skipped.
        if (declared && brackets == 0) AddCompileError(part, static_cast<int>(k), "変数が２回以上か使用後に定義されています。");
        continue;
      }
      e.Key |= kKeyNamed;
      // Entries that refer elsewhere are only marked named; their targets are not changed here.
      if (!IsOwnUserVariable(e)) continue;
      TValData& value = *e.Value;
      if (declared) {
        value.ChangeType(static_cast<std::uint8_t>(applies));
        value.SetDimensionCount(dimensions);
        value.OpenLast = dimensions < 0;
        value.Flags |= kVarDeclared;
      } else {
        // An undeclared use keeps a one-dimension shape and otherwise resets to one open
        // dimension.
        value.OpenLast = true;
        if (value.DimCount != 1) value.SetDimensionCount(-1);
      }
      e.Key = (e.Key & ~kKeyTypeMask) | typeMark;
      continue;
    }
    TVariableEntry entry;
    entry.Name = r.Name;
    entry.Text = r.PartName;
    if (r.Relation == kRelationOwn) {
      auto value = std::make_unique<TValData>(part);
      if (declared) {
        value->ChangeType(static_cast<std::uint8_t>(applies));
        value->Flags |= kVarDeclared;
        value->SetDimensionCount(dimensions);
        value->OpenLast = dimensions < 0;
      } else {
        // A new undeclared own variable starts as a real with one open dimension.
        value->ChangeType(kValueReal);
        value->SetDimensionCount(-1);
        value->OpenLast = true;
      }
      entry.Value = std::move(value);
      entry.Key = (kRelationOwn << kKeyRelationShift) | kKeyNamed | typeMark;
      newOwnVariable = true;
      // A new variable named like a system attribute hides that attribute; the id is kept for
      // RemoveAttributeReaders after the list is final.
      if (const int id = SystemVariableId(r.Name, false)) shadowedAttributes.push_back(id);
    } else if (r.Relation == kRelationSelf) {
      const int id = SystemVariableId(r.Name, false);
      // Self references must name a system variable.
      if (!id) {
        AddCompileError(part, static_cast<int>(k), "変数が見つかりません。");
        continue;
      }
      entry.Referenced = part;
      entry.Key = (kRelationSelf << kKeyRelationShift) | kKeyNamed | (static_cast<std::uint32_t>(id) << kKeyIdShift) |
                  kValueUndeclared;
    } else {
      int id = SystemVariableId(r.Name, false);
      const TBinding bound = FindReferencedTarget(r.Relation, part, r.PartName, r.Name, id);
      if (!bound) {
        AddCompileError(part, static_cast<int>(k), "変数が見つかりません。" + Where);
        continue;
      }
      std::uint32_t mark = kValueUndeclared;
      if (bound.Variable) {
        entry.ForeignValue = bound.Variable;
        entry.Referenced = bound.Variable->Owner;
        mark = bound.Variable->Type;
      } else {
        entry.Referenced = bound.Part;
      }
      // The id is zero here when FindReferencedTarget bound a user variable.
      entry.Key = (static_cast<std::uint32_t>(r.Relation) << kKeyRelationShift) | kKeyNamed |
                  (static_cast<std::uint32_t>(id) << kKeyIdShift) | mark;
    }
    enter(std::move(entry));
  }

  // Function names: user functions hide built-ins, parameters must exist.
  const TTokenEntry& callName = TVocabulary::Get().Entry(kClassCallName);
  // A second pass over function names, after every variable name has an entry. Relations from
  // kRelationChild up are looked up in the other part with the function flag of SystemVariableId
  // set.
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const TTokenClass c = tokens[k].Class();
    if ((c != kClassCallName && c != kClassBuiltin && c != kClassPartFunction) || tokens[k].Text == "@") continue;
    const TReference r = SplitReference(part, tokens[k].Text);
    Where.clear();
    int found = FindEntry(part, r);
    if (found >= 0) {
      list[static_cast<std::size_t>(found)].Key |= kKeyNamed;
    } else if (r.Relation >= kRelationChild) {
      int id = SystemVariableId(r.Name, true);
      const TBinding bound = FindReferencedTarget(r.Relation, part, r.PartName, r.Name, id);
      if (!bound) {
        AddCompileError(part, static_cast<int>(k), "関数が見つかりません。" + Where);
        continue;
      }
      TVariableEntry entry;
      entry.Name = r.Name;
      entry.Text = r.PartName;
      entry.ForeignValue = bound.Variable;
      entry.Referenced = bound.Variable ? bound.Variable->Owner : bound.Part;
      entry.Key = (static_cast<std::uint32_t>(r.Relation) << kKeyRelationShift) | kKeyNamed |
                  (static_cast<std::uint32_t>(id) << kKeyIdShift) | kValueUndeclared;
      list.push_back(std::move(entry));
      found = static_cast<int>(list.size()) - 1;
    }
    const TVariableEntry* e = found >= 0 ? &list[static_cast<std::size_t>(found)] : nullptr;
    const bool userVariable = e && KeyAttributeId(e->Key) == 0 && e->Variable();
    // Built-in and part-function tokens become calls to a user function only when their name
    // resolves to a user variable; otherwise they stay built-ins.
    if (c != kClassCallName) {
      if (!userVariable) continue;
      tokens[k].Entry = &callName;
    }
    if (!e) {
      AddCompileError(part, static_cast<int>(k), "関数が見つかりません。");
      continue;
    }
    const int id = KeyAttributeId(e->Key);
    // Only system ids from kSysFunctionGetImage up can be called, and even then not page animation
    // or error.
    if (id != 0 && (id < kSysFunctionGetImage || id == kSysPageAnimation || id == kSysError)) {
      AddCompileError(part, static_cast<int>(k), "ｼｽﾃﾑ変数は、関数としての使用は出来ません。");
      continue;
    }
    if (!userVariable) continue;
    // Arguments are counted in the first parenthesis or bracket group: top-level commas plus one
    // when the group holds anything. "f(a, g(b, c))" gives 2; "f()" gives 0.
    int arguments = 0;
    bool any = false;
    int depth = 0;
    for (std::size_t j = k + 1; j < tokens.size(); ++j) {
      const TTokenClass a = tokens[j].Class();
      if (a == kClassOpenParen || a == kClassOpenBracket) {
        if (depth++ == 0) continue;
      } else if (a == kClassCloseParen || a == kClassCloseBracket) {
        if (--depth == 0) break;
      }
      if (depth == 1 && a == kClassComma) ++arguments;
      any = true;
    }
    arguments += any ? 1 : 0;
    // Parameters are the variables name_1, name_2 and so on. An own function's missing parameter
    // is an error; in another part, TargetIn makes a missing one there.
    for (int n = 1; n <= arguments; ++n) {
      TReference parameter = r;
      parameter.Name = r.Name + "_" + std::to_string(n);
      if (const int at = FindEntry(part, parameter); at >= 0) {
        list[static_cast<std::size_t>(at)].Key |= kKeyNamed;
        continue;
      }
      TBinding bound;
      int none = 0;
      if (r.Relation >= kRelationChild) bound = FindReferencedTarget(r.Relation, part, r.PartName, parameter.Name, none);
      if (!bound.Variable) {
        AddCompileError(part, static_cast<int>(k), "引数 " + parameter.Name + " が見つかりません。" + Where);
        continue;
      }
      TVariableEntry entry;
      entry.Name = parameter.Name;
      entry.Text = r.PartName;
      entry.ForeignValue = bound.Variable;
      entry.Referenced = bound.Variable->Owner;
      entry.Key = (static_cast<std::uint32_t>(r.Relation) << kKeyRelationShift) | kKeyNamed | bound.Variable->Type;
      list.push_back(std::move(entry));
    }
  }

  // Entries the text no longer names go, but for if-variables and variables
  // made for other parts' references that statements still read. Parts that
  // read a variable that goes lose that binding and compile again.
  std::vector<TObjRef> readers;
  // Walks the whole tree from the root and unbinds every entry that points at the value about to
  // go. Each part other than this one is noted once as a reader to compile again; a reader held by
  // TObjRef that is gone by then is skipped.
  auto detach = [&](const TValData* gone) {
    std::vector<TObj*> stack{part->Root};
    while (!stack.empty()) {
      TObj* node = stack.back();
      stack.pop_back();
      for (TVariableEntry& other : node->Variables) {
        if (other.ForeignValue != gone) continue;
        other.ForeignValue = nullptr;
        other.Referenced = TObjRef();
        if (node != part && std::find(readers.begin(), readers.end(), node) == readers.end()) readers.emplace_back(node);
      }
      stack.insert(stack.end(), node->Children.begin(), node->Children.end());
    }
  };
  // Walks backwards so erasing an entry never shifts one not yet visited.
  for (std::size_t i = list.size(); i-- > 0;) {
    TVariableEntry& e = list[i];
    // The keep mark is taken off each pass and put back only for an unnamed variable that still
    // has dependants, so an implicit variable goes once nothing reads it.
    const bool keep = (e.Key & kKeyKeep) != 0;
    e.Key &= ~kKeyKeep;
    if (e.Key & kKeyNamed) continue;
    if (IsOwnUserVariable(e)) {
      if (keep && !e.Value->Dependants.empty()) {
        e.Key |= kKeyKeep;
        continue;
      }
      // Variables named by an if condition's text stay without being named.
      if (std::find(ifConditionNames.begin(), ifConditionNames.end(), e.Name) != ifConditionNames.end()) continue;
      detach(e.Value.get());
    } else if (released && KeyAttributeId(e.Key) == 0 && e.Referenced && e.ForeignValue) {
      // Foreign user variables this part stops reading are reported, so that CompilePart can drop
      // implicit variables nobody reads any more.
      released->push_back(e.ForeignValue);
    }
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // Compiling a reader clears ErrorFlag, so this part's own error state is saved and put back.
  const bool errors = ErrorFlag;
  // A reader whose compile is already under way is only queued to run again by CompilePart.
  for (const TObjRef& reader : readers)
    if (TObj* node = reader.Get()) CompilePart(node, false);
  ErrorFlag = errors;
  for (const int id : shadowedAttributes) RemoveAttributeReaders(part, id);
  if (newOwnVariable) RecompileReferrers(part);
}
