#pragma once

#include <atomic>
#include <string>
#include <thread>

// One queued launch, run on its own thread so that a slow desktop never holds
// up the board. The user-interface thread sets FileName and Params before
// Start and reads the result only after it has seen Running() false.
class TFileExecTh {
 public:
  TFileExecTh() = default;
  // Waits for the thread to end.
  ~TFileExecTh();
  TFileExecTh(const TFileExecTh&) = delete;
  TFileExecTh& operator=(const TFileExecTh&) = delete;

  void Start();
  bool Running() const { return RunningFlag.load(std::memory_order_acquire); }
  // The failure message of the finished launch, or an empty text; empties it.
  std::string TakeResultText();

  std::string FileName;
  std::string Params;

 private:
  void Execute();

  std::string ResultText;
  std::atomic<bool> RunningFlag{true};
  std::thread Thread;
};
