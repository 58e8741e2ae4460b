// The send panel: which boards it lists and how they read, choosing by click
// and drag, the buttons' enabling, the transfer each button starts, the
// confirmations, abort and closing, mail, and the part message "Send".

#include <gtest/gtest.h>

#include <functional>

#include "board/BackdropFreezer.h"
#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "model/Obj.h"
#include "net/Net.h"
#include "net/LoopbackPair.h"
#include "net/ReadinessLoop.h"
#include "net/RecordingSendHost.h"
#include "net/SharingProgram.h"
#include "net/TestNetView.h"
#include "script/PrintF.h"
#include "support/FakeClock.h"
#include "support/NeutralEngineHost.h"
#include "support/RecordingDesktop.h"
#include "ui/share/SendPanel.h"

namespace {

// The key says which kind of entry it is: 'H' for this board, 'C' for the board it has joined and
// 'S' for a serving board. The list letter defaults to 'S'; Build's last argument is true only for
// that letter, and 'H' marks a board that hides itself from the list.
TServerEntry Entry(char key, const std::string& address, int port, const std::string& host, const std::string& name,
                   char letter = 'S') {
  TServerEntry e;
  e.Key = key;
  e.Record.Build(address, host, name, letter == 'S');
  e.Record.SetPort(port);
  e.Record.SetListLetter(letter);
  return e;
}

// Installs itself as the engine host for its lifetime and records each command code posted, so a
// test can see what the panel asked the main window to do.
class TPostingHost : public TNeutralEngineHost {
 public:
  TPostingHost() { SetEngineHost(this); }
  ~TPostingHost() override { SetEngineHost(nullptr); }
  void PostCommand(TCommandValue, TCommandValue, TCommandCode code) override { Posted.push_back(code); }
  std::vector<TCommandCode> Posted;
};

// Counts the main window's freezing of what shows behind the current page,
// telling the test at each.
class TCountingFreezer : public TBackdropFreezer {
 public:
  // Installs itself for its lifetime and removes itself when destroyed, so no freezer outlives its
  // test.
  TCountingFreezer() { SetBackdropFreezer(this); }
  ~TCountingFreezer() override { SetBackdropFreezer(nullptr); }
  void FreezeCurrentPage() override {
    ++Freezes;
    // OnFreeze runs at the moment of freezing, so the test can record what had already happened by
    // then, such as transfers queued or commands posted.
    if (OnFreeze) OnFreeze();
  }
  int Freezes = 0;
  // Empty by default; FreezeCurrentPage then only counts.
  std::function<void()> OnFreeze;
};

// The panel is declared after the network form because it holds a reference to it, and members are
// built in declaration order.
class SendPanel : public testing::Test {
 protected:
  void SetUp() override {
    // Seven entries give four listed boards. This board, the joined board and the hidden board are
    // left out. The remaining four cover a name, a host only, an address only, and a name with the
    // default port.
    net.ServerList = {Entry('H', "192.168.5.1", 55089, "pc-me", "me"),
                      Entry('C', "192.168.5.9", 55089, "pc-c", "joined"),
                      Entry('S', "192.168.5.20", 55188, "pc-a", "room 1"),
                      Entry('S', "192.168.5.21", 55089, "pc-hidden", "hidden", 'H'),
                      Entry('S', "192.168.5.22", 55289, "pc-b", ""),
                      Entry('S', "192.168.5.23", 55089, "", ""),
                      Entry('S', "192.168.5.24", 55089, "pc-d", "room 4")};
    // A new configuration has the reply-button option off.
    panel.AutoSetSendBtnClick(false);
  }
  // The chosen flags of the listed items in list order, for comparing against a whole expected
  // vector.
  std::vector<bool> Chosen() const {
    std::vector<bool> chosen;
    for (const auto& item : panel.Items) chosen.push_back(item.Chosen);
    return chosen;
  }

