/*
 * Plugs time-lapse parts into the engine: a finished recording is queued as ExeToImage, off-screen
 * rendering is read from the engine, and the clock is the simulation's step count, or 0 without
 * one. Passing false unhooks it.
 */
#include "board/TimeLapseLink.h"

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "parts/TimeLapse.h"
#include "script/CommandCode.h"
#include "script/run/SimMain.h"

namespace {

class TEngineTimeLapse final : public TTimeLapseHost {
 public:
  void PostFinishRecording(TObj* part) override {
    EngineCommandQueue().PostCommand(nullptr, part, TCommandCode::ExeToImage);
  }
  bool RenderingOffScreen() const override { return TmExeDM && TmExeDM->OffscreenRender; }
  std::int64_t Clock() const override { return SimMainF ? SimMainF->GetStepCount() : 0; }
};

TEngineTimeLapse Link;

}  // namespace

void LinkTimeLapseToEngine(bool on) { SetTimeLapseHost(on ? &Link : nullptr); }
