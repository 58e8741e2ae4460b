/*
 * Implements the live rich-text editor of text parts and the two editor instances, the shared one
 * and a second one, which are made on first use and which the engine's commands address.
 * SetTargetPart picks the part and LoadPartText fills Content from the part's RTF. Each edit then
 * goes through RichEditChange, which stores the RTF and the plain text into the part, reports the
 * change and posts a deferred relayout that ApplyTextPartChange runs later. TargetSnapshot holds a
 * copy of the target as it was before editing; SetTargetPart, CloseEditStep and FormHide turn it
 * into one replace report when EditedSinceSnapshot is set, then drop or retake it. Busy guards
 * against re-entry while the editor sets text itself, and ReloadEditorsOf, hooked in at
 * construction, reloads an editor whose part's text changed elsewhere.
 */
#include "ui/editors/TextEditF.h"

#include <algorithm>
#include <cmath>

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "model/RunState.h"
#include "model/TextEditorHook.h"
#include "parts/TextObjData.h"
#include "script/CommandCode.h"
#include "script/CommandPosters.h"
#include "script/PartAnimation.h"
#include "script/RunSelection.h"
#include "script/run/SimMain.h"

namespace {

// Both editors live here until FreeTextEditors; ReloadEditorsOf and ApplyTextEditorChange reach
// them only through these two pointers.
std::unique_ptr<TTextEditF> Shared;
std::unique_ptr<TTextEditF> Second;
// Null until the desktop registers a factory; Show then calls FormShow directly instead of showing
// a window.
TTextEditorWindowFactory windowFactory = nullptr;

// The look of a text that has no RTF yet.
TCharFormat EditorDefaultFormat() {
  TCharFormat format;
  format.FontName = kDefaultTextFontName;
  format.Color = 0;
  format.HalfPoints = 40;
  return format;
}

TObj* ShownBoard() {
  // Prefers the board the presenter shows; without one it falls back to the engine's board part,
  // and it returns null when neither exists.
  if (TObj* board = BoardPresenter().ShownBoard()) return board;
  return TmExeDM ? TmExeDM->BoardPart : nullptr;
}

// A part that holds no character of a code of 32 or more.
bool Blank(const std::string& text) {
  // The cast to unsigned makes bytes of 128 and above (multibyte characters) count as visible
  // instead of negative. A space (32) counts as visible, while an empty string or one of only
  // tabs, line breaks or other control codes is blank.
  return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 32; });
}

// Strips spaces, tabs and line breaks at both ends: "  ab \n" gives "ab", and an all-whitespace
// string gives an empty one.
std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// The open editors load the part again when its text changed behind them.
void ReloadEditorsOf(TObj* part) {
  // A busy editor is skipped, so a store the editor makes itself while Busy does not reload its
  // own Content.
  for (TTextEditF* editor : {Shared.get(), Second.get()})
    if (editor && editor->TargetPart == part && !editor->Busy) editor->LoadPartText();
}

}  // namespace

void RegisterTextEditorWindow(TTextEditorWindowFactory factory) { windowFactory = factory; }

// Starts with a detached default part, so CurrentPart has a part before any target is set, and
// installs the reload hook that both editors share.
TTextEditF::TTextEditF() : DefaultPart(new TObj(nullptr, "Text", kKindText, 0)) {
  SetTextReloadHook(&ReloadEditorsOf);
}

TTextEditF::~TTextEditF() = default;

// Falls back to the default part when the target is unset or its reference has gone. It returns
// null only between a FormHide, which resets DefaultPart, and the next Show, which remakes it.
TObj* TTextEditF::CurrentPart() const {
  if (TObj* part = TargetPart.Get()) return part;
  return DefaultPart.get();
}

// ---- The target ----

