// The sound a recording captured, woven into its journal: each sound part
// turns to its playing page at the step its sound began, and back at once,
// so that playback starts it there; and the deletion of a record part's
// sound parts where its sound is not kept.

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "journal/RecObjData.h"
#include "journal/RecSoundForRec.h"
#include "journal/RecTakeHost.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "script/run/SimMain.h"

namespace {

using C = TChangeCode;

}  // namespace

void TRecObjData::InsertSoundStarts(const std::vector<std::pair<TObj*, std::int32_t>>& clips) {
  if (clips.empty()) return;
  // The step of clip k; the first never starts before the first step.
  auto stepOf = [&clips](std::size_t k) {
    const std::int64_t t = clips[k].second / kStepMs;
    return k == 0 ? std::max<std::int64_t>(t, 1) : t;
  };
  std::vector<std::int32_t> woven;
  woven.reserve(Journal.size() + clips.size() * 9);
  // The pair turning the sound to page 1 and back, delay steps after the
  // entry before it; a delay too long for the code word goes into a wait.
  auto addPair = [this, &woven](TObj* sound, std::int64_t delay) {
    if (delay > kMaxDelay) {
      woven.insert(woven.end(), {kWaitReference, 0, static_cast<std::int32_t>(std::min<std::int64_t>(delay, INT32_MAX))});
      delay = 0;
    }
    const std::int32_t reference = AddPartRef(sound);
    const auto on = static_cast<std::int32_t>(MakeNumberValue(1));
    const auto off = static_cast<std::int32_t>(MakeNumberValue(0));
    woven.insert(woven.end(), {reference, static_cast<std::int32_t>(CodeNumber(C::PagePos) | delay << kDelayShift), on,
                               reference, CodeNumber(C::PagePos), off});
  };
  std::size_t next = 0;
  std::int64_t c = 0;
  const std::size_t size = Journal.size() / 3 * 3;
  for (std::size_t i = 0; i < size; i += 3) {
    std::int32_t entry[3] = {Journal[i], Journal[i + 1], Journal[i + 2]};
    const bool wait = entry[0] == kWaitReference;
    std::int64_t delay =
        wait ? std::abs(std::int64_t{entry[2]}) : DelayOfWord(static_cast<std::uint32_t>(entry[1]));
    c += delay;
    // The entry ends after the clip's step: it is cut there.
    while (next < clips.size() && c > stepOf(next)) {
      const std::int64_t t = stepOf(next);
      addPair(clips[next].first, delay - (c - t));
      delay = c - t;
      if (wait) {
        entry[2] = static_cast<std::int32_t>(entry[2] < 0 ? -delay : delay);
      } else {
        const auto word = static_cast<std::uint32_t>(entry[1]);
        entry[1] = static_cast<std::int32_t>((word & ~(static_cast<std::uint32_t>(kMaxDelay) << kDelayShift)) |
                                             static_cast<std::uint32_t>(delay) << kDelayShift);
      }
      ++next;
    }
    woven.insert(woven.end(), entry, entry + 3);
  }
  // Sounds that began after the last entry follow the journal's end.
  for (std::int64_t previous = c; next < clips.size(); ++next) {
    const std::int64_t t = std::max(stepOf(next), previous);
    addPair(clips[next].first, t - previous);
    previous = t;
  }
  Journal = std::move(woven);
}

void TRecObjData::TakeRecordedSound() {
  std::vector<TSoundClip> made;
  if (RecSoundForRecF) made = RecSoundForRecF->StopFor(Part);
  // Without "音声も記録する" a record part of the shown board keeps no sound.
  if (!RecTakeHost().RecordSound() && Part->Root == BoardHost().ShownBoard()) DeleteSoundChildren(*Part);
  std::vector<std::pair<TObj*, std::int32_t>> clips;
  for (const TSoundClip& clip : made)
    if (TObj* sound = clip.Sound.Get()) clips.emplace_back(sound, clip.StartMs);
  InsertSoundStarts(clips);
  if (RecSoundForRecF) RecSoundForRecF->RecordingEnded();
}

void TRecObjData::DeleteSoundChildren(TObj& record) {
  for (std::size_t i = record.Children.size(); i-- > 0;)
    if (i < record.Children.size() && record.Children[i]->Kind == kKindSound)
      record.Children[i]->DeleteFromPage(-1, nullptr);
}
