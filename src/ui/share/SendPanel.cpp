/*
 * Drives the send panel of the sharing form. Open reads the two option bits from the board's
 * configuration, builds the server list and fills Items from its serving boards. Tick pumps the
 * board's and discovery's traffic and rebuilds Items when boards are found or leave, and WantsTick
 * tells the view whether another tick has work. Choices live in Items and survive rebuilds by
 * matching each board's address-and-port key. A send button turns the chosen keys into a
 * TSendMessageData queued on Net.Transfers and switches to the progress panel, and Close writes
 * the option bits back.
 */
#include "ui/share/SendPanel.h"

#include <algorithm>

#include "board/BackdropFreezer.h"
#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "core/Messages.h"
#include "net/Net.h"
#include "platform/ClockSource.h"
#include "script/CommandPosters.h"
#include "script/Values.h"

namespace {

// The send panel's two options in the configuration's sharing option bits.
constexpr std::int32_t kShowHostAndAddress = 0x100;
// Close clears and sets both bits as a pair, so every other bit of NetOptionBits passes through
// unchanged.
constexpr std::int32_t kAddReplyButton = 0x200;

// The board an item stands for: its address and share port.
std::string BoardKey(const TServerEntry& entry) {
  // The key keeps a choice across rebuilds and also names a transfer target, so two entries with
  // the same address and port count as one board; port 5000 gives a key ending in ":5000".
  return entry.Record.AddressText() + ":" + std::to_string(entry.Record.Port());
}

// With full set, the link name, host name and address are joined by spaces and trimmed after each
// step, so an empty part leaves no stray space, and ":port" ends the caption; otherwise the
// caption is the first non-empty of the three, without the port. E.g. an empty link name and host
// "pc1" give "pc1 <address>:<port>" in full and "pc1" short; all three empty give an empty short
// caption.
std::string BoardCaption(const TServerEntry& entry, bool full) {
  const THostRecord& r = entry.Record;
  if (full) {
    std::string caption(TrimText(r.LinkName()));
    caption = std::string(TrimText(caption + " " + r.HostName()));
    caption = std::string(TrimText(caption + " " + r.AddressText()));
    return std::string(TrimText(caption + ":" + std::to_string(r.Port())));
  }
  std::string caption(TrimText(r.LinkName()));
  if (caption.empty()) caption = std::string(TrimText(r.HostName()));
  if (caption.empty()) caption = std::string(TrimText(r.AddressText()));
  return caption;
}

}  // namespace

TSendPanel::TSendPanel(TNetF& net) : Net(net) {}

TSendPanel::~TSendPanel() = default;

// Resets the close and progress flags so a panel can be opened again. Without TmExeDM the two
// options keep their defaults: host hidden, reply button on. BuildServerList runs before
// UpdateSendList so the first fill sees the list.
void TSendPanel::Open() {
  CloseRequested = false;
  ProgressShown = false;
  Caption = "送受信";
  Items.clear();
  if (TmExeDM) {
    DispHostNameAndIPAddr = (TmExeDM->NetOptionBits & kShowHostAndAddress) != 0;
    AutoSetSendBtn = (TmExeDM->NetOptionBits & kAddReplyButton) != 0;
  }
  Net.BuildServerList();
  UpdateSendList();
}

// Goes straight to the progress panel without building the server list; ClosesAfterSend lets Tick
// close the dialog once Net.SendProgress.CloseAfterSend is set.
void TSendPanel::OpenReplyProgress() {
  CloseRequested = false;
  ProgressShown = true;
  ClosesAfterSend = true;
  Caption = "送受信";
}

// Both bits are cleared first and then set from the fields, so unticking an option clears its bit;
// the result goes out through the window's SetNetOptionBits.
void TSendPanel::Close() {
  Net.EndDiscovery();
  if (!TmExeDM) return;
  std::int32_t bits = TmExeDM->NetOptionBits & ~(kShowHostAndAddress | kAddReplyButton);
  if (DispHostNameAndIPAddr) bits |= kShowHostAndAddress;
  if (AutoSetSendBtn) bits |= kAddReplyButton;
  TmExeDM->Window().SetNetOptionBits(bits);
}

void TSendPanel::Tick() {
  // The dialog is mostly opened from inside the board's tick, which is held
  // while it runs: the traffic moves from here. Where the tick runs as well,
  // a second pass only moves it sooner.
  if (Net.Board) {
    Net.PumpServer();
    Net.PumpClient();
  }
  // A finished reply send closes the dialog before discovery is pumped, and nothing else in this
  // tick runs.
  if (ClosesAfterSend && Net.SendProgress.CloseAfterSend) {
    ProgressCloseBtnClick();
    return;
  }
  Net.PumpDiscovery();
  // TakeLeaveNews is called before the condition so its news is taken on every tick, even when
  // discovery news alone would rebuild the list; while the progress panel shows the list is left
  // alone.
  const bool left = Net.TakeLeaveNews();
  if ((Net.TakeDiscoveryNews() != TDiscoveryStep::Nothing || left) && !ProgressShown) UpdateSendList();
  // The news taken, the reply socket is watched again.
  Net.ArmWakeups();
  // ProgressShown is only ever turned on here; SeenRevision records the revision this tick saw, so
  // WantsTick stops asking once the progress stops moving.
  if (Net.SendProgress.Shown) ProgressShown = true;
  SeenRevision = Net.SendProgress.Revision;
}

