// Quiz cards driven by statements, and the messages a statement sends to a
// part.

#include <algorithm>
#include <cmath>

#include "core/NumberText.h"
#include "core/TextRules.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "script/run/CardData.h"
#include "script/run/SimMain.h"

// Finds the card record of the part, making one on its first command, and runs the command only
// while the part lies inside the run root; a record is still made or reset outside it. Offline
// stepping and a null part do nothing.
void TSimMainF::CardCommand(TObj* part, const std::string& command, TObj* source) {
  if (OfflineStepping || !part) return;
  std::string lowered = command;
  // Only A to Z are lowered; every other byte passes unchanged.
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  auto found = std::find_if(CardList.begin(), CardList.end(),
                            [part](const std::unique_ptr<TCardData>& card) { return card->CardPart == part; });
  TCardData* card = found != CardList.end() ? found->get()
                                            : CardList.emplace_back(std::make_unique<TCardData>(*this, part)).get();
  card->Finished = false;
  // Showing a page other than the recorded one drops the captured places and records the new page.
  // Showing the same page again keeps them.
  if (lowered == "show" && part->CurPage != card->CardPage) {
    card->Captured.clear();
    card->CardPart = part;
    card->CardPage = part->CurPage;
  }
  if (RunRoot && RunRoot->Contains(part)) card->RunCommand(lowered, source);
}

// Every card writes its results and then forgets its captured places.
void TSimMainF::StoreCardResults() {
  for (const std::unique_ptr<TCardData>& card : CardList) {
    card->WriteResults();
    card->Captured.clear();
  }
}

// For each child on the card's current page that has an answer key, the first other child whose
// Name equals that key gets the key as its text and a source line that keeps it, and is compiled
// again.
void TSimMainF::PrepareAnswerTargets(TObj* card) {
  if (!card) return;
  const TStateList* states = card->StatesOf(card->CurPage);
  if (!states) return;
  // Children are gathered first and each box is matched against all of them.
  std::vector<TObj*> children;
  for (const auto& state : *states)
    if (state->Child) children.push_back(state->Child);
  std::string key;
  for (TObj* box : children) {
    if (!AnswerKeyOf(box, key)) continue;
    for (TObj* target : children) {
      // A target already showing the key is skipped, so later calls do not prefix its source
      // again.
      if (target->Name != key || target->Text == key) continue;
      target->SetText(key);
      // The target keeps its key as its text whatever it shows.
      target->Source = "@t=\"" + EscapeText(key) + "\"\r\n" + target->Source;
      ProgramHost().CompilePart(target, false);
      break;
    }
  }
}

// "Send", "Send,…" and "Quit" are answered even without a part. Other text moves the part's pages
// and returns None.
TSimMainF::TPartMessageAction TSimMainF::PartMessage(TObj* part, const std::string& text) {
  if (text == "Send" || text.rfind("Send,", 0) == 0) return TPartMessageAction::Send;
  if (text == "Quit") return TPartMessageAction::Quit;
  if (!part || text.empty()) return TPartMessageAction::None;
  if (text == "+1" || text == "-1") {
    StepPartPage(part, text[0] == '+' ? 1 : -1, nullptr);
    return TPartMessageAction::None;
  }
  // Other messages must start with a sign, a digit or a point; anything else is ignored.
  const bool relative = text[0] == '+' || text[0] == '-';
  const bool number = (text[0] >= '0' && text[0] <= '9') || text[0] == '.';
  if (!relative && !number) return TPartMessageAction::None;
  const double n = ParseNumberText(relative ? text.substr(1) : text);
  // Signed values count from the current position, e.g. PagePos 2 with "+3" gives 5 and with
  // "-0.5" gives 1.5.
  const double v = text[0] == '+' ? part->PagePos + n : text[0] == '-' ? part->PagePos - n : n;
  if (!std::isfinite(v)) return TPartMessageAction::None;
  // A running animation or page move is only stopped, and the value is not applied.
  if (part->AnimRunning) {
    StopPartAnimation(part, nullptr);
  } else if (part->PageMoveRunning) {
    StopPageMove(part);
  } else if (relative) {
    SetTargetPage(part, v);
  } else if (text.find('.') != std::string::npos) {
    part->SetPagePositionFrom(nullptr, -1, v);
  } else {
    TurnPageAnimated(part, part->CurPage, ClampToInt32(v), nullptr);
  }
  return TPartMessageAction::None;
}