void TTextEditF::SetTargetPart(TObj* part) {
  // A non-text part is treated as none, so the editor then edits its default part.
  if (part && part->Kind != kKindText) part = nullptr;
  TObj* board = ShownBoard();
  // A target that is no longer on the shown board is dropped together with its snapshot, so no
  // replace report is made for a part that has left the board.
  if (TargetPart && (!board || !board->Contains(TargetPart.Get()))) {
    TargetPart = TObjRef();
    TargetSnapshot.reset();
  }
  // Choosing the current target again keeps its snapshot and its edited flag as they are.
  if (part == TargetPart.Get()) return;
  TObj* old = TargetPart.Get();
  TargetPart = part;
  if (!part && old) {
    // New text then takes the look of the part edited last.
    DefaultPart.reset(TObj::CreateCopy(nullptr, old, false, -1));
    // CreateCopy can return null. The copy's text and plain text are emptied, so only the format
    // of the old part carries over.
    if (DefaultPart) {
      DefaultPart->Text.clear();
      if (auto* data = DefaultPart->GetTypeData<TTextObjData>()) data->PlainText.clear();
    }
  }
  // All the editing of one part between two target changes is one change;
  // without a before state there is nothing to report.
  if (old && TargetSnapshot && EditedSinceSnapshot)
    PartChangeReports().NotifyPartReplace(TargetSnapshot.get(), old, -1, nullptr);
  TargetSnapshot.reset();
  // The copy of the new target is the before state for its next replace report; with no part,
  // nothing is copied.
  if (part) TargetSnapshot.reset(TObj::CreateCopy(nullptr, part, false, -1));
  EditedSinceSnapshot = false;
  LoadPartText();
  // The caret goes to the end of the loaded text with nothing selected.
  SelStart = Content.Length();
  SelLength = 0;
  if (window_) window_->ContentLoaded();
}

// ---- Loading and storing ----

void TTextEditF::LoadPartText() {
  // Re-entry while storing or loading is ignored, and while Busy is set ReloadEditorsOf also skips
  // this editor.
  if (Busy) return;
  LoadPending = false;
  Busy = true;
  TObj* part = CurrentPart();
  auto* data = part ? part->GetTypeData<TTextObjData>() : nullptr;
  // The selection is saved before Content is replaced and then clamped to the new length.
  const int start = SelStart, length = SelLength;
  // When the part has no RTF, or reading it fails, Content falls back to the built-in default
  // format.
  if (data && !data->RtfBytes.empty() && ReadRtf(data->RtfBytes, Content)) {
    // The stored format stays, a stale text goes.
    if (part->Text.empty() && Content.LineCount() >= 1) Content.Delete(0, Content.LineLength(0));
  } else {
    Content.Clear();
    Content.SetDefaultFormat(EditorDefaultFormat());
    Content.Clear();
  }
  const int total = Content.Length();
  // Example: a saved selection with start 10 and length 8, over a loaded text of 12 characters,
  // becomes start 10 and length 2. A part with empty text resets the selection to 0 and 0.
  if (part && !part->Text.empty()) {
    SelStart = std::clamp(start, 0, total);
    SelLength = std::clamp(length, 0, total - SelStart);
  } else {
    SelStart = SelLength = 0;
  }
  // Freshly loaded Content counts as unmodified, so a following RichEditChange stores nothing.
  Modified = false;
  Busy = false;
  if (window_) window_->ContentLoaded();
}

void TTextEditF::RichEditChange() {
  TObj* part = CurrentPart();
  // This reference is checked after SetText and FireEvent, which can remove the part, before the
  // part is touched again.
  TObjRef self = part;
  // Only a user change (Modified) made outside a load is stored. The flag is cleared first, so a
  // nested call does not store the same change twice.
  if (!Busy && Modified && part) {
    Modified = false;
    auto* data = part->GetTypeData<TTextObjData>();
    if (part->Kind == kKindText && data) {
      const int before = Content.Length();
      // Storing can shorten Content; comparing the length before and after shows whether the
      // selection has to be clamped.
      data->StoreFromRichEdit(&Content, false, nullptr);
      EditedSinceSnapshot = true;
      const bool cut = Content.Length() != before;
      // LoadPending starts true and the first LoadPartText clears it, so a change made before any
      // load stores the RTF but leaves the part's text alone.
      if (!LoadPending) {
        const std::string text = Content.PlainText();
        data->PlainText = text;
        const std::string old = part->Text;
        Busy = true;
        part->SetText(text);
        // The change event fires once: SetText fired it when the text differs.
        if (self && old == text) part->FireEvent(TChangeCode::Text);
        Busy = false;
        if (self) PartChangeReports().NotifyChange(part, TChangeCode::Text, nullptr, TOldValue(old), -1);
        // The first non-empty text typed into the default part makes a real part on the board from
        // it.
        if (self && !text.empty() && !TargetPart) CreateNewPart();
      }
      RelayoutPending = true;
      if (cut) {
        SelStart = std::min(SelStart, Content.Length());
        SelLength = std::min(SelLength, Content.Length() - SelStart);
        if (window_) window_->ContentLoaded();
      }
    }
  }
  // Runs even when nothing was stored, so a relayout that was flagged elsewhere still gets posted.
  PostRelayout();
}