  TFakeClock clock;
  TPrintF print;
  TTestNetView view;
  TRecordingDesktop desktop;
  TNetF net;
  TSendPanel panel{net};
};

TEST_F(SendPanel, ListsServingBoardsByNameThenHostThenAddress) {
  std::vector<std::string> captions;
  // A board is captioned by its name, then its host when it has no name, then its address.
  for (const auto& item : panel.Items) captions.push_back(item.Caption);
  // Not this board, not its joined board, not a board that hides itself.
  EXPECT_EQ(captions, (std::vector<std::string>{"room 1", "pc-b", "192.168.5.23", "room 4"}));

  // With hosts and addresses shown, each caption joins the name, host and address:port that are
  // present and skips empty ones.
  panel.DispHostNameAndIPAddrClick(true);
  captions.clear();
  for (const auto& item : panel.Items) captions.push_back(item.Caption);
  EXPECT_EQ(captions, (std::vector<std::string>{"room 1 pc-a 192.168.5.20:55188", "pc-b 192.168.5.22:55289",
                                                "192.168.5.23:55089", "room 4 pc-d 192.168.5.24:55089"}));
}

TEST_F(SendPanel, ListFollowsTheServerList) {
  // A press alone chooses the item, so the choice below has to survive the refresh.
  panel.ListMouseDown(0);
  net.ServerList.push_back(Entry('S', "192.168.5.30", 55089, "pc-e", "room 5"));
  panel.UpdateSendList();
  ASSERT_EQ(panel.Items.size(), 5u);
  EXPECT_EQ(panel.Items[4].Caption, "room 5");
  EXPECT_TRUE(panel.Items[0].Chosen) << "a board found later keeps the choices made";
  net.ServerList.clear();
  panel.UpdateSendList();
  // An empty list leaves nothing to choose and disables sending.
  EXPECT_TRUE(panel.Items.empty());
  EXPECT_FALSE(panel.SendEnabled);
}

// Joined to a board the list shows as serving, with the panel open inside
// the board's held tick: when that board closes the connection it leaves the
// list at once, and the other boards keep their choices.
TEST(SendPanelLeaving, TheJoinedHostThatClosesLeavesTheListAndTheChoicesStay) {
  TSharingProgram program;
  TRecordingDesktop desktop;
  TObj board{nullptr, "board", kKindControl, 0};
  board.InsertPage(1, "", 21);
  TNetF net;
  net.Board = &board;
  // The readiness loop drives the real sockets. The test connects over loopback to a listener it
  // owns, so closing the accepted socket stands for the host going away.
  TReadinessLoop loop(net);
  int port = 0;
  const int listener = LoopbackListener(port);
  ASSERT_GE(listener, 0);
  THostRecord host;
  host.Build("127.0.0.1", "pc-host", "host", true);
  host.SetPort(port);
  net.ConnectToHost(host);
  int accepted = -1;
  // The loop runs until the listener has accepted and the network form reports it has joined.
  // Accepting is retried on each turn until it succeeds.
  ASSERT_TRUE(loop.RunUntil([&] {
    if (accepted < 0) accepted = accept(listener, nullptr, nullptr);
    return accepted >= 0 && net.State == TShareState::Joined;
  }));
  net.ServerList = {Entry('H', "192.168.5.1", 55089, "pc-me", "me"),
                    Entry('S', "192.168.5.20", 55188, "pc-a", "room 1"),
                    Entry('S', "127.0.0.1", port, "pc-host", "host"),
                    Entry('S', "192.168.5.24", 55089, "pc-d", "room 4")};
  TSendPanel panel(net);
  panel.AutoSetSendBtnClick(false);
  // This board ('H') is left out, so three boards remain, and the joined host is among them
  // because its entry says it serves.
  ASSERT_EQ(panel.Items.size(), 3u);
  // Chooses item 2, "room 4", which has to keep its choice when the host before it leaves.
  panel.ListMouseDown(2);
  panel.ListMouseUp();

  close(accepted);
  // Runs the loop while the panel holds its tick, until the closed connection has taken the host
  // out of the list.
  ASSERT_TRUE(loop.RunHeldUntil(panel, [&] { return panel.Items.size() == 2; }));
  EXPECT_EQ(panel.Items[0].Caption, "room 1");
  EXPECT_FALSE(panel.Items[0].Chosen);
  EXPECT_EQ(panel.Items[1].Caption, "room 4");
  EXPECT_TRUE(panel.Items[1].Chosen);
  // Fetching stays enabled because "room 4" is still chosen.
  EXPECT_TRUE(panel.FetchEnabled);
  close(listener);
}

TEST_F(SendPanel, ClickFlipsAndDragPaintsTheAnchorsNewState) {
  EXPECT_FALSE(panel.SendEnabled);
  EXPECT_FALSE(panel.FetchEnabled);
  panel.SelectAllBtnClick();
  EXPECT_EQ(Chosen(), (std::vector<bool>{true, true, true, true}));
  EXPECT_TRUE(panel.SendEnabled);
  EXPECT_TRUE(panel.FetchEnabled);

  // From a chosen item over the three others: all four unchosen.
  panel.ListMouseDown(0);
  for (int item : {1, 1, 2, 3, 2}) panel.ListMouseMove(item);
  panel.ListMouseUp();
  EXPECT_EQ(Chosen(), (std::vector<bool>{false, false, false, false}));
  EXPECT_FALSE(panel.SendEnabled);

  // After the release a move paints nothing; a press on no item starts no drag.
  panel.ListMouseMove(2);
  // A press at -1 is on no item, so no drag starts and the move that follows changes nothing.
  panel.ListMouseDown(-1);
  panel.ListMouseMove(1);
  EXPECT_EQ(Chosen(), (std::vector<bool>{false, false, false, false}));

  // Item 2 was unchosen, so the press chooses it and the drag over item 3 chooses that one too.
  panel.ListMouseDown(2);
  panel.ListMouseMove(3);
  panel.ListMouseUp();
  EXPECT_EQ(Chosen(), (std::vector<bool>{false, false, true, true}));
  panel.DeselectAllBtnClick();
  EXPECT_EQ(Chosen(), (std::vector<bool>{false, false, false, false}));
}

TEST_F(SendPanel, NothingChosenStartsNothingAndAddsAReplyButtonOnlyWithItsOption) {
  TRecordingSendHost host;
  struct TCase {
    bool ReplyOption;
    const char* Message;
    std::size_t Buttons;
  };
  const std::vector<TCase> cases = {
      {false, "送信先が指定されていません。", 0},
      {true, "送信先が指定されていません。送信ボタンの追加のみ行います。", 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.ReplyOption);
    // Cleared for each case so the count covers only this click.
    host.ReplyButtons.clear();
    const std::size_t boxes = desktop.boxes().size();
    panel.AutoSetSendBtnClick(c.ReplyOption);
    // With the option the send buttons stay usable to add the button alone.
    EXPECT_EQ(panel.SendEnabled, c.ReplyOption);
    EXPECT_FALSE(panel.FetchEnabled);
    panel.Send1PageToAllBtnClick(TSendButton::OnePage);
    ASSERT_EQ(desktop.boxes().size(), boxes + 1);
    EXPECT_EQ(desktop.boxes().back().text, c.Message);
    EXPECT_EQ(host.ReplyButtons.size(), c.Buttons);
    EXPECT_TRUE(net.Transfers.empty());
    EXPECT_FALSE(panel.ProgressShown);
  }
  // A board that does not serve has no address to put in the button.
  EXPECT_EQ(host.ReplyButtons, std::vector<std::string>{"Send"});
}

TEST_F(SendPanel, PagesSentGoWithAReplyButtonAndFetchesOrCancelledSendsAddNone) {
  TRecordingSendHost host;
  panel.AutoSetSendBtnClick(true);
  // Chooses item 1 by a press.
  panel.ListMouseDown(1);
  struct TCase {
    TSendButton Button;
    bool Confirm;
    std::size_t Buttons;
  };
  // Fetches add no reply button even when confirmed. Confirmed sends of pages, and the connect
  // request, each add one. A cancelled replacement starts nothing and adds nothing.
  const std::vector<TCase> cases = {{TSendButton::FetchOnePage, true, 0},
                                    {TSendButton::ReplaceAll, false, 0},
                                    {TSendButton::OnePage, true, 1},
                                    {TSendButton::ReplaceAll, true, 1},
                                    {TSendButton::ConnectRequest, true, 1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Button));
    host.ReplyButtons.clear();
    net.Transfers.clear();
    // Only replacing all pages and the connect request ask for confirmation, so a press is queued
    // only for those; the other buttons would leave it unused.
    if (c.Button == TSendButton::ReplaceAll || c.Button == TSendButton::ConnectRequest)
      desktop.Press(c.Confirm ? "はい(&Y)" : "キャンセル");
    panel.Send1PageToAllBtnClick(c.Button);
    EXPECT_EQ(host.ReplyButtons.size(), c.Buttons);
    EXPECT_EQ(net.Transfers.size(), c.Confirm ? 1u : 0u);
  }
}

