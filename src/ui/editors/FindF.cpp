#include "ui/editors/FindF.h"

#include <memory>

namespace {

std::unique_ptr<TFindF> Instance;

const char* Done(TFindF::TAction action) {
  switch (action) {
    case TFindF::TAction::FindNext: return " を検索しました。";
    case TFindF::TAction::Replace: return " を置換しました。";
    case TFindF::TAction::ReplaceAll: return " を全て置換しました。";
  }
  return "";
}

}  // namespace

TFindF& FindF() {
  if (!Instance) Instance = std::make_unique<TFindF>();
  return *Instance;
}

bool TFindF::FormShow(const std::string& selectedText) {
  Caption = "検索・置換";
  if (selectedText.empty()) return false;
  FindText = selectedText;
  return true;
}

void TFindF::FindBtnClick(TAction action) {
  // An empty search text finds nothing and changes nothing.
  if (!Target || FindText.empty()) return;
  TFindTarget& target = *Target;
  int start = 0;
  if (action == TAction::FindNext) start = target.SelStart() + target.SelLength();
  if (action == TAction::Replace) start = target.SelStart();
  if (start < 0) start = 0;
  const int replacementLength = target.LengthOf(ReplaceText);
  bool replaced = false, wrapped = false;
  int found = -1, foundLength = 0;
  for (;;) {
    int length = 0;
    int at = target.Find(FindText, start, length);
    if (at < 0) {
      // The search wraps once to the start; Replace all never wraps, so
      // text it has put in is never searched again.
      if (start == 0 || action == TAction::ReplaceAll || wrapped) break;
      wrapped = true;
      start = 0;
      at = target.Find(FindText, 0, length);
      if (at < 0) break;
    }
    found = at;
    foundLength = length;
    target.Select(at, length);
    if (action == TAction::FindNext || (action == TAction::Replace && replaced)) break;
    target.ReplaceSelection(ReplaceText);
    replaced = true;
    found = -1;
    // Past the replacement: every match present before is replaced once.
    start = at + replacementLength;
  }
  if (found >= 0) target.Select(found, foundLength);
  const std::string quoted = "\"" + FindText + "\"";
  Caption = "検索・置換 - " + quoted + (found >= 0 || replaced ? Done(action) : " が見つかりません。");
}
