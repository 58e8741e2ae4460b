/*
 * Start runs Execute on a new thread; Execute stores the launch's result text, then clears the
 * running flag with release order, so a caller that sees Running() false also sees that text.
 */
#include "storage/FileExecTh.h"

#include "platform/Shell.h"

TFileExecTh::~TFileExecTh() {
  if (Thread.joinable()) Thread.join();
}

void TFileExecTh::Start() {
  Thread = std::thread([this] { Execute(); });
}

void TFileExecTh::Execute() {
  ResultText = OpenWithShellText(FileName, Params);
  RunningFlag.store(false, std::memory_order_release);
}

std::string TFileExecTh::TakeResultText() {
  std::string text = std::move(ResultText);
  ResultText.clear();
  return text;
}