TEST_F(SendPanel, TheTwoOptionsAreLoadedFromAndKeptInTheConfiguration) {
  TTmExeDM dm;
  // Bits 0x20 and 0x400 belong to other options and have to come through unchanged. 0x100 holds
  // the names option and 0x200 the reply-button option.
  const std::int32_t others = 0x20 | 0x400;
  struct TCase {
    std::int32_t Stored;
    bool Names, Reply;
  };
  for (const TCase& c : std::vector<TCase>{{0, false, false}, {0x100, true, false}, {0x200, false, true}, {0x300, true, true}}) {
    SCOPED_TRACE(c.Stored);
    dm.NetOptionBits = others | c.Stored;
    panel.Open();
    EXPECT_EQ(panel.DispHostNameAndIPAddr, c.Names);
    EXPECT_EQ(panel.AutoSetSendBtn, c.Reply);
    panel.DispHostNameAndIPAddrClick(!c.Names);
    panel.AutoSetSendBtnClick(!c.Reply);
    panel.Close();
    // Each option is flipped before closing, so both bits are inverted. Stored 0x100 is written
    // back as 0x20 | 0x400 | 0x200, because 0x300 & ~0x100 = 0x200.
    EXPECT_EQ(dm.NetOptionBits, others | (0x300 & ~c.Stored));
  }
}