void TTextEditF::PostRelayout() {
  // At most one relayout command waits for each editor; ApplyTextPartChange clears both flags when
  // it runs.
  if (!RelayoutPending || RelayoutQueued) return;
  RelayoutQueued = true;
  // The value 1 names the second editor, and ApplyTextEditorChange maps it back to
  // SecondTextEditF.
  EngineCommandQueue().PostCommand(TCommandValue(SecondEditor ? 1 : 0), CurrentPart(), PostedCode(TCommandPoster::TextEditorLoadPart));
}

void TTextEditF::CreateNewPart() {
  TObj* board = ShownBoard();
  if (!board || !DefaultPart) return;
  TObjRef made = TObj::CreateCopy(board, DefaultPart.get(), true, -1);
  if (!made) return;
  TargetPart = made;
  double px = 0, py = 0;
  bool onToolButton = false;
  if (TmExeDM) {
    // The release point of the last press, truncated to whole pixels, places the new part; without
    // the engine the part goes to client point 0,0.
    px = std::trunc(TmExeDM->Press().ReleasePoint.x);
    py = std::trunc(TmExeDM->Press().ReleasePoint.y);
    onToolButton = TmExeDM->IsOnToolButton(px, py);
  }
  const TViewPoint at = BoardWindowMapping().Viewport().ClientToBoardDown(px, py);
  // The point is clamped into the board's half extents, or into 80 % of them when the press was on
  // a tool button. Example: on a 400 x 300 board, a point at x 260 becomes 200, or 160 on a tool
  // button.
  const double k = onToolButton ? 0.8 : 1.0;
  const double w = k * board->Width / 2, h = k * board->Height / 2;
  const double x = std::clamp(at.x, -w, w);
  const double y = std::clamp(at.y, -h, h);
  made->SetX(x);
  if (made) made->SetY(-y);
  if (!made) return;
  // The edits before this one were the default part's: the new part starts
  // with what it holds now as its before state.
  TargetSnapshot.reset();
  SelectPart(made.Get());
  // The new part is reported as a replace with no before state.
  if (made) PartChangeReports().NotifyPartReplace(nullptr, made.Get(), -1, nullptr);
  if (made) TargetSnapshot.reset(TObj::CreateCopy(nullptr, made.Get(), false, -1));
  EditedSinceSnapshot = false;
}

void TTextEditF::ApplyTextPartChange() {
  // Both flags are cleared first, so a change made during this relayout can queue a fresh command
  // through the PostRelayout at the end.
  RelayoutQueued = false;
  RelayoutPending = false;
  TObj* part = CurrentPart();
  auto* data = part ? part->GetTypeData<TTextObjData>() : nullptr;
  if (!data) return;
  TObjRef self = part;
  const TRect measured = data->MeasureText();
  // With auto-size the box fits the measured text. Otherwise the box only grows, one dimension at
  // a time.
  if (data->AutoSize) {
    part->ResizeBox(measured, nullptr);
  } else {
    const int w = measured.Width(), h = measured.Height();
    const int W = part->Width, H = part->Height;
    // Example: for a 100 x 50 box and text measuring 120 x 40, only the width grows. The box spans
    // the measured left and right, and from -25 to 25 vertically, which keeps its centred height
    // of 50.
    if (w > W && h > H) {
      part->ResizeBox(measured, nullptr);
    } else if (w > W) {
      const int top = -(H / 2);
      part->ResizeBox({measured.left, top, measured.right, top + H}, nullptr);
    } else if (h > H) {
      const int left = -(W / 2);
      part->ResizeBox({left, measured.top, left + W, measured.bottom}, nullptr);
    }
  }
  // Resizing and marking can remove the part, so each step checks the reference before the next
  // one touches it.
  if (!self) return;
  data->MarkChanged(nullptr);
  if (!self) return;
  part->SetChangeFlags(part->ChangeFlags | kChangedAll);
  BoardPresenter().SetPending();
  PostRelayout();
  // Saving comes last, after the layout and the change flags are set.
  data->Save(nullptr);
}