// Each term matches work that Tick does: the board's traffic, discovery, running transfers, an
// unseen progress revision and the close-after-send check. When all are false the view's timer
// stops.
bool TSendPanel::WantsTick() const {
  return (Net.Board && Net.NeedsPump()) || Net.DiscoveryWaiting() || !Net.Transfers.empty() ||
         Net.SendProgress.Revision != SeenRevision || (ClosesAfterSend && Net.SendProgress.CloseAfterSend);
}

// The order follows Net.ServerList, and Items are built from the same call, so item i and board i
// are the same board while the server list is unchanged.
std::vector<const TServerEntry*> TSendPanel::Boards() const {
  std::vector<const TServerEntry*> boards;
  for (const TServerEntry& entry : Net.ServerList) {
    // This board, its joined boards and the board it joined are no targets.
    if (entry.Key == 'H' || entry.Key == 'C' || entry.Key == 'L') continue;
    if (entry.Record.ListLetter() != 'S') continue;
    boards.push_back(&entry);
  }
  return boards;
}

// Items are rebuilt from scratch each time, and a board's choice carries over only by its key.
// E.g. Items A (chosen) and B, then C found between them: the new list is A chosen, C not, B as
// before. A board that leaves and comes back starts unchosen.
void TSendPanel::UpdateSendList() {
  if (Net.ServerList.empty()) {
    Items.clear();
    UpdateSendButtons();
    return;
  }
  const std::vector<const TServerEntry*> boards = Boards();
  // A board keeps its choice when others are found or leave.
  std::vector<TItem> items(boards.size());
  for (std::size_t i = 0; i < boards.size(); ++i) {
    items[i].Caption = BoardCaption(*boards[i], DispHostNameAndIPAddr);
    items[i].Board = BoardKey(*boards[i]);
    const auto was = std::find_if(Items.begin(), Items.end(), [&](const TItem& item) { return item.Board == items[i].Board; });
    items[i].Chosen = was != Items.end() && was->Chosen;
  }
  Items = std::move(items);
  UpdateSendButtons();
}

// Send stays enabled with nothing chosen while AutoSetSendBtn is on, because the send handler then
// only adds the reply button; fetch needs a chosen board.
void TSendPanel::UpdateSendButtons() {
  const bool any = std::any_of(Items.begin(), Items.end(), [](const TItem& item) { return item.Chosen; });
  SendEnabled = any || AutoSetSendBtn;
  FetchEnabled = any;
}

void TSendPanel::ChooseAll(bool chosen) {
  for (TItem& item : Items) item.Chosen = chosen;
  UpdateSendButtons();
}

// Precondition: item is a valid index. ListMouseDown and ListMouseMove check it with ValidItem
// first.
void TSendPanel::SetChosen(int item, bool chosen) {
  Items[static_cast<std::size_t>(item)].Chosen = chosen;
  UpdateSendButtons();
}

// Both drag marks are cleared first, so a press on no item (-1) ends any drag. The anchor is set
// after the flip, and its new state is what ListMouseMove paints.
void TSendPanel::ListMouseDown(int item) {
  DragAnchor = -1;
  DragLast = -1;
  if (!ValidItem(item)) return;
  SetChosen(item, !Items[static_cast<std::size_t>(item)].Chosen);
  DragAnchor = item;
}

// DragLast skips repeated moves within one item, and the anchor is never repainted. E.g. a press
// on 2 flips it to chosen, and moves over 3 and 4 choose both; moving back onto 2 changes nothing.
void TSendPanel::ListMouseMove(int item) {
  if (!ValidItem(DragAnchor) || !ValidItem(item) || item == DragAnchor || item == DragLast) return;
  SetChosen(item, Items[static_cast<std::size_t>(DragAnchor)].Chosen);
  DragLast = item;
}

void TSendPanel::ListMouseUp() {
  DragAnchor = -1;
  DragLast = -1;
}

// Changing either option rebuilds the list, because captions depend on DispHostNameAndIPAddr and
// UpdateSendButtons reads AutoSetSendBtn.
void TSendPanel::DispHostNameAndIPAddrClick(bool on) {
  DispHostNameAndIPAddr = on;
  UpdateSendList();
}

void TSendPanel::AutoSetSendBtnClick(bool on) {
  AutoSetSendBtn = on;
  UpdateSendList();
}

