// Text typed on the board and new text parts: a character goes into the
// selected text part, or makes a text part at the pointer.
#include <algorithm>
#include <cmath>

#include "board/EngineHost.h"
#include "board/NewParts.h"
#include "board/TmExeDM.h"
#include "core/Messages.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "parts/TextObjData.h"
#include "platform/Utf8.h"
#include "platform/VirtualKeys.h"
#include "script/RunSelection.h"

namespace {

// Handles keys typed on the board while editing, and the commands that add new parts. A typed
// character edits the text of a text part in place. On any other part it builds a new text part,
// from the board's text template when there is one, placed at the pointer and holding that
// character. AddNewPart first runs queued engine commands. It then either hands off to the kind's
// own builder, or makes a text part at the origin and posts a command to open the text editor on
// it. Text parts made on either path are compiled and reported to the journal link.
constexpr char32_t kBackspace = 8;
constexpr char32_t kEnter = 13;

// Typing is taken only in editor mode with the edit tools on.
bool BoardEdited() { return WindowState().EditorMode() && EditToolsOn; }

// Counts UTF-8 code points by counting the bytes that are not continuation bytes (10xxxxxx). For
// example, "é\r\n" is 4 bytes and 3 code points.
std::size_t CodePointCount(const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

// Removes the last character. A trailing CRLF goes as one unit when at least 3 code points are
// present. Otherwise the walk starts at the last byte and moves back over continuation bytes to
// the lead byte. Empty text comes back unchanged. For "aé" (61 C3 A9) the walk stops at C3 and
// leaves "a".
std::string TTmExeDM::Backspaced(const std::string& text) {
  if (text.empty()) return text;
  if (text.ends_with("\r\n") && CodePointCount(text) >= 3) return text.substr(0, text.size() - 2);
  std::size_t end = text.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

namespace {

// The name without its trailing digits.
std::string BaseName(const std::string& name) {
  std::size_t end = name.size();
  while (end > 0 && name[end - 1] >= '0' && name[end - 1] <= '9') --end;
  return name.substr(0, end);
}

// A scale divided by the board part's own, unless that is 0 (or not a number).
double Divided(double scale, double by) { return by != 0 && std::isfinite(by) ? scale / by : scale; }

}  // namespace

void TTmExeDM::TypeCharOnBoard(TObj* part, char32_t character) {
  // Typing into a text part edits it in place; any other part makes a new text part holding the
  // character.
  if (!BoardEdited() || !part) return;
  // A key during a press takes the stroke back; the release then drops the
  // selection.
  if (Pressed.PressState != 0) {
    RestoreSnapshotForPenTools();
    Pressed.PointerMode = TPointerMode::DropSelection;
  }
  // Ctrl chords and Shift+Enter are ignored here.
  if ((KeyShift & kCtrlKey) || (character == kEnter && (KeyShift & kShiftKey))) return;

  // The reference is tested after SetText, so nothing is notified or selected through a part that
  // call has ended.
  TObjRef self = part;
  if (part->Kind == kKindText) {
    const std::string old = part->Text;
    std::string text = old;
    // Control characters other than Enter and Backspace leave the text as it was and send no
    // notification.
    if (character == kEnter)
      text += "\r\n";
    else if (character == kBackspace)
      text = Backspaced(text);
    else if (character >= 32)
      AppendUtf8(text, character);
    else
      return;
    part->SetText(text);
    if (self) part->NotifyTextChange(nullptr, old);
    if (self && SelectedPart() != part) SelectPart(part);
    return;
  }
  // Space and control characters never start a new text part.
  if (character < 33) return;

  TObj* board = BoardPresenter().ShownBoard() ? BoardPresenter().ShownBoard() : BoardPart;
  if (!board) return;
  TObj* model = GetTextTemplatePart(board);
  TObjRef made;
  if (model) {
    made = CopyTextTemplate(model, board, false);
    // A copy named "Text" or "Text7" keeps its name; any other base name is replaced with "Text".
    if (made && BaseName(made->Name) != "Text") made->Rename("Text", false);
  }
  if (!made) made = new TObj(board, "Text", kKindText, board->CurPage);
  if (!made) return;
  made->SetMouseMode(0, nullptr);
  // Only a copy of the global template on a nested board has its scale divided by the board's
  // local scale. A board scale of 2 turns a template ScaleX of 1 into 0.5.
  if (made && board->Parent && model == TextTemplatePart.get()) {
    made->ScaleX = Divided(made->ScaleX, board->GetLocalScaleX());
    made->ScaleY = Divided(made->ScaleY, board->GetLocalScaleY());
  }
  if (!made) return;
  made->RunFlags |= kRunShown;
  // made is checked after each step that runs part code, and the function stops once the part is
  // gone.
  ProgramHost().CompilePart(made.Get(), true);
  if (made) ProgramHost().RecompileReferrers(made.Get());
  if (!made) return;

  const TBoardViewport& view = BoardWindowMapping().Viewport();
  // Without a pointer over the window, the part lands at the centre of the client area.
  std::int32_t cx = view.ClientW / 2, cy = view.ClientH / 2;
  std::int32_t px = 0, py = 0;
  if (WindowPointer().PointerOverWindow(px, py)) {
    cx = px;
    cy = py;
  }
  auto [bx, by] = view.ClientToBoardDown(cx, cy);
  // Over a tool button the clamp box shrinks to 80% of the board's half-size. With a board 400
  // wide, w is 160 and a board x of 250 becomes 160.
  const double m = IsOnToolButton(cx, cy) ? 0.8 : 1.0;
  const double w = m * board->Width / 2, h = m * board->Height / 2;
  bx = std::clamp(bx, -w, w);
  by = std::clamp(by, -h, h);
  made->SetX(bx);
  // The part's y is the negated board y from the conversion.
  if (made) made->SetY(-by);
  if (made) made->SetMouseDragMode(4, nullptr);
  if (!made) return;

  // The typed character replaces any text the template brought.
  const std::string old = made->Text;
  std::string text;
  AppendUtf8(text, character);
  made->SetText(text);
  if (!made) return;
  LastTypedPart = made;
  if (auto* data = made->GetTypeData<TTextObjData>()) data->Save(nullptr);
  if (made && CommToBLinkF) CommToBLinkF->NotifyPartReplace(nullptr, made.Get(), board->CurPage, nullptr);
  if (made) made->NotifyTextChange(nullptr, old);
  if (made) SelectPart(made.Get());
  BoardPresenter().SetPartsChanged();
}

void TTmExeDM::AddNewPart(TNewPartKind kind, bool asChild) {
  TObj* selected = SelectedPart();
  // The parent is the selected part only when asChild is set and a part is selected; otherwise it
  // is the shown board.
  TObj* parent = asChild && selected ? selected : BoardPresenter().ShownBoard();
  if (!parent) return;
  TObjRef parentRef = parent;
  SelectPart(nullptr);
  // Queued commands run only when exactly one guard is held, so that single block can be lifted.
  // The guard object blocks again on every exit, exceptions included.
  if (MessagePumpGuardCount() == 1) {
    // The waiting commands run first, outside this caller's guard, which
    // holds again whatever they do.
    struct TGuardLowered {
      TGuardLowered() { UnblockMessagePump(); }
      ~TGuardLowered() { BlockMessagePump(); }
    } lowered;
    EngineCommandQueue().RunPendingCommands();
  }
  // The commands may have ended the parent, so the reference is checked before the parent is used.
  if (!parentRef) return;
  if (kind != TNewPartKind::Text) {
    switch (kind) {
      case TNewPartKind::Sound: AddNewSoundPart(parent, SoundFormat); break;
      case TNewPartKind::ScreenRecording: AddCapturedPart(parent, true); break;
      case TNewPartKind::ScreenCapture: AddCapturedPart(parent, false); break;
      case TNewPartKind::Table: AddNewTablePart(parent); break;
      case TNewPartKind::Record: AddNewRecordPart(parent); break;
      // Text never reaches this switch.
      case TNewPartKind::Text: break;
    }
    WindowActions().ActivateWindow();
    BoardPresenter().SetPartsChanged();
    return;
  }

  TObj* model = GetTextTemplatePart(parent);
  TObjRef made;
  if (model) {
    made = CopyTextTemplate(model, parent, true);
    // TextEditorMode is marked only when the part came from the template.
    if (made) TextEditorMode |= kFromTemplate;
  }
  if (!made) made = new TObj(parent, "Text", kKindText, parent->CurPage);
  if (!made) return;
  made->SetMouseMode(0, nullptr);
  if (made) made->SetX(0);
  if (made) made->SetY(0);
  if (!made) return;
  made->RunFlags |= kRunShown;
  ProgramHost().CompilePart(made.Get(), true);
  if (made) ProgramHost().RecompileReferrers(made.Get());
  if (made) made->SetMouseDragMode(4, nullptr);
  if (!made) return;
  if (CommToBLinkF) CommToBLinkF->NotifyPartReplace(nullptr, made.Get(), parent->CurPage, nullptr);
  TextEditorPart = LastNewTextPart = made;
  // The editor is opened later through the engine queue, not here.
  EngineCommandQueue().PostCommand(nullptr, nullptr, TCommandCode::ShowTextEditor);
}
