#pragma once

#include <array>
#include <string>
#include <vector>

#include "ui/panels/Panel.h"

class TNetF;
struct TServerEntry;

// The connection dialog of live sharing: a grid of this board, the boards
// joined to it, the board it joined and the serving boards discovery found;
// a link-name box; Start and Stop acting on the selected row. The view shows
// these fields and hands every click and edit to the handlers, and a tick
// every 100 ms while the panel wants one.
class TNetLinkPanel : public TPanel {
 public:
  static constexpr int kCountdownMs = 10000;

  explicit TNetLinkPanel(TNetF& net);
  ~TNetLinkPanel() override;

  // The dialog opens: caption, the server list and the first query; with
  // the countdown, Start runs by itself after ten seconds.
  void Open(bool countdown);
  // The tick: the countdown caption and the answers that arrived.
  void Tick();
  // Whether the next tick has anything to do: the countdown runs, or
  // discovery has answers or its query is due.
  bool WantsTick() const;
  // The dialog closed: discovery ends.
  void Close();

  void RefreshServerGrid(bool force);
  // A row was chosen (1 and up; row 0 is the header).
  void ServerInfoGridClick(int row);
  void LinkNameEditChange(const std::string& text);
  void LinkNameEditEnter();
  void LinkNameEditExit();
  void StartBtnClick();
  void StopBtnClick();
  void CancelBtnClick() { CloseRequested = true; }
  // "１ページ送信" and "１ページ受信": the shown page goes to the selected
  // board, or that board's shown page comes here, and the dialog closes; the
  // transfer runs on without a report.
  void Send1PageBtnClick() { StartPageTransfer(false); }
  void Recive1PageBtnClick() { StartPageTransfer(true); }
  // "強く送信": the boards sharing this one turn to its page, and the dialog
  // closes.
  void SendPageNoBtnClick();
  // "送る": the dialog gives way to the send panel.
  void SendBtnClick() {
    SendPanelWanted = true;
    CloseRequested = true;
  }

  std::string Caption;
  // Row 0 holds the headers; the rows after it the server list in order.
  std::vector<std::array<std::string, 4>> Rows;
  int SelectedRow = 1;
  std::string LinkNameText;
  bool DispLinkName = true;
  bool DispLinkNameEnabled = true;
  std::string StartCaption = "共有開始";
  std::string StopCaption = "接続停止";
  bool StartEnabled = true;
  bool StopEnabled = true;
  // "１ページ送信" and "１ページ受信".
  bool OnePageEnabled = false;
  bool CountdownActive = false;
  int CountdownStart = 0;
  // A handler has finished with the dialog: the view closes it.
  bool CloseRequested = false;
  bool SendPanelWanted = false;

 private:
  // The entry of the selected row; the first entry for a row outside the
  // list; none while the list is empty.
  const TServerEntry* Selected() const;
  void FillRow(std::size_t index);
  void SetButtons();
  void StartPageTransfer(bool fetch);
  int CheckSeconds() const;

  TNetF& Net;
};

// Shows the connection dialog modally (the dialog button's "共有", the
// tool button of code 72, and start-up joining without an address).
void ShowConnectDialog(bool countdown);
