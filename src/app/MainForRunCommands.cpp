// The deferred command queue: commands posted by menus, dialogs, tools and
// statements wait here and run in the idle pass of the main loop, in the
// order they were posted.

#include <algorithm>
#include <array>

#include "app/MainForRun.h"
#include "board/TmExeDM.h"
#include "core/Messages.h"
#include "model/Obj.h"
#include "script/Prog.h"
#include "script/run/SimMain.h"

namespace {

// Codes that hold pointer and key input while they wait.
constexpr std::array<bool, 86> kBlockingCodes = [] {
  std::array<bool, 86> table{};
  for (int code : {0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 14, 15, 16, 18, 19, 24, 25, 27, 28, 29, 30, 31, 59, 60, 63,
                   70, 71, 74, 75, 76, 77})
    table[static_cast<std::size_t>(code)] = true;
  return table;
}();

constexpr int kCommandCodeCount = 86;

bool IsBlockingCode(int code) { return code >= 0 && code < kCommandCodeCount && kBlockingCodes[static_cast<std::size_t>(code)]; }

bool SameValue(const TCommandValue& a, const TCommandValue& b) { return a.Part == b.Part && a.Number == b.Number; }

}  // namespace

TEventData& TMainForRunF::PostCommand(TCommandValue data, TCommandValue argument, int code) {
  if (CommandQueue.empty() && IsBlockingCode(code)) InputBlocked = true;
  TEventData& item = CommandQueue.emplace_back();
  item.Code = static_cast<std::uint8_t>(code);
  item.Data = std::move(data);
  item.Argument = std::move(argument);
  WorkPending = true;
  return item;
}

TEventData& TMainForRunF::PostCommandText(TCommandValue data, TCommandValue argument, const std::string& text,
                                          int code) {
  TEventData& item = PostCommand(std::move(data), std::move(argument), code);
  item.Text = text;
  return item;
}

int TMainForRunF::CountQueuedCommands(TCommandValue data, TObj* part, int code) const {
  return static_cast<int>(std::count_if(CommandQueue.begin(), CommandQueue.end(), [&](const TEventData& item) {
    return item.Code == code && SameValue(item.Data, data) && item.Argument.Part == part;
  }));
}

void TMainForRunF::ResetInputState() {
  ResetMessagePumpGuard();
  ResetProgressRestoreCount();
  BusyDepth = 0;
  ExecutingCommands = false;
  ButtonsDown = 0;
  SavedShift = 0;
  PendingDoubleClick = false;
  AxisLockState = AxisLockMode = 0;
  AxisLockStart = {};
}

void TMainForRunF::RunPending() {
  if (RunLive) ProcessPending();
}

void TMainForRunF::ProcessPending() {
  if (!ShownBoard || Closing) return;
  if (BusyDepth > 0 || (TmExeDM && TmExeDM->PaintNesting != 0) || (SimMainF && SimMainF->InMainLoop) ||
      MessagePumpGuardCount() > 0) {
    WorkPending = true;
    return;
  }
  if (CommandQueue.empty()) {
    RunRepaintPass();
    return;
  }
  ExecutingCommands = true;
  // Commands posted while these run wait for the next pass.
  const std::size_t count = CommandQueue.size();
  try {
    for (std::size_t i = 0; i < count && !CommandQueue.empty(); ++i) {
      TEventData item = std::move(CommandQueue.front());
      CommandQueue.pop_front();
      ExecuteCommand(item);
    }
  } catch (...) {
    // The failed command is gone; the rest stay queued for the next pass.
    ResetInputState();
  }
  InputBlocked = false;
  WorkPending = true;
  ExecutingCommands = false;
}

void TMainForRunF::ExecuteCommand(TEventData& item) {
  TObj* board = ShownBoard ? ShownBoard->Root : nullptr;
  const auto inBoard = [board](TObj* part) { return board && part && board->Contains(part); };
  TObj* argumentPart = item.Argument.Part.Get();
  TObj* dataPart = item.Data.Part.Get();
  switch (item.Code) {
    case 10:
      Closing = true;
      Close();
      break;
    case 17:
      if (inBoard(argumentPart)) argumentPart->Rename(item.Text, false);
      break;
    case 18:
      ExitByAutoSaveMode();
      break;
    case 19:
      PrintBoard();
      break;
    case 33:
      SetWindowMode(item.Argument.Number);
      break;
    case 38:
      if (TmExeDM && TmExeDM->FrontImage) TmExeDM->InvalidateBoardRect(TmExeDM->FrontImage->Bounds);
      break;
    case 40:
      if (SimMainF) SimMainF->SelectPart(nullptr);
      break;
    case 44:
      if (inBoard(dataPart)) dataPart->DeleteFromPage(item.Argument.Number, nullptr);
      break;
    case 46:
      if (TmExeDM) TmExeDM->TurnPageBySwipe(item.Argument.Number != 0);
      break;
    case 52:
      if (SimMainF && SimMainF->SelectedPart) SimMainF->SelectedPart->DeletePage(SimMainF->SelectedPart->CurPage, nullptr);
      break;
    case 57:
    case 58:
      if (inBoard(argumentPart) && ProgF) {
        TObj* parent = argumentPart->Parent;
        ProgF->CompilePart(argumentPart, true);
        if (parent) {
          ProgF->CompilePart(parent, true);
          // Compiling may change the lists; walk copies of them.
          const std::vector<TObj*> siblings = parent->Children;
          for (TObj* child : siblings)
            if (parent->Contains(child)) ProgF->CompilePart(child, false);
        }
        const std::vector<TObj*> children = argumentPart->Children;
        for (TObj* child : children)
          if (argumentPart->Contains(child)) ProgF->CompilePart(child, false);
      }
      break;
    case 67:
      if (inBoard(dataPart) && SimMainF) SimMainF->SelectPart(dataPart);
      break;
    // The dialogs, editors, panels, tools, file operations and window modes
    // that the other codes (0-9, 11-16, 20-32, 34-37, 39, 41-43, 45, 47-51, 53, 54, 56, 59,
    // 61, 63-66, 68-73, 82-85) run come with their modules; codes 55, 60, 62
    // and 74-81 and every code from 86 on do nothing.
    default:
      break;
  }
}
