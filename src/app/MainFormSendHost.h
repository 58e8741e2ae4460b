#pragma once

#include "net/SendBoardHost.h"

class TMainForRunF;

// The main window as sending between boards sees it: received pages are
// appended after the shown page, and a received board replaces the shown one
// through the command queue, the edited board kept first.
class TMainFormSendHost final : public TSendBoardHost {
 public:
  explicit TMainFormSendHost(TMainForRunF& main) : Main(main) {}
  void AppendBoardPages(TObj& received) override;
  void ReplaceBoard(std::unique_ptr<TObj> received) override;
  void OpenSendPanel() override;
  void AddReplyButton(const std::string& text) override;
  void ShowReplyProgress() override;

 private:
  TMainForRunF& Main;
};
