/*
 * Builds the application's title and the window's caption from the board as it stands: the
 * document path, the linked-editing key, the page position of the board and of any selected part,
 * volume, speed, pause and zoom. UpdateCaption reads the main form's state afresh on each call and
 * rewrites both strings. The window is handed only the caption, and a running screen recording's
 * title replaces both.
 */
#include "app/WindowTitle.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "app/LinkedEditing.h"
#include "app/MainForRun.h"
#include "app/MainWindowView.h"
#include "board/TmExeDM.h"
#include "media/capture/RecordingTitle.h"
#include "model/Obj.h"
#include "script/RunControl.h"
#include "script/RunSelection.h"
#include "script/Values.h"

namespace {

// Only '/' counts as a separator; a path with none is returned whole.
std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Removes ext (with its dot, any case) from the end of name.
std::string WithoutExtension(const std::string& name, const char* ext) {
  // Compares the last n characters without regard to case, so "Board.JPEG" with ".jpeg" gives
  // "Board"; a name shorter than ext comes back unchanged.
  const std::size_t n = std::char_traits<char>::length(ext);
  if (name.size() >= n && strcasecmp(name.c_str() + name.size() - n, ext) == 0) return name.substr(0, name.size() - n);
  return name;
}

// A page position to one decimal, in its shortest form ("2.5", "3").
std::string PositionText(double position) {
  // Rounds half up to a tenth: 2.46 gives floor(24.6 + 0.5) = 25, then 2.5. %.15g drops trailing
  // zeros, so 3.0 prints as "3".
  const double v = std::floor(position * 10 + 0.5) * 0.1;
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.15g", v);
  return buffer;
}

// The target page is shown only when it lies in 0..m-1: position 2.46, target 3 and 5 pages give "
// (2.5:3/5) ", and target -1 gives " (2.5/5) ".
std::string FractionalIndicator(const TObj& part) {
  const int m = part.PageCount();
  const std::string v = PositionText(part.PagePos);
  const int t = part.TargetPage;
  if (t < 0 || t >= m) return " (" + v + "/" + std::to_string(m) + ") ";
  return " (" + v + ":" + std::to_string(t) + "/" + std::to_string(m) + ") ";
}

// Only an exact whole-page position takes the short form, such as " (2/5) "; any other position
// goes through FractionalIndicator.
std::string PageIndicator(const TObj& part) {
  if (part.PagePos == static_cast<double>(part.CurPage))
    return " (" + std::to_string(part.CurPage) + "/" + std::to_string(part.PageCount()) + ") ";
  return FractionalIndicator(part);
}

}  // namespace

// With no board, or when the subject (the selected part, else the root) has no pages, both titles
// keep their last values.
void TWindowTitle::UpdateCaption() {
  TObj* root = Main.BoardRoot();
  const std::string& document = Main.DocumentPath();
  const std::string& editLink = Main.LinkedEditing().Key();
  const int volume = Main.Volume(), speed = Main.Speed();
  if (!root) return;
  TObj* selected = SelectedPart();
  const TObj* subject = selected ? selected : root;
  if (subject->Pages.empty()) return;

  // The application title strips ".jpeg" and then ".exe". A name that is empty after trimming
  // takes a fixed text, and a linked-editing key replaces the name.
  std::string name = WithoutExtension(WithoutExtension(FileNameOf(document), ".jpeg"), ".exe");
  name = std::string(TrimText(name));
  if (name.empty()) name = "新規作成";
  if (!editLink.empty()) name = editLink;
  const std::string title = name + " - " + "タルモラ";
  if (title != ApplicationTitle) ApplicationTitle = title;

  // The caption strips only ".jpeg"; a read-only file replaces even a non-empty name.
  std::string caption = WithoutExtension(FileNameOf(document), ".jpeg");
  if (const TPFile* file = root->GetPFile()) {
    if (file->OpenedReadOnly)
      caption = "保存ﾌｧｲﾙ名なし";
    else if (caption.empty())
      caption = "ﾌｧｲﾙ名なし";
  }
  if (!editLink.empty()) caption = "編集中(上書きで更新) " + editLink;
  caption += PageIndicator(*root);
  if (selected) caption += selected->GetPathBelowRoot() + FractionalIndicator(*selected);

  // Volume -1 leaves out the volume, pause, speed and zoom parts. Zoom is FrontImage width * 100 /
  // ViewRect width, so 1920 over 960 shows 200%.
  if (volume != -1) {
    if (volume != 100) caption += "音量Ctrl↓[" + std::to_string(volume) + "%] ";
    if (RunControl().IsRunPaused())
      caption += "[Pause] ";
    else if (speed != -1 && speed != 100)
      caption += "速度Ctrl←[" + std::to_string(speed) + "%] ";
    if (Main.EditorMode() && Main.Engine() && Main.Engine()->FrontImage && Main.Engine()->ViewRect != Main.Engine()->FrontImage->Bounds &&
        Main.Engine()->ViewRect.Width() > 0)
      caption += "拡大[" + std::to_string(Main.Engine()->FrontImage->Width * 100 / Main.Engine()->ViewRect.Width()) + "%] ";
  }
  Caption = Main.ListBoardMode() ? "一覧 - " + caption : caption;
  // While the screen is recorded the title says so.
  if (!RecordingTitle().empty()) ApplicationTitle = Caption = RecordingTitle();
  // Only the caption goes to the window; the application title is read through Application().
  if (Main.View()) Main.View()->SetCaption(Caption);
}
