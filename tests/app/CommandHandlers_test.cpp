// Every command that a menu item, a button, a key, a statement, a dialog
// button or a gesture can post has a handler in the main window's
// dispatcher, but for those listed below with the work that builds them; a
// menu item whose command has none is shown disabled.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "app/AppFixture.h"
#include "app/ProgramHosts.h"
#include "app/CommandDispatcher.h"
#include "app/CommandQueue.h"
#include "app/KeyRouting.h"
#include "model/Connector.h"
#include "board/BoardMenu.h"
#include "platform/VirtualKeys.h"
#include "script/CommandHandlers.h"
#include "script/CommandPosters.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "ui/panels/AnimEditF.h"

namespace {

using C = TCommandCode;

// The codes that are posted and not run yet, each with the open issue that
// builds its handler. An issue that lands takes its codes off; the list ends
// empty.
const std::map<TCommandCode, std::string> kAwaitingHandlers = {
};

class CommandHandlers : public AppTest {
 protected:
  CommandHandlers() {
    board = LaidOutBoard(784, 561);
  }

  // The part that sources act on; the walk deletes it on its way, and a new
  // one stands in.
  TObj* Part() {
    if (!part) {
      part = new TObj(board, "P", kKindText, 0);
      part->Width = 100, part->Height = 40;
    }
    return part.Get();
  }

  // Notes what the source posted, under its name, and drops it unrun.
  void Collect(const std::string& source) {
    for (const TEventData& item : main.Commands().Queued()) Posted[item.Code].insert(source);
    main.Commands().Clear();
  }

  // Every item of the board menu, with nothing and with a part selected,
  // chosen as though it were enabled.
  void ChooseEveryMenuItem() {
    for (const bool withPart : {false, true}) {
      sim.SelectPart(withPart ? Part() : nullptr);
      dm.TmPopupMenuPopup();
      std::function<void(const TMenuItem&)> choose = [&](const TMenuItem& item) {
        for (const TMenuItem& child : item.Children) choose(child);
        if (!item.Children.empty() || item.Id == TMenuItemId::Separator) return;
        TMenuItem enabled = item;
        enabled.Enabled = true;
        dm.MenuItemClick(enabled);
        Collect("menu item " + item.Name);
      };
      const TMenuItem menu = dm.TmPopupMenu;
      choose(menu);
    }
    sim.SelectPart(nullptr);
  }

  // Every key down and up, and every character, alone and with the
  // modifiers.
  void PressEveryKey() {
    const int kModifiers[] = {0, kShiftKey, kCtrlKey, kCtrlKey | kShiftKey, kAltKey};
    for (const int modifiers : kModifiers) {
      const auto shift = static_cast<std::uint16_t>(modifiers);
      for (int code = 1; code < 256; ++code) {
        // The quit and window keys are the desktop's.
        if ((shift & kAltKey) && code == kVkF4) continue;
        int key = code;
        main.Keys().FormKeyDown(key, shift);
        key = code;
        main.Keys().FormKeyUp(key, shift);
        Collect("key " + std::to_string(code) + " with modifiers " + std::to_string(shift));
      }
    }
    for (char32_t character = 1; character < 128; ++character) {
      char32_t key = character;
      main.Keys().FormKeyPress(key);
      Collect("character " + std::to_string(static_cast<int>(character)));
    }
  }

  // Every button of the tool bar, clicked, and clicked again.
  void ClickEveryToolButton() {
    for (int number = 0; number < CodeNumber(ToolButtonCode::None); ++number) {
      if (dm.FindButtonSlot(static_cast<ToolButtonCode>(number)) < 0) continue;
      for (int click = 0; click < 2; ++click) {
        dm.PointerDown(number, 0, 256, nullptr);
        dm.PointerUp(number, 0, 256, nullptr);
      }
      Collect("tool button " + std::to_string(number));
    }
  }

