// The reply button: it rides on a page sent to another board, and a press
// there sends that board's page back to the address in its text, the button
// naming the answering board meanwhile.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/InputFixture.h"
#include "app/MainFormSendHost.h"
#include "app/ProgramHosts.h"
#include "app/PartCommands.h"
#include "net/FreePort.h"
#include "net/Net.h"
#include "net/TestNetView.h"
#include "parts/TextObjData.h"
#include "parts/table/TableObjData.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "support/WaitUntil.h"

namespace {

class ReplyButton : public InputTest {
 protected:
  ReplyButton() {
    for (int& port : netView.Share.Ports) port = FreePort();
    SetSendBoardHost(&sendHost);
    net.StartForBoard(main.ShownBoard());
    EXPECT_TRUE(WaitUntil([&] {
      Tick(10);
      return net.IsServing();
    }));
  }
  ~ReplyButton() override { SetSendBoardHost(nullptr); }
  void Tick(int ms) {
    clock.Advance(ms);
    net.PumpServer();
    net.PumpClient();
  }
  bool TickUntilSent() {
    return WaitUntil([&] {
      Tick(10);
      return net.Transfers.empty();
    });
  }
  // The reply buttons on the board's current page.
  std::vector<TObj*> Buttons() const {
    std::vector<TObj*> found;
    TObj* board = main.ShownBoard();
    if (const TStateList* states = board->StatesOf(board->CurPage))
      for (const auto& state : *states)
        // Part names are unique on a board: the second is "Send1".
        if (state->Child && state->Child->Name.rfind("Send", 0) == 0) found.push_back(state->Child);
    return found;
  }
  std::string Own() const { return net.OwnSendText(); }

  TProgramHosts hosts;
  // The statements' compiler and runner.
  TPrintF print;
  TProgF prog;
  TTestNetView netView;
  TMainFormSendHost sendHost{main};
  TNetF net;
};

TEST_F(ReplyButton, IsAPushButtonWithItsFaceInTheCornerOnlyOncePerPage) {
  dm.ButtonRects[1] = {0, 0, 20, 20};
  net.AddReplyButton();
  net.AddReplyButton();
  const std::vector<TObj*> buttons = Buttons();
  ASSERT_EQ(buttons.size(), 1u);
  TObj* button = buttons[0];
  EXPECT_EQ(button->Kind, kKindTable);
  ASSERT_TRUE(button->GetTypeData<TTableObjData>());
  EXPECT_TRUE(button->GetTypeData<TTableObjData>()->HasPushButton());
  EXPECT_EQ(button->Text, Own());
  EXPECT_EQ(Own().rfind("Send,", 0), 0u);
  EXPECT_EQ(button->Source, "if(@d){@d=0,@Set(\"Message\",@t);}\r\n");
  ASSERT_EQ(button->Children.size(), 1u);
  TObj* face = button->Children.front();
  ASSERT_NE(face->GetTypeData<TTextObjData>(), nullptr);
  EXPECT_EQ(face->GetTypeData<TTextObjData>()->GetText(), "送る");
  EXPECT_EQ(face->X, 0);
  EXPECT_EQ(face->Y, 0);
  EXPECT_GT(face->Width, 0);
  EXPECT_EQ(button->Width, face->Width + 16);
  EXPECT_EQ(button->Height, face->Height + 16);
  EXPECT_EQ(button->X, kWidth / 2 - button->Width / 2 - 20);
  EXPECT_EQ(button->Y, kHeight / 2 - button->Height / 2 - 20);

  // Any button whose text begins with "send" counts, in any letter case.
  button->SetText("SEND,somewhere");
  net.AddReplyButton();
  EXPECT_EQ(Buttons().size(), 1u);
  // On a page of its own a second one is made.
  main.ShownBoard()->InsertPage(1, "", 21);
  main.ShownBoard()->SetPagePosition(1);
  net.AddReplyButton();
  EXPECT_EQ(Buttons().size(), 1u);
  EXPECT_NE(Buttons()[0], button);
}

// The page goes out with its button; on the receiving side the button's
// message sends the shown page back, carrying a button that names the
// answering board, and the pressed button shows its old text afterwards.
TEST_F(ReplyButton, AReceivedButtonsMessageSendsThePageBack) {
  net.AddReplyButton();
  ASSERT_EQ(Buttons().size(), 1u);
  // The page travels over loopback to this very board, so the button must
  // name it by its loopback address to be answered like another board.
  const std::string back = "Send,127.0.0.1:" + std::to_string(net.SharePort);
  ASSERT_NE(back, Own());
  Buttons()[0]->SetText(back);
  const auto send = [&] {
    auto t = std::make_unique<TSendMessageData>("", -1, TSendState::ManyNext);
    t->Targets = {back.substr(5)};
    t->OnePage = true;
    net.Transfers.push_back(std::move(t));
  };
  send();
  ASSERT_TRUE(TickUntilSent());
  TObj* board = main.ShownBoard();
  ASSERT_EQ(board->PageCount(), 2);

  // The received page, with the button that came with it.
  board->SetPagePosition(1);
  main.ProcessPending();
  std::vector<TObj*> received = Buttons();
  ASSERT_EQ(received.size(), 1u);
  TObj* button = received[0];
  EXPECT_EQ(button->Text, back);

  // What the button's statement does once pressed: its text becomes the
  // run engine's message.
  sim.StartRun(board);
  main.Parts().RunPartMessage(button, button->Text);
  ASSERT_EQ(net.Transfers.size(), 1u) << "the message started no send";
  EXPECT_EQ(net.Transfers[0]->Targets, std::vector<std::string>{back.substr(5)});
  EXPECT_TRUE(net.Transfers[0]->OnePage);
  // Meanwhile the button names the answering board.
  EXPECT_EQ(button->Text, Own());
  ASSERT_TRUE(TickUntilSent());
  EXPECT_EQ(button->Text, back);
  ASSERT_EQ(board->PageCount(), 3);
  board->SetPagePosition(2);
  received = Buttons();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0]->Text, Own());
  EXPECT_EQ(net.SendProgress.Label, "送信終了 正常 1台 エラー 0台");
}

}  // namespace
