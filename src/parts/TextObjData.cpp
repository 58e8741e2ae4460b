#include "parts/TextObjData.h"

#include "model/Obj.h"

void TTextObjData::SetText(const std::string& text, int, TObj*) {
  if (text == PlainText) return;
  std::string plain;
  plain.reserve(text.size());
  for (const char c : text) {
    if (c == '\t') {
      plain += ' ';
    } else if (static_cast<unsigned char>(c) >= 0x20 || c == '\r' || c == '\n') {
      plain += c;
    }
  }
  if (plain == PlainText) return;
  PlainText = std::move(plain);
  Part->SetChangeFlags(Part->ChangeFlags | kChangedAll);
}

bool TTextObjData::OnPartChanged(TObj* part) { return UsesPartName(part->Name); }

std::optional<TRect> TTextObjData::GetDecoratedRect() const { return Part->GetBoxRect(); }