  // Every quick button of every kind, over the selected part.
  void PressEveryQuickButton() {
    for (int kind = 1; kind <= static_cast<int>(TQuickKind::Dialog); ++kind) {
      for (int index = 0; index < TTmExeDM::kMaxQuickButtons; ++index) {
        sim.SelectPart(Part());
        dm.QuickButtons.Kind = static_cast<TQuickKind>(kind);
        dm.QuickButtons.Count = 6;
        dm.QuickButtons.PressedIndex = index;
        dm.ReleaseQuickButton();
        Collect("quick button " + std::to_string(index) + " of kind " + std::to_string(kind));
      }
    }
    sim.SelectPart(nullptr);
  }

  // Statements that name parts which do not exist yet.
  void CompileStatements() {
    TPrintF print;
    TProgF prog;
    for (const char* source : {"y = B@apples;", "y = ..C@pears;"}) {
      Part()->Source = source;
      prog.CompilePart(Part(), false);
      Collect(std::string("statement ") + source);
    }
  }

  // What the dialog buttons and the gestures post, from the table they post
  // from.
  void NoteDialogAndGesturePosts() {
    for (const TPostedCommand& row : kPostedCommands)
      Posted[row.Code].insert("dialog button or gesture " + std::to_string(static_cast<int>(row.Poster)));
  }

