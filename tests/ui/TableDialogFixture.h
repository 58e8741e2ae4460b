#pragma once

// A process for the table dialogs: file service, compiler and stack machine
// (the limit tables' statements run), run engine, and a change hub that
// records the codes of the changes and the part replacements it hears.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "parts/table/TableObjData.h"
#include "script/PartFunctionHost.h"
#include "ui/ScriptModulesTest.h"

class TTableDialogHub : public TCommToBLinkF {
 public:
  TTableDialogHub() { SetChangeHub(this); }
  void NotifyChange(TObj* part, TChangeCode code, TObj* source, const TOldValue& old, int page) override {
    Codes.push_back(CodeNumber(code));
    TCommToBLinkF::NotifyChange(part, code, source, old, page);
  }
  void NotifyTextChange(TObj* part, TChangeCode code, const std::string& text, TObj* source, int page,
                        const std::string& old) override {
    Codes.push_back(CodeNumber(code));
    TCommToBLinkF::NotifyTextChange(part, code, text, source, page, old);
  }
  void NotifyPartReplace(TObj* oldPart, TObj* newPart, int page, TObj* source) override {
    Replacements.push_back({oldPart, newPart});
    TCommToBLinkF::NotifyPartReplace(oldPart, newPart, page, source);
  }
  struct TReplacement {
    TObj* Old;
    TObj* New;
  };
  std::vector<int> Codes;
  std::vector<TReplacement> Replacements;
};

// Statements reach table attributes as in the program; nothing else.
class TTableFunctionHost final : public TPartFunctionHost {
 public:
  TTableFunctionHost() { SetPartFunctionHost(this); }
  ~TTableFunctionHost() override { SetPartFunctionHost(nullptr); }
  int SetTableAttribute(TObj* part, const std::string& name, int index, const std::string& value) override {
    auto* table = part && part->Kind == kKindTable ? part->GetTypeData<TTableObjData>() : nullptr;
    return table ? table->SetAttribute(name, index, value, true) : 0;
  }
  std::optional<std::string> GetTableAttribute(TObj* part, const std::string& name) override {
    auto* table = part && part->Kind == kKindTable ? part->GetTypeData<TTableObjData>() : nullptr;
    return table ? table->GetAttribute(name) : std::nullopt;
  }
  bool IsTableAttributeName(const std::string& name) const override { return FindTableAttribute(name) >= 0; }
  bool HasPixels(TObj*) const override { return false; }
  std::uint32_t PartPixel(TObj*, int, int) override { return 0; }
  void FreePixelCache(TObj*) override {}
  void CardCommand(TObj*, const std::string&, TObj*) override {}
  void PageMessage(TObj*, const std::string&) override {}
  void ToolCommand(const std::string&) override {}
};

class TableDialogTest : public ScriptModulesTest {
 protected:
  // A board root of width x height.
  TObj* Board(int width, int height) {
    boards.push_back(std::make_unique<TObj>(nullptr, "Board", kKindImage, -1));
    boards.back()->Width = width;
    boards.back()->Height = height;
    return boards.back().get();
  }
  // A part of width x height on the board, to hold new parts.
  TObj* Holder(int width, int height) {
    TObj* holder = new TObj(Board(2000, 2000), "Holder", kKindControl, 0);
    holder->Width = width;
    holder->Height = height;
    return holder;
  }
  static TTableObjData& Table(TObj* part) { return *part->GetTypeData<TTableObjData>(); }
  static TObj* Child(TObj* part, const std::string& name) {
    for (TObj* child : part->Children)
      if (child->Name == name) return child;
    return nullptr;
  }
  // The names of the part's children, sorted.
  static std::vector<std::string> ChildNames(TObj* part) {
    std::vector<std::string> names;
    for (TObj* child : part->Children) names.push_back(child->Name);
    std::sort(names.begin(), names.end());
    return names;
  }

  TTableDialogHub hub;
  TTableFunctionHost functions;
  std::vector<std::unique_ptr<TObj>> boards;
};