TEST(SendPanelPlace, KeepsTheCentreInsideTheWorkArea) {
  const TRect work{0, 30, 1920, 1080};
  struct TCase {
    TRect Form;
    int W, H;
    TRect Expected;
  };
  const std::vector<TCase> cases = {
      {{100, 100, 500, 400}, 200, 100, {200, 200, 400, 300}},      // same centre
      {{-300, 0, 100, 100}, 600, 300, {0, 30, 600, 330}},          // left and top back in
      {{1700, 900, 1900, 1060}, 400, 300, {1520, 780, 1920, 1080}},  // right and bottom back in
      {{0, 0, 100, 100}, 2500, 1200, {0, 30, 2500, 1230}},         // too large: left and top stay reachable
  };
  for (const TCase& c : cases) {
    // The new size is centred on the old form's centre and then moved back into the work area. In
    // the second case the centre is (-100, 50), so 600 x 300 gives left -400 and top -100, which
    // are moved to 0 and 30. When the size cannot fit, the left and top edges win.
    const TRect to = PlaceKeepingCentre(c.Form, c.W, c.H, work);
    EXPECT_EQ(to, c.Expected) << to.left << "," << to.top << "," << to.right << "," << to.bottom;
  }
}

TEST_F(SendPanel, EachButtonStartsItsTransferToTheChosenBoardsInListOrder) {
  struct TCase {
    TSendButton Button;
    const char* Confirmation;  // null: none asked
    TSendState First;
    bool OnePage;
    bool ReplaceAll;
  };
  const TCase cases[] = {
      {TSendButton::OnePage, nullptr, TSendState::ManyNext, true, false},
      {TSendButton::ReplaceAll, "送信先のページを全て削除して置き換えてよろしいですか？\r", TSendState::ManyNext, false, true},
      {TSendButton::FetchOnePage, nullptr, TSendState::FetchManyNext, true, false},
      {TSendButton::ConnectRequest, "接続先のページを全て削除して置き換えてよろしいですか？\r", TSendState::RequestTake, false,
       false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Button));
    net.Transfers.clear();
    const std::size_t before = desktop.boxes().size();
    panel.ProgressShown = false;
    // Items 3 and then 1 are chosen, yet the targets follow list order: item 1 (pc-b) comes before
    // item 3 (room 4).
    panel.DeselectAllBtnClick();
    panel.ListMouseDown(3);
    panel.ListMouseUp();
    panel.ListMouseDown(1);
    panel.ListMouseUp();
    if (c.Confirmation) desktop.Press("はい(&Y)");
    panel.Send1PageToAllBtnClick(c.Button);
    ASSERT_EQ(desktop.boxes().size() - before, c.Confirmation ? 1u : 0u);
    if (c.Confirmation) {
      EXPECT_EQ(desktop.boxes().back().text, c.Confirmation);
    }
    ASSERT_EQ(net.Transfers.size(), 1u);
    const TSendMessageData& t = *net.Transfers[0];
    EXPECT_EQ(t.State, c.First);
    EXPECT_EQ(t.Targets, (std::vector<std::string>{"192.168.5.22:55289", "192.168.5.24:55089"}));
    EXPECT_EQ(t.OnePage, c.OnePage);
    EXPECT_EQ(t.ReplaceAll, c.ReplaceAll);
    // A started transfer shows the progress with only its quit button usable, so the panel cannot
    // be closed in the middle.
    EXPECT_TRUE(panel.ProgressShown);
    EXPECT_TRUE(net.SendProgress.Shown);
    EXPECT_EQ(net.SendProgress.Label, "送信開始");
    EXPECT_FALSE(net.SendProgress.CloseEnabled);
    EXPECT_TRUE(net.SendProgress.QuitEnabled);
  }
}