  // The part kinds and the hosts of the lower layers, as in the program.
  TProgramHosts hosts;
  TObj* board = nullptr;
  TObjRef part;
  std::map<TCommandCode, std::set<std::string>> Posted;
};

TEST_F(CommandHandlers, EveryPostedCommandHasAHandlerOrIsListedWithItsWork) {
  ChooseEveryMenuItem();
  PressEveryKey();
  ClickEveryToolButton();
  PressEveryQuickButton();
  CompileStatements();
  NoteDialogAndGesturePosts();
  // The walk reached the sources it names.
  ASSERT_TRUE(Posted.count(C::Save));
  ASSERT_TRUE(Posted.count(C::AddNamedTextPart));
  ASSERT_TRUE(Posted.count(C::DeleteSelectedPageTimes));
  ASSERT_TRUE(Posted.count(C::JoinCarriedConnectors));
  for (const auto& [code, sources] : Posted) {
    if (main.Dispatcher().Handles(code)) continue;
    EXPECT_TRUE(kAwaitingHandlers.count(code))
        << "command " << CodeNumber(code) << " has no handler; posted by " << *sources.begin() << " and "
        << sources.size() - 1 << " more";
  }
  // A listed code that has found its handler, or that nothing posts any more,
  // leaves the list.
  for (const auto& [code, work] : kAwaitingHandlers) {
    EXPECT_FALSE(main.Dispatcher().Handles(code)) << CodeNumber(code) << " runs now: take it off the list (" << work
                                                  << ")";
    EXPECT_TRUE(Posted.count(code)) << CodeNumber(code) << " is posted by nothing walked here (" << work << ")";
  }
}

TEST_F(CommandHandlers, AMenuItemWhoseCommandHasNoHandlerIsDisabled) {
  for (const bool withPart : {false, true}) {
    sim.SelectPart(withPart ? Part() : nullptr);
    dm.TmPopupMenuPopup();
    std::function<void(const TMenuItem&)> check = [&](const TMenuItem& item) {
      for (const TMenuItem& child : item.Children) check(child);
      if (!item.Children.empty() || item.Id == TMenuItemId::Separator || !item.Enabled) return;
      TMenuItem chosen = item;
      dm.MenuItemClick(chosen);
      for (const TEventData& posted : main.Commands().Queued())
        EXPECT_TRUE(main.Dispatcher().Handles(posted.Code))
            << item.Name << " is enabled and posts " << CodeNumber(posted.Code) << ", which nothing runs";
      main.Commands().Clear();
    };
    const TMenuItem menu = dm.TmPopupMenu;
    check(menu);
  }
  // Those with a handler stay live.
  dm.TmPopupMenuPopup();
  EXPECT_TRUE(FindMenuItem(dm.TmPopupMenu, TMenuItemId::Save)->Enabled);
  EXPECT_TRUE(FindMenuItem(dm.TmPopupMenu, TMenuItemId::Copy)->Enabled);
  EXPECT_TRUE(FindMenuItem(dm.TmPopupMenu, TMenuItemId::PageDialog)->Enabled);
  EXPECT_TRUE(FindMenuItem(dm.TmPopupMenu, TMenuItemId::TmDialog)->Enabled);
}

TEST_F(CommandHandlers, TheQueueDropsACommandWithoutAHandlerUnrun) {
  // A number no case takes: nothing of it is run, and what follows runs.
  int unhandled = 1;
  while (unhandled < 255 && main.Dispatcher().Handles(static_cast<C>(unhandled))) ++unhandled;
  ASSERT_FALSE(main.Dispatcher().Handles(static_cast<C>(unhandled)));
  main.Commands().PostCommand(nullptr, nullptr, static_cast<C>(unhandled));
  main.Commands().PostCommand(nullptr, nullptr, C::ShowToolButtons);
  dm.ShowToolButtons(false, false);
  main.ProcessPending();
  EXPECT_TRUE(main.Commands().Queued().empty());
  EXPECT_TRUE(dm.ToolBar().ToolButtonsVisible);
  EXPECT_TRUE(desktop.panels().empty());
}

TEST_F(CommandHandlers, TheMenusAskTheWindowsOwnTable) {
  for (int number = 0; number < 256; ++number) {
    const auto code = static_cast<C>(number);
    EXPECT_EQ(CommandHasHandler(code), main.Dispatcher().Handles(code)) << number;
  }
}

TEST(CommandTable, WithoutAWindowNoCommandRuns) {
  {
    TMainForRunF window;
    EXPECT_TRUE(CommandHasHandler(C::Save));
  }
  EXPECT_FALSE(CommandHasHandler(C::Save));
}

// The page-time editor's delete button leaves its work to the queue: the
// selected pages go when the command runs, not inside the click.
TEST_F(CommandHandlers, TheAnimEditorsDeleteButtonDeletesTheSelectedPages) {
  TObj* card = new TObj(board, "card", kKindControl, 0);
  card->InsertPage(1, "", -1);
  card->InsertPage(2, "", -1);
  TAnimEditF& editor = AnimEditF();
  editor.SetTargetPart(card);
  editor.PageTimeGridClick(1, 1);
  editor.DeletePageBtnClick();
  ASSERT_EQ(main.Commands().Queued().size(), 1u);
  EXPECT_EQ(card->PageCount(), 3);
  main.ProcessPending();
  EXPECT_EQ(card->PageCount(), 2);
  EXPECT_TRUE(main.Commands().Queued().empty());
}

// A copy carried off a part and dropped with its fixed connector on a joint
// of another part is joined to it when the queued command runs.
TEST_F(CommandHandlers, ACarriedCopyDroppedOnAJointIsJoinedToIt) {
  TObj* base = new TObj(board, "base", kKindText, 0);
  base->Width = 40, base->Height = 20;
  base->SetX(60);
  auto joint = std::make_unique<TConnector>();
  joint->Owner = base, joint->Kind = kConnectorJoinFixed, joint->X = -20, joint->Radius = 5;
  TConnector* baseJoint = joint.get();
  base->Connectors.push_back(std::move(joint));
  base->UpdateConnectors(nullptr);
  TObj* copy = new TObj(board, "copy", kKindText, 0);
  copy->Width = 40, copy->Height = 20;
  copy->SetX(20);
  auto fixed = std::make_unique<TConnector>();
  fixed->Owner = copy, fixed->Kind = kConnectorFixedInput, fixed->X = 20, fixed->Radius = 5;
  TConnector* dropped = fixed.get();
  copy->Connectors.push_back(std::move(fixed));
  copy->UpdateConnectors(nullptr);
  main.Commands().PostCommand(copy, Part(), PostedCode(TCommandPoster::CarriedCopyDropped));
  ASSERT_FALSE(dropped->IsLinkedTo(baseJoint));
  main.ProcessPending();
  EXPECT_TRUE(dropped->IsLinkedTo(baseJoint));
  EXPECT_TRUE(main.Commands().Queued().empty());
}

}  // namespace
