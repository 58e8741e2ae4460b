// The deferred command queue: commands posted by menus, dialogs, tools and
// statements wait here and run in the idle pass of the main loop, in the
// order they were posted.

#include "app/CommandQueue.h"

#include <algorithm>
#include <array>
#include <utility>

#include "app/CommandDispatcher.h"

namespace {

// Codes that hold pointer and key input while they wait.
constexpr std::array<bool, 256> kBlockingCodes = [] {
  using C = TCommandCode;
  // Value-initialised, so every code not set below stays non-blocking; the whole table is built at
  // compile time.
  std::array<bool, 256> table{};
  for (C code : {C::ShowCommandDialog, C::InsertOrEditPart, C::ShowTextEditor, C::PageNumberHook, C::ShowColorDialog,
                 C::ShowAnimEditor, C::TogglePageList, C::Save, C::CloseWindow, C::DropAtPosition,
                 C::DropObjectFromPeer, C::EditEffect, C::EditTextBackground, C::LoadTextEditor,
                 C::ExitByAutoSaveMode, C::PrintBoard, C::OpenToolPanel, C::PasteFromClipboard, C::ShowSizeDialog,
                 C::SavePartInfoText, C::LoadPartInfoText, C::ShowEditPanel, C::OpenAndAddFiles,
                 C::RunButtonCommand, C::SaveMovie, C::MailBoard, C::ShowActionPage, C::ReplaceBoard})
    table[static_cast<std::size_t>(CodeNumber(code))] = true;
  // So do four codes without a name, which run as nothing.
  for (std::size_t code : {74, 75, 76, 77}) table[code] = true;
  return table;
}();

bool IsBlockingCode(TCommandCode code) { return kBlockingCodes[static_cast<std::size_t>(CodeNumber(code))]; }

// Two values match when their Part and Number are equal; any other fields are not compared.
bool SameValue(const TCommandValue& a, const TCommandValue& b) { return a.Part == b.Part && a.Number == b.Number; }

}  // namespace

TCommandQueue::TCommandQueue(const TCommandDispatcher& dispatcher, std::function<void()> posted)
    : Dispatcher(dispatcher), Posted(std::move(posted)) {}

TEventData& TCommandQueue::PostCommand(TCommandValue data, TCommandValue argument, TCommandCode code) {
  // The hold is taken only when the queue is empty. For example, posting ShowColorDialog behind
  // one queued command leaves Blocked false. The hold is released only at the end of RunPass or by
  // Clear.
  if (Items.empty() && IsBlockingCode(code)) Blocked = true;
  TEventData& item = Items.emplace_back();
  item.Code = code;
  item.Data = std::move(data);
  item.Argument = std::move(argument);
  // Called after Code, Data and Argument are set but before PostCommandText adds Text.
  if (Posted) Posted();
  return item;
}

TEventData& TCommandQueue::PostCommandText(TCommandValue data, TCommandValue argument, const std::string& text,
                                           TCommandCode code) {
  TEventData& item = PostCommand(std::move(data), std::move(argument), code);
  item.Text = text;
  return item;
}

int TCommandQueue::CountQueuedCommands(TCommandValue data, TObj* part, TCommandCode code) const {
  return static_cast<int>(std::count_if(Items.begin(), Items.end(), [&](const TEventData& item) {
    // The Argument is matched only by its Part pointer, while Data is matched by both Part and
    // Number.
    return item.Code == code && SameValue(item.Data, data) && item.Argument.Part == part;
  }));
}

void TCommandQueue::ExecuteCommand(TEventData& item) const { Dispatcher.Run(item); }

void TCommandQueue::RunPass() {
  // The destructor clears both flags on every exit from the pass, including when a command throws.
  struct TPassEnd {
    TCommandQueue& Queue;
    ~TPassEnd() {
      Queue.Blocked = false;
      Queue.Executing = false;
    }
  } end{*this};
  Executing = true;
  // The count is fixed at the start of the pass. If three are queued and the first posts two more,
  // this pass runs three and leaves two. The empty check stops the loop early when a handler
  // clears or takes from the queue.
  const std::size_t count = Items.size();
  for (std::size_t i = 0; i < count && !Items.empty(); ++i) {
    // The item is moved out before it runs, so a command that throws is already removed and the
    // ones after it stay queued.
    TEventData item = TakeFirst();
    ExecuteCommand(item);
  }
}

TEventData TCommandQueue::TakeFirst() {
  // Requires a non-empty queue; RunPass checks this before each call.
  TEventData item = std::move(Items.front());
  Items.pop_front();
  return item;
}

void TCommandQueue::Clear() {
  Items.clear();
  // Executing is left as it is, so Clear called from inside a pass does not end that pass's state.
  Blocked = false;
}
