#pragma once

// The part tree as a text, to compare a board with itself before and after
// an edit, an undo or a redo: every part's name, kind, box, pages, own page
// position, text and cells, and on every page of its parent where it stands,
// in stacking order, with its placement there.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "model/Obj.h"
#include "model/ObjPageState.h"
#include "model/TypeData.h"

inline void DescribeTree(TObj* part, std::string& out, const std::string& indent = "") {
  char line[160];
  std::snprintf(line, sizeof line, "%s%s k%d %dx%d p%d@%.3f", indent.c_str(), part->Name.c_str(), part->Kind,
                part->Width, part->Height, part->PageCount(), part->PagePos);
  out += line;
  if (!part->Text.empty()) out += " \"" + part->Text + "\"";
  if (const std::vector<std::string>* cells = part->TypeData ? part->TypeData->DataCells() : nullptr)
    for (const std::string& cell : *cells) out += " [" + cell + "]";
  out += "\n";
  for (int p = 0; p < part->PageCount(); ++p) {
    std::snprintf(line, sizeof line, "%s page %d:", indent.c_str(), part->GetPageId(p));
    out += line;
    if (const TStateList* states = part->StatesOf(p))
      for (const auto& s : *states) {
        std::snprintf(line, sizeof line, " %s(%.2f,%.2f,%d,%.3f,%.3f,%.3f,%.3f)", s->Child->Name.c_str(), s->X, s->Y,
                      s->Alpha, s->ScaleX, s->ScaleY, s->Angle, s->PagePos);
        out += line;
      }
    out += "\n";
  }
  std::vector<TObj*> children = part->Children;
  std::sort(children.begin(), children.end(), [](const TObj* a, const TObj* b) { return a->Name < b->Name; });
  for (TObj* child : children) DescribeTree(child, out, indent + "  ");
}

inline std::string DescribeTree(TObj* board) {
  std::string out;
  DescribeTree(board, out);
  return out;
}
