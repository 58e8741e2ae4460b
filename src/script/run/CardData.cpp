/*
 * Runs a matching exercise on a card part. Its boxes are children whose text starts with
 * kBoxPrefix followed by an answer key, and they are dragged onto target children whose text is a
 * captured key. Captured records each box's name, key and place in hundredths; it must be filled
 * before FindTargetUnder finds anything, and CaptureStart fills it lazily. RunCommand turns a text
 * command into Motions, and Step advances them one step per call, blending each box from its start
 * place to its end place. CountWrong and UpdateTargets judge the answers, and WriteResults stores
 * them in a table part.
 */
#include "script/run/CardData.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/NumberText.h"
#include "model/Obj.h"
#include "model/ObjPageState.h"
#include "model/ValData.h"
#include "script/Builtins.h"
#include "script/PointerState.h"
#include "script/run/SimMain.h"

namespace {

// Distances are in part units: a box within 0.1 of a place in both X and Y counts as already there
// and gets no motion. kWobble is the peak amount the wobble adds to an angle.
constexpr double kNear = 0.1;
constexpr double kWobble = 0.1;
// This is the z-order passed to SetZOrder to raise a part to the top; Shuffle also writes it over
// z values it has already handled.
constexpr int kTopOfStack = 99999;

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Places are kept as integer hundredths, so 12.5 becomes 1250, clamped to the int32 range.
std::int32_t Hundredths(double v) { return ClampToInt32(v * 100); }

// Writes X, Y, local scale X, local scale Y and angle in that order; every five-value end array in
// this file follows the same order.
void PlaceOf(const TObj* part, std::int32_t place[5]) {
  place[0] = Hundredths(part->X);
  place[1] = Hundredths(part->Y);
  place[2] = Hundredths(part->GetLocalScaleX());
  place[3] = Hundredths(part->GetLocalScaleY());
  place[4] = Hundredths(part->Angle);
}

bool Away(const TObj* box, double x, double y) { return std::abs(box->X - x) > kNear || std::abs(box->Y - y) > kNear; }

// Computes 0.1·sin(4·m·π/100), one full swing every 50 steps. It is 0 at m = 0 and m = 25, and
// about 0.0998 at m = 12.
double WobbleAt(int m) { return kWobble * std::sin(4.0 * m * std::numbers::pi / 100.0); }

// A box's group: the value of its variable named "Group".
bool GroupOf(const TObj* part, std::int32_t& group) {
  // The first variable named exactly "Group" that holds a value decides the group; a box without
  // one belongs to no group.
  for (const TVariableEntry& entry : part->Variables)
    if (entry.Name == "Group" && entry.Variable()) {
      group = ClampToInt32(entry.Variable()->AsDouble());
      return true;
    }
  return false;
}

// Overlap area of two rectangles, 0 when they only touch or lie apart. [0,10]×[0,10] and
// [5,20]×[8,20] overlap by 5 and 2, giving area 10.
double Area(const TRect& a, const TRect& b) {
  const double w = std::min<double>(a.right, b.right) - std::max<double>(a.left, b.left);
  const double h = std::min<double>(a.bottom, b.bottom) - std::max<double>(a.top, b.top);
  return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

// A null part, or a text without the prefix, is not a box. On success, key holds the text after
// the prefix, which may be empty.
bool AnswerKeyOf(const TObj* part, std::string& key) {
  if (!part || !StartsWith(part->Text, TCardData::kBoxPrefix)) return false;
  key = part->Text.substr(std::char_traits<char>::length(TCardData::kBoxPrefix));
  return true;
}

// A target also counts when the box has a Group and a parent and the target's text is the key of
// another box in the same group on the parent's current page. Boxes of one group can therefore
// answer each other's targets.
bool IsAnswerCorrect(const TObj* card, const TObj* target, const TObj* box, const std::string& key) {
  if (target->Text == key) return true;
  std::int32_t group = 0;
  if (!GroupOf(box, group) || !box->Parent) return false;
  const TObj* parent = box->Parent;
  if (const TStateList* states = parent->StatesOf(parent->CurPage))
    for (const auto& state : *states) {
      const TObj* other = state->Child;
      std::string otherKey;
      std::int32_t otherGroup = 0;
      if (other == box || !AnswerKeyOf(other, otherKey) || !GroupOf(other, otherGroup) || otherGroup != group) continue;
      if (target->Text == otherKey) return true;
    }
  return false;
}

// Only pieces followed by a comma count: "a,1,2" yields "a" and "1" and drops "2", which is why
// stored texts end every value with a comma. Empty pieces between commas are kept.
std::vector<std::string> CommaTokens(const std::string& text) {
  std::vector<std::string> tokens;
  std::size_t start = 0;
  for (std::size_t comma = text.find(','); comma != std::string::npos; comma = text.find(',', start)) {
    tokens.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return tokens;
}

// The card's page is remembered so that Recapture can notice when the board moves to another page
// and drop the captures.
TCardData::TCardData(TSimMainF& engine, TObj* part) : CardPart(part), Engine(engine) {
  if (part) CardPage = part->CurPage;
}

// Returns the card part's children on the given page, in state-list order. The result is empty
// when the card part is gone or the page has no states.
std::vector<TObj*> TCardData::PageChildren(int page) const {
  std::vector<TObj*> children;
  if (!CardPart) return children;
  if (const TStateList* states = CardPart->StatesOf(page))
    for (const auto& state : *states)
      if (state->Child) children.push_back(state->Child);
  return children;
}

std::vector<TObj*> TCardData::Boxes() const {
  std::vector<TObj*> boxes;
  if (!CardPart) return boxes;
  std::string key;
  for (TObj* child : PageChildren(CardPart->CurPage))
    if (AnswerKeyOf(child, key)) boxes.push_back(child);
  return boxes;
}

// A child is treated as a target exactly when its text is the key of a captured box.
bool TCardData::IsKey(const std::string& text) const {
  return std::any_of(Captured.begin(), Captured.end(), [&](const TPlace& p) { return p.Key == text; });
}

const TCardData::TPlace* TCardData::PlaceOf(const std::string& name) const {
  for (const TPlace& place : Captured)
    if (place.Name == name) return &place;
  return nullptr;
}

// Replaces every capture with the boxes' current places on the card's current page. Calling it
// again forgets earlier places; CaptureStart only calls it when nothing is captured.
void TCardData::CaptureAll() {
  Captured.clear();
  for (TObj* box : Boxes()) {
    TPlace place;
    place.Name = box->Name;
    AnswerKeyOf(box, place.Key);
    std::int32_t values[5];
    ::PlaceOf(box, values);
    place.X = values[0], place.Y = values[1], place.ScaleX = values[2], place.ScaleY = values[3], place.Angle = values[4];
    Captured.push_back(std::move(place));
  }
}

void TCardData::CaptureStart() {
  if (Captured.empty()) CaptureAll();
}

// Step calls this after StepCards asks for it. A board page change forgets the captures, and
// captures that already solve the card are kept. Otherwise places are taken again, and if no child
// on the page carries the first box's key, the engine is asked to prepare answer targets.
void TCardData::Recapture() {
  if (!CardPart) return;
  if (CardPart->Root && CardPart->Root->CurPage != CardPage) {
    CardPage = CardPart->Root->CurPage;
    Captured.clear();
  }
  if (!Captured.empty() && CountWrong() == 0) return;
  CaptureAll();
  if (Captured.empty() || !CardPart) return;
  const std::string& first = Captured.front().Key;
  const std::vector<TObj*> children = PageChildren(CardPart->CurPage);
  if (std::none_of(children.begin(), children.end(), [&](const TObj* c) { return c->Text == first; }))
    Engine.PrepareAnswerTargets(CardPart.Get());
}

// A page of -1 means the card's current page. The result is the key-text child with the largest
// overlap with the box's bounds; a tie keeps the earlier child. No overlap gives null, as does an
// empty Captured.
TObj* TCardData::FindTargetUnder(TObj* box, int page) {
  if (!CardPart) return nullptr;
  if (page < 0) page = CardPart->CurPage;
  if (page >= CardPart->PageCount() || Captured.empty()) return nullptr;
  const TRect boxRect = box->CalcBounds(CardPart.Get(), 1, 1, nullptr);
  TObj* best = nullptr;
  double bestArea = 0;
  for (TObj* child : PageChildren(page)) {
    if (child == box || !IsKey(child->Text)) continue;
    const double area = Area(boxRect, child->CalcBounds(CardPart.Get(), 1, 1, nullptr));
    if (area > bestArea) {
      bestArea = area;
      best = child;
    }
  }
  return best;
}

// Example: 3 boxes with 2 on correct targets and 4 target children give 1 wrong box plus 4 − 3, a
// total of 2. When there are fewer targets than boxes, the difference lowers the total.
int TCardData::CountWrong() {
  const std::vector<TObj*> boxes = Boxes();
  int wrong = 0;
  std::string key;
  for (TObj* box : boxes) {
    AnswerKeyOf(box, key);
    TObj* target = FindTargetUnder(box, -1);
    if (!target || !IsAnswerCorrect(CardPart.Get(), target, box, key)) ++wrong;
  }
  // Targets left without a box keep the card unsolved.
  if (!Captured.empty() && CardPart) {
    int targets = 0;
    for (TObj* child : PageChildren(CardPart->CurPage))
      if (!AnswerKeyOf(child, key) && IsKey(child->Text)) ++targets;
    wrong += targets - static_cast<int>(boxes.size());
  }
  return wrong;
}

// Sets each target's page position to 1 or 0. A StepAnim target gets 1 only when no answer is
// wrong; any other target gets 1 when some box lies correctly on it. Only positions that differ
// are changed, and the loop stops if the card part is gone after a change.
void TCardData::UpdateTargets() {
  if (!CardPart) return;
  std::vector<TObj*> correct;
  std::string key;
  for (TObj* box : Boxes()) {
    AnswerKeyOf(box, key);
    TObj* target = FindTargetUnder(box, -1);
    if (target && IsAnswerCorrect(CardPart.Get(), target, box, key)) correct.push_back(target);
  }
  const int wrong = CountWrong();
  for (TObj* child : PageChildren(CardPart->CurPage)) {
    if (AnswerKeyOf(child, key) || !IsKey(child->Text)) continue;
    double position = 0;
    if (child->StepAnim)
      position = wrong == 0 ? 1 : 0;
    else
      position = std::find(correct.begin(), correct.end(), child) != correct.end() ? 1 : 0;
    if (child->PagePos != position) child->SetPagePositionFrom(nullptr, -1, position);
    if (!CardPart) return;
  }
}

// The start is the box's place now; the end is five hundredths values in PlaceOf order.
void TCardData::AddMotion(TObj* box, const std::int32_t end[5]) {
  TMotion motion;
  motion.Box = box;
  ::PlaceOf(box, motion.Start);
  std::copy(end, end + 5, motion.End);
  Motions.push_back(motion);
}

// Step runs first so pending motions and recapture take effect. If the caller is a box and the
// card's page is current, only that box is handled; otherwise every captured box on the card's
// page is. A box's page state is reset to its captured place only when the target beneath it has
// AutoZeroPage. Finished is set unless a single box was handled.
void TCardData::Hide(TObj* caller) {
  if (Captured.empty() || !CardPart) return;
  Step();
  if (!CardPart) return;
  std::string key;
  const bool onCardPage = CardPart->CurPage == CardPage;
  TObj* only = caller && AnswerKeyOf(caller, key) && onCardPage ? caller : nullptr;
  if (CardPage >= 0 && CardPage < CardPart->PageCount()) {
    for (TObj* child : PageChildren(CardPage)) {
      if (only && child != only) continue;
      const TPlace* place = PlaceOf(child->Name);
      if (!place) continue;
      TObj* target = FindTargetUnder(child, CardPage);
      if (target && target->AutoZeroPage)
        if (TObjPageState* state = child->GetPageState(CardPage)) {
          state->X = place->X / 100.0;
          state->Y = place->Y / 100.0;
          state->ScaleX = place->ScaleX / 100.0;
          state->ScaleY = place->ScaleY / 100.0;
          state->Angle = place->Angle / 100.0;
        }
      if (only) break;
    }
  }
  if (!only || Captured.empty()) Finished = true;
  // CardPage becomes -1 once the card shows another page, so a later Hide skips the page loop.
  if (CardPart && CardPart->CurPage != CardPage) CardPage = -1;
}

// Drops any running motions, then moves each box that is not already there onto the first child
// whose text is its key. A box with no such child stays where it is.
void TCardData::ShowAnswers() {
  Motions.clear();
  MotionsMade = true;
  CaptureStart();
  std::string key;
  const std::vector<TObj*> children = CardPart ? PageChildren(CardPart->CurPage) : std::vector<TObj*>();
  for (TObj* box : Boxes()) {
    AnswerKeyOf(box, key);
    for (TObj* target : children) {
      if (target->Text != key || !Away(box, target->X, target->Y)) continue;
      std::int32_t end[5];
      ::PlaceOf(target, end);
      AddMotion(box, end);
      break;
    }
  }
}

// The caller's text supplies stored places as comma-ended six-token entries: name, then X, Y,
// scale X, scale Y and angle, for example "B1,10,20,1,1,0,". A named entry overwrites the capture,
// so 10 becomes 1000 hundredths. Unnamed boxes head back to their captured place.
void TCardData::MoveToStored(TObj* caller) {
  Motions.clear();
  MotionsMade = true;
  const std::vector<std::string> tokens = caller ? CommaTokens(caller->Text) : std::vector<std::string>();
  CaptureStart();
  for (TObj* box : Boxes()) {
    auto place = std::find_if(Captured.begin(), Captured.end(), [&](const TPlace& p) { return p.Name == box->Name; });
    if (place == Captured.end()) continue;
    const auto named = std::find(tokens.begin(), tokens.end(), box->Name);
    // An entry needs its five values; a shorter one leaves the box alone.
    if (named != tokens.end() && tokens.end() - named < 6) continue;
    if (named != tokens.end()) {
      place->X = Hundredths(ParseNumberText(named[1]));
      place->Y = Hundredths(ParseNumberText(named[2]));
      place->ScaleX = Hundredths(ParseNumberText(named[3]));
      place->ScaleY = Hundredths(ParseNumberText(named[4]));
      place->Angle = Hundredths(ParseNumberText(named[5]));
    }
    if (!Away(box, place->X / 100.0, place->Y / 100.0)) continue;
    const std::int32_t end[5] = {place->X, place->Y, place->ScaleX, place->ScaleY, place->Angle};
    AddMotion(box, end);
  }
}

// The box being dragged is only raised to the top, and boxes already in motion are left alone. A
// box over a correct target slides onto it, one over a wrong target slides back to its captured
// place, and one over no target stays.
void TCardData::Settle() {
  CaptureStart();
  MotionsMade = true;
  const TPointerState* pointer = Engine.ActivePointer();
  const TObj* dragged = pointer ? pointer->DragTarget.Get() : nullptr;
  std::string key;
  for (TObj* box : Boxes()) {
    AnswerKeyOf(box, key);
    if (box == dragged) {
      if (!box->IsTopmost() && box->Parent) box->SetZOrder(box->Parent->CurPage, kTopOfStack, nullptr);
      continue;
    }
    if (std::any_of(Motions.begin(), Motions.end(), [&](const TMotion& m) { return m.Box == box; })) continue;
    TObj* target = FindTargetUnder(box, -1);
    if (!target) continue;
    if (IsAnswerCorrect(CardPart.Get(), target, box, key)) {
      if (!Away(box, target->X, target->Y)) continue;
      std::int32_t end[5];
      ::PlaceOf(target, end);
      AddMotion(box, end);
    } else if (const TPlace* place = PlaceOf(box->Name); place && Away(box, place->X / 100.0, place->Y / 100.0)) {
      const std::int32_t end[5] = {place->X, place->Y, place->ScaleX, place->ScaleY, place->Angle};
      AddMotion(box, end);
    }
  }
}

void TCardData::Shuffle() {
  // The ends of running motions are noted first, so a box taking another part's place goes to
  // where that part was heading, not to where it stands mid-way.
  std::vector<std::pair<TObj*, std::pair<std::int32_t, std::int32_t>>> running;
  for (const TMotion& m : Motions)
    if (m.Box) running.push_back({m.Box.Get(), {m.End[0], m.End[1]}});
  Motions.clear();
  MotionsMade = true;
  CaptureStart();
  std::vector<TObj*> parts = Boxes();
  // When there are no boxes, the children that respond to the mouse (any of the low four
  // MouseFlags bits), other than tables, are shuffled instead.
  if (parts.empty())
    for (TObj* child : CardPart ? PageChildren(CardPart->CurPage) : std::vector<TObj*>())
      if ((child->MouseFlags & 0xF) != 0 && child->Kind != kKindTable) parts.push_back(child);
  const int n = static_cast<int>(parts.size());
  if (n < 2 || !CardPart) return;
  // A random arrangement in which no part keeps its place.
  std::vector<int> slot(static_cast<std::size_t>(n), -1);
  // Each part i draws a starting slot from RandomBelow(n − 1) + 1 and moves forward, wrapping, to
  // the next free slot. slot[j] = i then means part j goes to part i's place.
  for (int i = 0; i < n; ++i) {
    int s = static_cast<int>(RandomBelow(static_cast<std::uint32_t>(n - 1))) + 1;
    while (slot[static_cast<std::size_t>(s % n)] >= 0) ++s;
    slot[static_cast<std::size_t>(s % n)] = i;
  }
  // A slot that holds its own index is swapped with slot 0.
  for (int i = 0; i < n; ++i)
    if (slot[static_cast<std::size_t>(i)] == i) std::swap(slot[static_cast<std::size_t>(i)], slot[0]);

  // Each part receives the z-order of the part whose place it takes, applied from the lowest value
  // up. A handled value is overwritten with kTopOfStack so that min_element moves on to the next.
  const int page = CardPart->CurPage;
  std::vector<int> z(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) z[static_cast<std::size_t>(i)] = parts[static_cast<std::size_t>(slot[static_cast<std::size_t>(i)])]->GetZOrder(page);
  for (int round = 0; round < n; ++round) {
    const auto least = std::min_element(z.begin(), z.end());
    const int k = static_cast<int>(least - z.begin());
    parts[static_cast<std::size_t>(k)]->SetZOrder(page, *least, nullptr);
    *least = kTopOfStack;
  }
  // Only X and Y come from the other part; the box keeps its own scales and angle.
  for (int i = 0; i < n; ++i) {
    TObj* box = parts[static_cast<std::size_t>(i)];
    TObj* other = parts[static_cast<std::size_t>(slot[static_cast<std::size_t>(i)])];
    std::int32_t end[5];
    ::PlaceOf(box, end);
    end[0] = Hundredths(other->X);
    end[1] = Hundredths(other->Y);
    for (const auto& [part, place] : running)
      if (part == other) end[0] = place.first, end[1] = place.second;
    AddMotion(box, end);
  }
}

// Candidates are children with at least two pages, AutoZeroPage set and MouseModes equal to 1. The
// share sent to the front rounds to nearest: 50 percent of 3 cards is (150 + 50) / 100 = 2 cards.
// These are picked at random and set to page position 0; the rest are set to 1.
void TCardData::StepCards(int percent) {
  percent = std::clamp(percent, 0, 100);
  std::vector<TObj*> candidates;
  for (TObj* child : CardPart ? PageChildren(CardPart->CurPage) : std::vector<TObj*>())
    if (child->PageCount() >= 2 && child->AutoZeroPage && child->MouseModes == 1) candidates.push_back(child);
  const int count = static_cast<int>(candidates.size());
  int toFront = (percent * count + 50) / 100;
  std::vector<TObjRef> first, rest(candidates.begin(), candidates.end());
  while (toFront-- > 0 && !rest.empty()) {
    const std::size_t index = RandomBelow(static_cast<std::uint32_t>(rest.size()));
    first.push_back(rest[index]);
    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(index));
  }
  for (TObjRef& part : first)
    if (part) part->SetPagePositionFrom(nullptr, -1, 0);
  for (TObjRef& part : rest)
    if (part) part->SetPagePositionFrom(nullptr, -1, 1);
  // The captures are taken again on the next Step, after the cards have turned.
  RecaptureNeeded = true;
}

void TCardData::RunCommand(const std::string& command, TObj* caller) {
  if (StartsWith(command, "step")) {
    // The share of cards turned to the front, from the leading digits.
    int percent = 0;
    // The digits right after "step" build the percent, capped at 1000 while reading and later
    // clamped to 100 by StepCards. "step25" gives 25, and "step" alone gives 0.
    for (std::size_t i = 4; i < command.size() && command[i] >= '0' && command[i] <= '9'; ++i)
      percent = std::min(1000, percent * 10 + (command[i] - '0'));
    StepCards(percent);
    return;
  }
  // Commands must match exactly, and an unknown command only refreshes the targets. "show" just
  // marks the card finished.
  if (command == "show")
    Finished = true;
  else if (command == "hide")
    Hide(caller);
  else if (command == "anser")
    ShowAnswers();
  else if (command == "move1")
    MoveToStored(caller);
  else if (command == "move0,0")
    Settle();
  else if (command == "shuffle")
    Shuffle();
  UpdateTargets();
}

// Called repeatedly. It returns true when the card is over (its part left the run root, or
// Finished is set) and false while offline stepping or before any command has made motions. Each
// call advances every motion one step. A motion is removed once it passes kMotionSteps, and when
// the last one goes the targets are judged again.
bool TCardData::Step() {
  if (Engine.IsOfflineStepping()) return false;
  // A card whose part left the running board goes before anything reads
  // its part.
  TObj* root = Engine.GetRunRoot();
  if (!CardPart || !root || !root->Contains(CardPart.Get())) return true;
  if (RecaptureNeeded) {
    RecaptureNeeded = false;
    Recapture();
  }
  if (Finished) return true;
  if (!CardPart || !root->Contains(CardPart.Get())) return true;
  if (!MotionsMade) return false;

  bool wobble = !Motions.empty() && Motions.front().Wobble;
  // A single fresh motion on a solved card is turned into a wobble, so every box swings its angle
  // while that motion runs.
  if (Motions.size() == 1 && Motions.front().Progress == 0 && CountWrong() == 0) wobble = Motions.front().Wobble = true;
  if (wobble) {
    const int m = Motions.front().Progress;
    const double before = m == 0 ? 0 : WobbleAt(m - 1);
    for (TObj* box : Boxes()) {
      const double old = box->Angle;
      double angle = WobbleAt(m);
      // When the box's angle differs from the previous wobble value by more than 1e-10, the angle
      // of the target beneath it is added as a base. Otherwise the box takes the bare wobble
      // value.
      if (std::abs(old - before) > 1e-10) {
        TObj* target = FindTargetUnder(box, -1);
        angle += target ? target->Angle : 0;
      }
      box->Angle = angle;
      box->NotifyAngleChange(nullptr, old);
      if (!CardPart) return true;
    }
  }
  const TPointerState* pointer = Engine.ActivePointer();
  for (std::size_t i = 0; i < Motions.size();) {
    TMotion& motion = Motions[i];
    const int m = motion.Progress;
    TObjRef box = motion.Box;
    // A box the pointer is dragging is not moved, but its motion still advances.
    if (box && (!pointer || pointer->DragTarget != box)) {
      double v[5];
      // Start and End are in hundredths, and at progress m the value is the m-percent blend. Start
      // 10000 and end 20000 at m = 25 give (75·100 + 25·200)/100 = 125.
      for (int j = 0; j < 5; ++j) v[j] = ((100 - m) * (motion.Start[j] / 100.0) + m * (motion.End[j] / 100.0)) / 100;
      if (motion.Wobble) v[4] += WobbleAt(m);
      const double x = box->X, y = box->Y, sx = box->ScaleX, sy = box->ScaleY, angle = box->Angle;
      box->X = v[0];
      box->Y = v[1];
      // Scale and angle are written, and their change notices sent, only when one of them differs;
      // X and Y are always written.
      const bool turns = sx != v[2] || sy != v[3] || angle != v[4];
      if (turns) {
        box->ScaleX = v[2];
        box->ScaleY = v[3];
        box->Angle = v[4];
      }
      // Each notice carries the old value. The box is tested again before each later notice, and a
      // missing CardPart ends the step at once.
      box->NotifyXChange(nullptr, x);
      if (box) box->NotifyYChange(nullptr, y);
      if (turns && box) box->NotifyScaleXChange(nullptr, sx);
      if (turns && box) box->NotifyScaleYChange(nullptr, sy);
      if (turns && box) box->NotifyAngleChange(nullptr, angle);
      if (!CardPart) return true;
    }
    // Motions can be emptied during the notices; the check stops the loop before it indexes past
    // the end.
    if (i >= Motions.size()) break;
    if (++Motions[i].Progress > kMotionSteps) {
      Motions.erase(Motions.begin() + static_cast<std::ptrdiff_t>(i));
      if (Motions.empty()) UpdateTargets();
      continue;
    }
    ++i;
  }
  return Finished;
}

// Writes only for a card that is on the run root and visible. The table written is the last child
// on the card's page whose Source contains the card's set call.
void TCardData::WriteResults() {
  TObj* root = Engine.GetRunRoot();
  TObj* card = CardPart.Get();
  if (!card || !root || !root->Contains(card)) return;
  // Skips when the card's parent does not show it at the parent's current page position.
  if (card->Parent && !card->Parent->ShowsAtPage(card, card->Parent->PagePos)) return;
  TObj* table = nullptr;
  const std::vector<TObj*> children = PageChildren(card->CurPage);
  for (auto child = children.rbegin(); child != children.rend() && !table; ++child)
    if ((*child)->Kind == kKindTable && (*child)->Source.find("@@Set(\"Card\",\"Move\"!!@d)") != std::string::npos)
      table = *child;
  if (!table) return;
  const std::vector<std::string> tokens = CommaTokens(table->Text);
  std::string text;
  std::string key;
  // A correctly placed box copies its six tokens from the table's old text, and is left out when
  // they are missing. Every other box writes its name and its current X, Y, local scales and
  // angle, each ended by a comma.
  for (TObj* box : Boxes()) {
    AnswerKeyOf(box, key);
    TObj* target = FindTargetUnder(box, -1);
    if (target && IsAnswerCorrect(card, target, box, key)) {
      const auto named = std::find(tokens.begin(), tokens.end(), box->Name);
      if (named != tokens.end() && tokens.end() - named >= 6)
        for (auto token = named; token != named + 6; ++token) text += *token + ",";
    } else {
      text += box->Name + ",";
      for (const double v : {box->X, box->Y, box->GetLocalScaleX(), box->GetLocalScaleY(), box->Angle})
        text += NumberText(v) + ",";
    }
  }
  // Unchanged text is neither rewritten nor announced; a change is notified with the old text.
  if (text == table->Text) return;
  const std::string old = table->Text;
  table->Text = text;
  table->NotifyTextChange(nullptr, old);
}
