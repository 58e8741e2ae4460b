#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/Obj.h"
#include "net/SendBoardHost.h"

// Records what received pages and boards would do to the window: the page
// count of every board appended, the texts of its parts, and every board
// handed over to replace the shown one.
class TRecordingSendHost : public TSendBoardHost {
 public:
  TRecordingSendHost() { SetSendBoardHost(this); }
  ~TRecordingSendHost() override { SetSendBoardHost(nullptr); }
  void AppendBoardPages(TObj& received) override {
    Appended.push_back(received.PageCount());
    for (const TObj* part : received.Children) Texts.push_back(part->Text);
  }
  void ReplaceBoard(std::unique_ptr<TObj> received) override { Replaced.push_back(std::move(received)); }
  void OpenSendPanel() override { ++SendPanelsOpened; }
  void AddReplyButton(const std::string& text) override { ReplyButtons.push_back(text); }
  void ShowReplyProgress() override { ++ReplyProgressShown; }
  int SendPanelsOpened = 0;
  std::vector<std::string> ReplyButtons;
  int ReplyProgressShown = 0;
  std::vector<int> Appended;
  std::vector<std::string> Texts;
  std::vector<std::unique_ptr<TObj>> Replaced;
};
