#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Rect.h"
#include "ui/panels/Panel.h"

class TNetF;
struct TServerEntry;

// Which button of the send panel started a transfer.
enum class TSendButton : std::uint8_t {
  OnePage = 0,
  ReplaceAll = 1,
  FetchOnePage = 2,
  ConnectRequest = 3,
};

// The send panel of the sharing form: the serving boards discovery found,
// chosen by click or by dragging over them, and the four buttons that start a
// transfer to or from the chosen boards; then the progress of that transfer.
// The view shows these fields and hands every click to the handlers, and
// a tick every 100 ms while the panel wants one.
class TSendPanel : public TPanel {
 public:
  struct TItem {
    std::string Caption;
    bool Chosen = false;
    // The board's address and share port.
    std::string Board;
  };

  explicit TSendPanel(TNetF& net);
  ~TSendPanel() override;

  // The dialog opens on the send panel, its two options as the board's
  // configuration holds them, and discovery starts.
  void Open();
  // The dialog opens on the progress of a reply send already started; it
  // closes by itself once the send has ended without an error.
  void OpenReplyProgress();
  // The tick: answers of discovery and the transfer's progress.
  void Tick();
  // Whether the next tick has anything to do: the board's traffic waits
  // (while the dialog holds the board's tick), discovery has answers or
  // its query is due, a transfer runs or its progress moved since.
  bool WantsTick() const;
  // The dialog closed: discovery ends and the two options are kept in the
  // board's configuration.
  void Close();

  void UpdateSendList();
  void UpdateSendButtons();
  void SelectAllBtnClick() { ChooseAll(true); }
  void DeselectAllBtnClick() { ChooseAll(false); }
  // Choosing by dragging: the pressed item flips, every item passed over
  // takes its new state. -1 for no item under the pointer.
  void ListMouseDown(int item);
  void ListMouseMove(int item);
  void ListMouseUp();
  void DispHostNameAndIPAddrClick(bool on);
  void AutoSetSendBtnClick(bool on);
  void Send1PageToAllBtnClick(TSendButton button);
  // "メール送信": once confirmed, the main window writes the page out and
  // hands it to the mail client later, and the dialog closes.
  void SendMailBtnClick();
  void ProgressQuitBtnClick();
  void ProgressCloseBtnClick();
  // The title bar's close button and Escape: refused while the progress
  // panel is shown.
  void CloseQuery();

  std::string Caption = "送受信";
  std::vector<TItem> Items;
  bool DispHostNameAndIPAddr = false;
  // Pages sent carry a reply button; with nothing chosen the send buttons
  // only add it.
  bool AutoSetSendBtn = true;
  bool SendEnabled = false;
  bool FetchEnabled = false;
  // The progress panel replaces the send panel while a transfer reports.
  bool ProgressShown = false;
  bool CloseRequested = false;

 private:
  // The serving boards of the server list, in order.
  std::vector<const TServerEntry*> Boards() const;
  void ChooseAll(bool chosen);
  void SetChosen(int item, bool chosen);
  bool ValidItem(int item) const { return item >= 0 && item < static_cast<int>(Items.size()); }

  TNetF& Net;
  bool ClosesAfterSend = false;
  // The transfer progress the last tick saw.
  int SeenRevision = 0;
  int DragAnchor = -1;
  int DragLast = -1;
};

// Where a form of width x height goes when it takes the place of one at
// form: the same centre, moved back inside the work area, the left and top
// edges first.
TRect PlaceKeepingCentre(const TRect& form, int width, int height, const TRect& work);

// Shows the send panel modally while discovery runs (the command dialog's
// send button, the connection dialog's "送る" and a reply button without
// an address).
void ShowSendDialog();
// Shows the progress of a reply send modally until it ends.
void ShowReplyProgressDialog();
