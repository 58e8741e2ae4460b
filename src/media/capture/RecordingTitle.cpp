/*
 * Holds the recording title and has the run-loop host redraw the caption on every change;
 * destroying the holder empties the title again.
 */
#include "media/capture/RecordingTitle.h"

#include "script/RunLoopHost.h"

namespace {

std::string Shown;

void Apply(const std::string& title) {
  Shown = title;
  RunLoopHost().UpdateCaption();
}

}  // namespace

const std::string& RecordingTitle() { return Shown; }

void TRecordingTitleShown::Set(const std::string& title) { Apply(title); }

TRecordingTitleShown::~TRecordingTitleShown() { Apply(std::string()); }
