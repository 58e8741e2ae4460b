#pragma once

#include <memory>
#include <string>

class TObj;

// The data number of the replace-board command when the board came from
// another board rather than from this one's user.
inline constexpr int kBoardFromPeer = 1;

// What sending between boards needs of the main window, which implements it
// and registers it at start-up; without one, received boards are dropped.
class TSendBoardHost {
 public:
  virtual ~TSendBoardHost() = default;
  // The pages of a received board after the shown page, their drawing
  // layers included.
  virtual void AppendBoardPages(TObj& received) = 0;
  // A received board is to take the shown board's place. It happens later,
  // from the window's command queue, and an edited board is kept first.
  virtual void ReplaceBoard(std::unique_ptr<TObj> received) = 0;
  // A part's message "Send" without an address: the user chooses the boards
  // in the send panel.
  virtual void OpenSendPanel() = 0;
  // A reply button with the text on the shown page, unless the page has one.
  virtual void AddReplyButton(const std::string& text) = 0;
  // A part's reply send has started: its progress shows until it ends.
  virtual void ShowReplyProgress() = 0;
};

void SetSendBoardHost(TSendBoardHost* host);
TSendBoardHost* SendBoardHost();
