// Record streams come from board files, and a loaded record part may be
// played at once. Whatever the stream's entries say (value words naming
// nothing, waits of any size, pause points, codes of any number), playing it
// to its end applies what it can, skips the rest and ends without a crash or
// a hang.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "ProgramStart.h"
#include "journal/CommToBLink.h"
#include "journal/RecObjData.h"
#include "journal/RecSpeed.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "script/Prog.h"
#include "support/NeutralPartTreeHosts.h"

namespace {

class TFuzzRunEngine : public TNeutralRunEngineHost {
 public:
  TObj* RunRoot() const override { return Root; }
  TObj* Root = nullptr;
};

// Ticks enough for a journal without long waits; at the fastest speed each
// tick plays about a thousand steps.
constexpr int kTicks = 200;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  static TProgF compiler;
  static TCommToBLinkF hub;
  static TFuzzRunEngine engine;
  SetChangeHub(&hub);
  SetRunEngineHost(&engine);
  TObj root(nullptr, "root", kKindControl, 0);
  engine.Root = &root;
  TObj* a = new TObj(&root, "a", kKindControl, 0);
  a->InsertPage(1, "", 7);
  new TObj(a, "b", kKindText, 0);
  TObj* rec = new TObj(&root, "rec", kKindRecord, 0);
  rec->Angle = AngleOfSpeed(kMaxRecordSpeed);
  auto* data = rec->GetTypeData<TRecObjData>();
  data->ReadRecordStream(std::span<const std::uint8_t>(bytes, size));
  data->StopPlayback();
  data->State = TRecObjData::TRecState::Playing;
  data->StartPlayback();
  for (int i = 0; i < kTicks && data->PlayRegistered; ++i) {
    // A pause point waits for a click: the click resumes it.
    if (data->State == TRecObjData::TRecState::Paused) data->State = TRecObjData::TRecState::Playing;
    data->PlaybackTick();
  }
  data->StopPlayback();
  if (!hub.PlayingParts.empty() && hub.PlayingParts.front()) std::abort();
  hub.PlayingParts.clear();
  engine.Root = nullptr;
  // The engine is gone before the hub at exit: nothing may reach it then.
  SetRunEngineHost(nullptr);
  return 0;
}