void TTextEditF::CloseEditStep(bool report) {
  TObj* part = TargetPart.Get();
  TObj* board = ShownBoard();
  // Does nothing in standard-attribute mode, or when the target has left the shown board.
  if (!part || !board || !board->Contains(part) || StandardAttrMode) return;
  TObjRef self = part;
  if (report && TargetSnapshot && EditedSinceSnapshot)
    PartChangeReports().NotifyPartReplace(TargetSnapshot.get(), part, -1, nullptr);
  // An undo step is marked even when nothing was reported. The part as it is now then becomes the
  // before state of the next step.
  RunStepReports().MarkUndoStep();
  if (!self) return;
  TargetSnapshot.reset(TObj::CreateCopy(nullptr, part, false, -1));
  EditedSinceSnapshot = false;
}

// ---- Showing and hiding ----

void TTextEditF::FormShow() {
  FirstShow = false;
  LoadPartText();
  if (TObj* part = TargetPart.Get()) {
    // The target's before state, when a hide dropped it.
    if (!TargetSnapshot) {
      TargetSnapshot.reset(TObj::CreateCopy(nullptr, part, false, -1));
      EditedSinceSnapshot = false;
    }
    // An OpenFlags of -2 has this bit set as well, so it is excluded explicitly.
    if ((OpenFlags & 0x1000000) && OpenFlags != -2) {
      // A copy of the template keeps its look, not its text: the window
      // shows the emptied text, or what is typed goes after the old one.
      OpenFlags &= ~0x1000000;
      const TCharFormat look = Content.LineFormat(0);
      Content.Clear();
      Content.SetDefaultFormat(look);
      SelStart = SelLength = 0;
      // Modified makes RichEditChange store the emptied text into the part.
      Modified = true;
      RichEditChange();
      if (window_) window_->ContentLoaded();
    }
    auto* data = part->GetTypeData<TTextObjData>();
    // A part without RTF gets a default encoding and is then reloaded, so Content reflects that
    // encoding.
    if (data && data->RtfBytes.empty()) {
      data->EncodeDefaultRtf();
      LoadPartText();
    }
    // Both texts are trimmed before comparing, so a difference only in leading or trailing
    // whitespace does not rewrite Content.
    if (TargetPart && Trimmed(Content.PlainText()) != Trimmed(part->Text)) {
      // The text attribute wins, in the format of the text's start.
      const TCharFormat first = Content.LineFormat(0);
      Content.Clear();
      Content.SetDefaultFormat(first);
      Content.SetPlainText(part->Text);
      Modified = true;
      RichEditChange();
      if (window_) window_->ContentLoaded();
    }
    // The target is flagged as fully changed on every show.
    if (TargetPart) TargetPart->SetChangeFlags(TargetPart->ChangeFlags | kChangedAll);
  }
}