TEST_F(SendPanel, CancelledConfirmationStartsNothing) {
  panel.SelectAllBtnClick();
  for (TSendButton button : {TSendButton::ReplaceAll, TSendButton::ConnectRequest}) {
    const std::size_t before = desktop.boxes().size();
    desktop.Press("キャンセル");
    panel.Send1PageToAllBtnClick(button);
    // Each button asks once and starts nothing when cancelled.
    EXPECT_EQ(desktop.boxes().size() - before, 1u);
  }
  EXPECT_TRUE(net.Transfers.empty());
  EXPECT_FALSE(panel.ProgressShown);
  EXPECT_FALSE(net.SendProgress.Shown);
}

TEST_F(SendPanel, ClosingIsRefusedWhileTheProgressShowsAndAbortStopsAfterTheCurrentBoard) {
  // With no progress showing, closing is accepted.
  panel.CloseQuery();
  EXPECT_TRUE(panel.CloseRequested) << "the send panel itself closes";
  panel.CloseRequested = false;

  panel.SelectAllBtnClick();
  desktop.Press("はい(&Y)");
  panel.Send1PageToAllBtnClick(TSendButton::ReplaceAll);
  ASSERT_EQ(net.Transfers.size(), 1u);
  panel.CloseQuery();
  EXPECT_FALSE(panel.CloseRequested);

  // The second board is being served: it is finished, the others are not
  // touched.
  net.Transfers[0]->NextTarget = 2;
  panel.ProgressQuitBtnClick();
  EXPECT_TRUE(panel.CloseRequested);
  EXPECT_FALSE(panel.ProgressShown);
  ASSERT_EQ(net.Transfers.size(), 1u);
  EXPECT_EQ(net.Transfers[0]->Targets, (std::vector<std::string>{"192.168.5.20:55188", "192.168.5.22:55289"}));
}

TEST_F(SendPanel, MailIsPostedOnlyOnceConfirmed) {
  TPostingHost host;
  {
    const std::size_t before = desktop.boxes().size();
    desktop.Press("キャンセル");
    panel.SendMailBtnClick();
    ASSERT_EQ(desktop.boxes().size() - before, 1u);
    // Cancelling the mail confirmation posts no command and leaves the panel open.
    EXPECT_EQ(desktop.boxes().back().text, "ページをメールまたはアプリに送信してよろしいですか？\r");
  }
  EXPECT_TRUE(host.Posted.empty());
  EXPECT_FALSE(panel.CloseRequested);
  desktop.Press("はい(&Y)");
  panel.SendMailBtnClick();
  // Once confirmed, exactly one mail command is posted and the panel asks to close.
  EXPECT_EQ(host.Posted, (std::vector<TCommandCode>{TCommandCode::MailBoard}));
  EXPECT_TRUE(panel.CloseRequested);
}

