#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/ObjRef.h"

class TObj;
class TSimMainF;

// A quiz card: a part whose children on its current page are answer boxes
// (text "BoxAnser_" + key) and targets (text equal to a key). Statements
// drive it with card commands; boxes glide in motions of 101 engine steps,
// targets turn to page 1 when covered correctly, and a solved card's boxes
// wobble. The run engine keeps one per card part.
class TCardData {
 public:
  static constexpr const char* kBoxPrefix = "BoxAnser_";
  static constexpr int kMotionSteps = 100;

  TCardData(TSimMainF& engine, TObj* part);

  // command lower-cased; caller the part whose statement sent it.
  void RunCommand(const std::string& command, TObj* caller);
  // One engine step; true when the card is to be dropped.
  bool Step();
  // The places of the wrong boxes into the card's grading table, then the
  // captured places are forgotten.
  void WriteResults();

  // Boxes of the card's page counted wrong; 0 when solved.
  int CountWrong();
  // The target under the box on the page (-1 the card's current page).
  TObj* FindTargetUnder(TObj* box, int page);
  void UpdateTargets();

  bool RecaptureNeeded = false;
  bool Finished = false;
  TObjRef CardPart;
  std::int32_t CardPage = -1;

  // A box's start place, each value × 100 and truncated.
  struct TPlace {
    std::string Name;
    std::string Key;
    std::int32_t X = 0, Y = 0, ScaleX = 0, ScaleY = 0, Angle = 0;
  };
  std::vector<TPlace> Captured;

  struct TMotion {
    TObjRef Box;
    int Progress = 0;
    bool Wobble = false;
    // × 100, truncated: start and end of x, y, scale x, scale y, angle.
    std::int32_t Start[5] = {};
    std::int32_t End[5] = {};
  };
  std::vector<TMotion> Motions;
  // Whether Motions exists: a settle adds to the running motions.
  bool MotionsMade = false;

 private:
  std::vector<TObj*> PageChildren(int page) const;
  std::vector<TObj*> Boxes() const;
  bool IsKey(const std::string& text) const;
  const TPlace* PlaceOf(const std::string& name) const;
  void CaptureStart();
  void CaptureAll();
  void Recapture();
  void Hide(TObj* caller);
  void ShowAnswers();
  void MoveToStored(TObj* caller);
  void Settle();
  void Shuffle();
  void StepCards(int percent);
  void AddMotion(TObj* box, const std::int32_t end[5]);

  TSimMainF& Engine;
};

// The text after "BoxAnser_", or none for a part that is no answer box.
bool AnswerKeyOf(const TObj* part, std::string& key);
// Whether the box lies correctly on the target: the target shows its key, or
// the key of another box of the same "Group".
bool IsAnswerCorrect(const TObj* card, const TObj* target, const TObj* box, const std::string& key);
// A caller's text cut at commas; a last piece without a comma does not count.
std::vector<std::string> CommaTokens(const std::string& text);