void TTextEditF::FormHide() {
  TObj* part = TargetPart.Get();
  // In standard-attribute mode the part is saved and is not reported.
  if (StandardAttrMode && part)
    if (auto* data = part->GetTypeData<TTextObjData>()) data->Save(nullptr);
  TObj* board = ShownBoard();
  const bool inBoard = part && board && board->Contains(part);
  // What was edited since the last report is one change, so that undo takes
  // back formatting as well as text.
  if (inBoard && TargetSnapshot && EditedSinceSnapshot && !StandardAttrMode)
    PartChangeReports().NotifyPartReplace(TargetSnapshot.get(), part, -1, nullptr);
  // Both copies are released on hide; Show remakes the default part and FormShow retakes the
  // snapshot.
  DefaultPart.reset();
  TargetSnapshot.reset();
  // The part is selected again, and deleted when blank, only while a run is in progress.
  if (inBoard && RunInProgress()) {
    TObjRef self = part;
    SelectPart(part);
    if (self) part->SetChangeFlags(part->ChangeFlags | kChangedAll);
    // An empty text part is never left behind.
    if (self && Blank(part->Text) && part->Kind == kKindText && part->Parent) {
      TargetPart = TObjRef();
      part->DeleteFromPage(-1, nullptr);
    }
  }
  if (TmExeDM) TmExeDM->Window().ForgetNewTextPart();
}

void TTextEditF::FormDeactivate() {
  constexpr std::uint16_t kCloseWhenLeft = 0x4000;
  // The standard look is edited in a modal window of the settings dialog.
  if (StandardAttrMode || !shown_ || !TmExeDM || !(TmExeDM->OptionFlags & kCloseWhenLeft)) return;
  CommitAndClose();
}

void TTextEditF::Show() {
  // Remakes the default part that FormHide released.
  if (!DefaultPart) DefaultPart.reset(new TObj(nullptr, "Text", kKindText, 0));
  // The window is made once, on the first show, and then reused.
  if (!window_ && windowFactory) window_ = windowFactory(*this);
  if (window_) {
    window_->Show();
  } else {
    // Without a desktop window the editor loads as a shown one would.
    FormShow();
  }
  shown_ = true;
}

void TTextEditF::Close() {
  // Closing an editor that is not shown does nothing.
  if (!shown_) return;
  shown_ = false;
  if (window_) {
    window_->Hide();
  } else {
    FormHide();
  }
}

bool TTextEditF::Visible() const { return shown_; }

// ---- Ending ----

void TTextEditF::OKBtnClick() {
  // The shared editor defers its commit to a queued command; any other editor commits and closes
  // at once.
  if (this == Shared.get()) {
    EngineCommandQueue().PostCommand(nullptr, nullptr, PostedCode(TCommandPoster::TextEditorApply));
    return;
  }
  RichEditChange();
  Close();
}

void TTextEditF::CommitAndClose() {
  RichEditChange();
  Close();
}

void TTextEditF::CommitAndCalculate() {
  // Only a real target in normal mode is stored and handed on, but the window closes in every
  // case.
  if (!StandardAttrMode && TargetPart) {
    RichEditChange();
    TObj* part = TargetPart.Get();
    if (part) {
      SelectPart(part);
      // SelectPart can clear the target, so it is checked again before the calculation is made.
      if (TargetPart) SimMainF->MakeCalculationFromText(part);
    }
  }
  Close();
}

// ---- The window's place and the board's pages ----

TIntPoint TTextEditF::WindowPosition(int w, int h, const TRect& workArea) const {
  constexpr int kGap = 32;
  const TRect& part = PartScreenRect;
  // Example: a part from x 100 to 300 with top 450 and bottom 600, and a 200 x 150 window in a
  // 0–1000 by 0–700 area. x is 200 - 100 = 100. Below gives y 632, but 632 + 150 overflows 700, so
  // the window goes above at y = 450 - 150 - 32 = 268.
  int x = (part.left + part.right) / 2 - w / 2;
  if (x < workArea.left) x = workArea.left;
  if (x + w > workArea.right) x = workArea.right - w;
  int y = part.bottom + kGap;
  if (y + h > workArea.bottom) {
    y = part.top - h - kGap;
    if (y < workArea.top) {
      // The sides are tried only when the window fits neither below nor above. Left wins when both
      // fit, and the window is then centred on the part's middle height.
      const bool left = part.left - w - kGap >= workArea.left;
      const bool right = w + part.right + kGap < workArea.right;
      if (left || right) {
        x = left ? part.left - w - kGap : part.right + kGap;
        y = (part.top + part.bottom) / 2 - h / 2;
      } else {
        // Neither side fits, so the window is centred vertically in the work area and keeps the
        // clamped x.
        y = workArea.top + (workArea.Height() - h) / 2;
      }
    }
  }
  return {x, y};
}