TEST_F(SendPanel, APageSentKeepsWhatShowsBehindItBeforeItGoesAndAFetchOrACancelFreezesNothing) {
  TCountingFreezer freezer;
  std::size_t queuedWhenFrozen = 0;
  // 99 is a marker that no freeze happened. A freeze records how many transfers were queued, which
  // has to be 0: what shows behind the page is frozen before the transfer is queued.
  freezer.OnFreeze = [&] { queuedWhenFrozen = net.Transfers.size(); };
  struct TCase {
    TSendButton Button;
    bool Chosen;
    bool Confirm;
    int Freezes;
  };
  // Freezing happens only when pages actually go out. Sending with nothing chosen, fetching, and a
  // cancelled replacement or connect request all freeze nothing.
  const TCase cases[] = {{TSendButton::OnePage, false, true, 0},       {TSendButton::FetchOnePage, true, true, 0},
                         {TSendButton::ReplaceAll, true, false, 0},    {TSendButton::OnePage, true, true, 1},
                         {TSendButton::ReplaceAll, true, true, 1},     {TSendButton::ConnectRequest, true, true, 1},
                         {TSendButton::ConnectRequest, true, false, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.Button) << (c.Chosen ? " chosen" : "")
                                    << (c.Confirm ? " confirmed" : ""));
    net.Transfers.clear();
    panel.ProgressShown = false;
    freezer.Freezes = 0;
    queuedWhenFrozen = 99;
    if (c.Chosen)
      panel.SelectAllBtnClick();
    else
      panel.DeselectAllBtnClick();
    if (c.Chosen && (c.Button == TSendButton::ReplaceAll || c.Button == TSendButton::ConnectRequest))
      desktop.Press(c.Confirm ? "はい(&Y)" : "キャンセル");
    panel.Send1PageToAllBtnClick(c.Button);
    EXPECT_EQ(freezer.Freezes, c.Freezes);
    if (c.Freezes) {
      EXPECT_EQ(queuedWhenFrozen, 0u);
    }
  }
}

TEST_F(SendPanel, MailedPagesKeepWhatShowsBehindThemOnceConfirmed) {
  TPostingHost host;
  TCountingFreezer freezer;
  std::size_t postedWhenFrozen = 99;
  // The freeze has to come before the mail command is posted, so the count seen at the freeze is
  // 0.
  freezer.OnFreeze = [&] { postedWhenFrozen = host.Posted.size(); };
  desktop.Press("キャンセル");
  panel.SendMailBtnClick();
  EXPECT_EQ(freezer.Freezes, 0);
  desktop.Press("はい(&Y)");
  panel.SendMailBtnClick();
  EXPECT_EQ(freezer.Freezes, 1);
  EXPECT_EQ(postedWhenFrozen, 0u);
  EXPECT_EQ(host.Posted.size(), 1u);
}

TEST_F(SendPanel, ReplyProgressClosesByItselfOnlyAfterAnErrorFreeSend) {
  // Reply progress counts as progress, so closing is refused while it shows.
  panel.OpenReplyProgress();
  EXPECT_TRUE(panel.ProgressShown);
  panel.CloseQuery();
  EXPECT_FALSE(panel.CloseRequested);
  // A tick closes the panel only once the send has ended without errors and set CloseAfterSend.
  panel.Tick();
  EXPECT_FALSE(panel.CloseRequested);
  net.SendProgress.CloseAfterSend = true;
  panel.Tick();
  EXPECT_TRUE(panel.CloseRequested);
}

TEST_F(SendPanel, PartMessageWithoutAddressOpensTheSendPanel) {
  TRecordingSendHost host;
  TObj board{nullptr, "board", kKindControl, 0};
  TObj* button = new TObj(&board, "Send", kKindControl, 0);
  // "Send" with no address opens the send panel and returns 1 without starting a transfer. "Send,"
  // with an empty address returns 0 and opens nothing.
  EXPECT_EQ(net.SendFromButton(button, "Send"), 1);
  EXPECT_EQ(host.SendPanelsOpened, 1);
  EXPECT_TRUE(net.Transfers.empty());
  EXPECT_EQ(net.SendFromButton(button, "Send,"), 0);
  EXPECT_EQ(host.SendPanelsOpened, 1);

  // With an address the transfer goes straight to it under the reply progress, and the panel is
  // not opened again.
  EXPECT_EQ(net.SendFromButton(button, "Send,127.0.0.1:55089"), 1);
  EXPECT_EQ(host.SendPanelsOpened, 1);
  EXPECT_EQ(host.ReplyProgressShown, 1);
  ASSERT_EQ(net.Transfers.size(), 1u);
  EXPECT_EQ(net.Transfers[0]->Targets, (std::vector<std::string>{"127.0.0.1:55089"}));
}

}  // namespace
