// The command line's page switches, applied to a board once it is loaded.
#include <filesystem>
#include <system_error>

#include "app/MainForRun.h"
#include "app/MainWindowView.h"
#include "board/TmExeDM.h"
#include "documents/PageSwitches.h"
#include "model/ChangeHub.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "script/RunControl.h"

namespace {

// Pages a page list may make.
constexpr std::size_t kMaxListedPages = 1000;

// The error_code form of std::filesystem::exists gives false, rather than throwing, when the path
// cannot be checked.
bool NamesExistingPath(const std::string& word) {
  std::error_code error;
  return std::filesystem::exists(word, error);
}

}  // namespace

// The page list and the shuffle act only when the engine's board is this board. Returns true when
// a page list or a parameter was given, whether or not the list was applied.
bool TMainForRunF::ApplyPageSwitches(TObj* board, int& result) {
  const TPageSwitches found = ScanPageSwitches(CommandLine, NamesExistingPath);
  if (found.PageList && board && TmExeDM && TmExeDM->BoardPart == board)
    TmExeDM->RebuildFromPageList(ParsePageList(*found.PageList, board->PageCount(), kMaxListedPages));
  if (found.Param) ParamText = *found.Param;
  if (found.Repeat) result = *found.Repeat;
  if (found.Speed) {
    const int old = Speed;
    Speed = *found.Speed;
    RunControl().SetSpeed(Speed, nullptr);
    // Reports the old speed with the change.
    if (board) PartChangeReports().NotifyChange(board, TChangeCode::SimSpeed, nullptr, old, 0);
  }
  if (found.Volume) Volume = *found.Volume;
  if (found.Window) {
    const int n = *found.Window;
    if (n == 0) WindowPlacement = 0;
    // Values 1 and 2 both give placement 2; only 2 also makes the view borderless and minimizes
    // the family windows. Values outside 0 to 2 change nothing.
    if (n == 1 || n == 2) WindowPlacement = 2;
    if (View && n >= 0 && n <= 2) View->SetBorderless(n == 2);
    if (View && n == 2) MinimizeFamilyWindows();
  }
  // Shuffling starts one past the given number: 2 starts it at 3.
  if (found.Shuffle && board && TmExeDM && TmExeDM->BoardPart == board) TmExeDM->ShufflePagesFrom(*found.Shuffle + 1);
  return found.PageList.has_value() || found.Param.has_value();
}
