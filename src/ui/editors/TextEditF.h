#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/Geometry.h"
#include "core/Rect.h"
#include "model/ObjRef.h"
#include "parts/RichText.h"
#include "ui/panels/Panel.h"

class TObj;
class TTmExeDM;
class TTextEditF;

// The window of a text editor: the desktop shows it modeless and refills its
// rich edit from the editor's content when the editor loads a part.
class TTextEditorWindow {
 public:
  virtual ~TTextEditorWindow() = default;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual bool Visible() const = 0;
  // The editor's Content (and selection) was replaced: show it.
  virtual void ContentLoaded() = 0;
};
// Makes the window of an editor; registered by the desktop at start-up.
using TTextEditorWindowFactory = std::unique_ptr<TTextEditorWindow> (*)(TTextEditF& editor);
void RegisterTextEditorWindow(TTextEditorWindowFactory factory);

// The rich-text editor of text parts. It edits its part live: every change
// of the rich edit is stored into the part at once (its RTF and its plain
// text), reported to the change hub, and a deferred command re-lays the part
// out. With no part to edit it edits a detached default part, and the first
// change that leaves text creates a text part on the board.
//
// The rich edit's content is Content (the window fills its control from it
// and writes every change of the control back into it before calling
// RichEditChange), so the editor stores exactly what the part renders.
class TTextEditF : public TPanel {
 public:
  TTextEditF();
  ~TTextEditF() override;

  // Makes the part (a text part; anything else counts as none) the edited one.
  void SetTargetPart(TObj* part);
  // Loads the current part's text and settings into Content.
  void LoadPartText();
  // Stores a change of Content into the current part.
  void RichEditChange();
  // Deferred command 16: re-lays out and saves the current part.
  void ApplyTextPartChange();
  // Another editor of the part (frame, effect) is about to run (report) or
  // has run: what was edited here so far is one change and the part as it
  // is now the next one's before state, so that the changes undo one by one.
  void CloseEditStep(bool report);
  // Ends editing (deferred command 68 for the shared editor).
  void OKBtnClick();
  void CommitAndClose();
  // Deferred command 69: stores, selects the part and hands it to the
  // calculation maker, then closes.
  void CommitAndCalculate();

  void FormShow();
  void FormHide();
  // The window lost the focus to something it did not open: with the
  // option "ﾃｷｽﾄ編集を自動で閉じる" editing ends there.
  void FormDeactivate();
  // Shows the window (modeless) and loads the part.
  void Show();
  void Close();
  bool Visible() const;

  // ---- Settings of the whole part (TextFormatCommands.cpp) ----
  // Each does nothing while Busy or for a part that is not a text part.
  void ApplyLineSpacing(int pixels);
  void ApplyCharSpacing(int pixels);
  // Without auto-size the box turns with the writing: width and height swap.
  void VerticalBtnClick(bool on);
  void AutoSizeBtnClick(bool on);
  void GrayBtnClick(bool on);
  // Bakes the part's magnification into its font sizes ("１倍に調整").
  void ApplayMagBtnClick();
  // The look of the template part (StandardAttrPart) keeping the text, or
  // the built-in look; the text's child parts stay.
  void ClrAttrBtnClick();
  // The size "文字拡大" (+1) and "文字縮小" (-1) give.
  static int SteppedFontSize(int points, int step);

  // Where a window of w x h pixels stands beside PartScreenRect inside the
  // work area (screen pixels): below the part, else above it, else left or
  // right of it, else centred vertically.
  TIntPoint WindowPosition(int w, int h, const TRect& workArea) const;
  // Page Down (down) or Page Up from an editor holding only blanks turns the
  // page of the shown board, five pages with shift; true when the key was
  // taken.
  bool TurnBoardPage(bool down, bool shift);

  // The current part: the target, or the default part.
  TObj* CurrentPart() const;
  // The caption the window shows.
  std::string UpdateCaption() const;

  TObjRef TargetPart;
  std::unique_ptr<TObj> DefaultPart;
  std::unique_ptr<TObj> TargetSnapshot;
  bool StandardAttrMode = false;
  TObjRef StandardAttrPart;
  TRect PartScreenRect;
  std::int32_t OpenFlags = 0;
  bool Busy = false;
  bool RelayoutPending = false;
  // Command 16 waits in the queue for this editor.
  bool RelayoutQueued = false;
  bool LoadPending = true;
  bool FirstShow = true;
  // The engine's second editor (command 16 names it by 1).
  bool SecondEditor = false;

  // The rich edit: its content, selection and modified flag.
  TRichText Content;
  int SelStart = 0;
  int SelLength = 0;
  bool Modified = false;
  // Something was stored into the target since its before state was taken.
  bool EditedSinceSnapshot = false;
  // Caret line and column (for the caption).
  int CaretLine = 0;
  int CaretColumn = 0;

 private:
  void CreateNewPart();
  void PostRelayout();
  void TakeTemplateLook(TObj* part, TObj* model);
  void TakeBuiltInLook(TObj* part);
  void ResetPlacement(TObj* part, int pages);
  std::unique_ptr<TTextEditorWindow> window_;
  bool shown_ = false;
};

TTextEditF& TextEditF();
TTextEditF& SecondTextEditF();
// Whether the shared editor exists (it is made on first use).
bool TextEditFExists();
// Frees both editors (before the modules their parts rely on go).
void FreeTextEditors();

// Command 2: the engine's text part in its editor; a text part is then
// selected and its quick buttons offered at the pointer.
void ShowTextEditor(TTmExeDM& engine);
// Command 16: the editor named by number (0 the shared, 1 the second).
void ApplyTextEditorChange(int editor);