// With nothing chosen no transfer starts, and with the reply option on only the reply button is
// added. The two whole-page buttons ask for a Yes before anything changes.
void TSendPanel::Send1PageToAllBtnClick(TSendButton button) {
  const bool any = std::any_of(Items.begin(), Items.end(), [](const TItem& item) { return item.Chosen; });
  if (!any) {
    if (AutoSetSendBtn) {
      ShowInfoMessage("送信先が指定されていません。送信ボタンの追加のみ行います。");
      Net.AddReplyButton();
    } else {
      ShowInfoMessage("送信先が指定されていません。");
    }
    return;
  }
  if (button == TSendButton::ReplaceAll && !AskYesCancel("送信先のページを全て削除して置き換えてよろしいですか？\r")) return;
  if (button == TSendButton::ConnectRequest && !AskYesCancel("接続先のページを全て削除して置き換えてよろしいですか？\r"))
    return;
  // The pages go out with a button that sends an answer back here.
  if (button != TSendButton::FetchOnePage && AutoSetSendBtn) Net.AddReplyButton();
  std::vector<std::string> targets;
  const std::vector<const TServerEntry*> boards = Boards();
  // Targets pair Items with Boards() by index, stop at the shorter of the two, and keep the key of
  // each chosen board.
  for (std::size_t i = 0; i < boards.size() && i < Items.size(); ++i)
    if (Items[i].Chosen) targets.push_back(BoardKey(*boards[i]));
  // ConnectRequest starts at RequestTake, FetchOnePage at FetchManyNext, and OnePage and
  // ReplaceAll at ManyNext.
  const TSendState first = button == TSendButton::ConnectRequest ? TSendState::RequestTake
                           : button == TSendButton::FetchOnePage ? TSendState::FetchManyNext
                                                                 : TSendState::ManyNext;
  auto transfer = std::make_unique<TSendMessageData>("", -1, first);
  transfer->Targets = std::move(targets);
  transfer->OnePage = button == TSendButton::OnePage || button == TSendButton::FetchOnePage;
  transfer->ReplaceAll = button == TSendButton::ReplaceAll;
  // The page sent shows what was behind it here; a fetch sends nothing.
  if (button != TSendButton::FetchOnePage) BackdropFreezer().FreezeCurrentPage();
  transfer->StartTime = ReadClockSource();
  // The progress is reset before the transfer is queued; Close stays disabled and Quit enabled
  // while it runs.
  Net.SendProgress = TSendProgress{};
  Net.SendProgress.CloseEnabled = false;
  Net.SendProgress.QuitEnabled = true;
  Net.Transfers.push_back(std::move(transfer));
  Net.ShowSendProgress(*Net.Transfers.back(), "送信開始", 0);
  // The view switches to the progress panel on its next Show.
  ProgressShown = true;
}

// The page is frozen before the command is posted, and the dialog closes without waiting for the
// command.
void TSendPanel::SendMailBtnClick() {
  if (!AskYesCancel("ページをメールまたはアプリに送信してよろしいですか？\r")) return;
  BackdropFreezer().FreezeCurrentPage();
  EngineCommandQueue().PostCommand(nullptr, nullptr, PostedCode(TCommandPoster::SendPanelMail));
  CloseRequested = true;
}

void TSendPanel::ProgressQuitBtnClick() {
  // Abort: every running transfer ends once its current target is served,
  // so no further board has its pages replaced.
  for (const auto& transfer : Net.Transfers)
    if (transfer->Targets.size() > transfer->NextTarget) transfer->Targets.resize(transfer->NextTarget);
  ProgressCloseBtnClick();
}

// Clearing Net's Shown flag as well keeps the next Tick from turning ProgressShown back on before
// the view closes.
void TSendPanel::ProgressCloseBtnClick() {
  ProgressShown = false;
  Net.SendProgress.Shown = false;
  CloseRequested = true;
}

// While progress shows, the request is ignored and CloseRequested keeps its value.
void TSendPanel::CloseQuery() {
  if (!ProgressShown) CloseRequested = true;
}

// E.g. a form from 900 with width 200 (centre 1000), new width 400, work 0..1024: left = 800, and
// 800 + 400 > 1024 moves it to 624; 624 is above 0, so it stays there.
TRect PlaceKeepingCentre(const TRect& form, int width, int height, const TRect& work) {
  const int centreX = form.left + form.Width() / 2;
  const int centreY = form.top + form.Height() / 2;
  int left = centreX - width / 2;
  int top = centreY - height / 2;
  if (left + width > work.right) left = work.right - width;
  if (top + height > work.bottom) top = work.bottom - height;
  left = std::max(left, work.left);
  top = std::max(top, work.top);
  return TRect{left, top, left + width, top + height};
}

// Without NetF nothing shows. Close runs however the modal loop ended, so discovery ends and the
// options are saved.
void ShowSendDialog() {
  if (!NetF) return;
  TSendPanel panel(*NetF);
  panel.Open();
  panel.ShowModal();
  panel.Close();
}

// Close is not called here, so the option bits are not written back.
void ShowReplyProgressDialog() {
  if (!NetF) return;
  TSendPanel panel(*NetF);
  panel.OpenReplyProgress();
  panel.ShowModal();
}