bool TTextEditF::TurnBoardPage(bool down, bool shift) {
  // Any visible text means the key belongs to the rich edit, so it is not taken.
  if (!Trimmed(Content.PlainText()).empty()) return false;
  TObj* board = ShownBoard();
  // With no board the key is still taken, but nothing happens.
  if (!board) return true;
  constexpr double kLongStep = 5;
  const double position = board->PagePos;
  const int last = board->PageCount() - 1;
  if (down) {
    // Example: on a board of 10 pages (last is 9), shift from page 3 goes to page 8, and from page
    // 7 it stops at 9.
    if (position < last) {
      if (!shift) {
        PartAnimation().StepPartPage(board, 1, nullptr);
      } else {
        board->SetPagePositionFrom(nullptr, -1, std::min(std::trunc(position + kLongStep), double(last)));
      }
    } else if (!EngineHost().PlayOnly()) {
      EngineHost().PostCommand(nullptr, nullptr, PostedCode(TCommandPoster::TextEditorNextPage));
    }
  } else if (position > 0) {
    if (!shift) {
      PartAnimation().StepPartPage(board, -1, nullptr);
    } else {
      board->SetPagePositionFrom(nullptr, -1, std::max(std::trunc(position - kLongStep), 0.0));
    }
  }
  return true;
}

std::string TTextEditF::UpdateCaption() const {
  std::string caption;
  if (StandardAttrMode) {
    caption = " 標準のﾃｷｽﾄ属性の設定";
  } else {
    caption = " ﾃｷｽﾄ - ";
    if (TargetPart) caption += TargetPart->GetPathBelowRoot();
  }
  // The caret line and column are zero-based and are shown one-based.
  return caption + " ( " + std::to_string(CaretLine + 1) + " , " + std::to_string(CaretColumn + 1) + " )";
}

// ---- The instances and their commands ----

TTextEditF& TextEditF() {
  // Made on first use. The second editor is made the same way and flagged, so its relayout
  // commands name it by 1.
  if (!Shared) Shared = std::make_unique<TTextEditF>();
  return *Shared;
}

TTextEditF& SecondTextEditF() {
  if (!Second) {
    Second = std::make_unique<TTextEditF>();
    Second->SecondEditor = true;
  }
  return *Second;
}

bool TextEditFExists() { return Shared != nullptr; }

void FreeTextEditors() {
  Shared.reset();
  Second.reset();
  // The hook is removed after both editors are gone, so no text change reaches a freed editor.
  SetTextReloadHook(nullptr);
}

void ShowTextEditor(TTmExeDM& engine) {
  TObj* part = engine.TextEditorPart.Get();
  // Only a part inside the engine's board is opened.
  if (!part || !engine.BoardPart || !engine.BoardPart->Contains(part)) return;
  const bool text = part->Kind == kKindText;
  // A non-text part opens the second editor with no target, so that editor edits its default part.
  TTextEditF& editor = text ? TextEditF() : SecondTextEditF();
  editor.StandardAttrPart = engine.GetTextTemplatePart(engine.BoardPart);
  editor.OpenFlags = engine.TextEditorMode;
  engine.Window().EndTextEditing();
  editor.PartScreenRect = engine.PartScreenRect(part, true);
  editor.SetTargetPart(text ? part : nullptr);
  editor.Show();
  if (!text) return;
  TObjRef self = part;
  SelectPart(part);
  // The quick buttons appear only when the part is still alive after being selected.
  if (self) engine.PopUpQuickButtons(part, engine.Pointer().PointerX, engine.Pointer().PointerY);
}

void ApplyTextEditorChange(int editor) {
  // Any number other than 1 means the shared editor.
  TTextEditF& target = editor == 1 ? SecondTextEditF() : TextEditF();
  target.ApplyTextPartChange();
}
