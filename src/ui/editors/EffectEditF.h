#pragma once

#include <array>
#include <memory>
#include <string>

#include "core/Effect.h"
#include "model/ObjRef.h"
#include "ui/panels/Panel.h"

class TImg;
class TObj;

// The image-effect editor of a text part: frame, shadow and blur, colour and
// brightness, deformation, with a preview. It edits a work copy of the
// part's stored effect and writes it into the part only on OK.
//
// The controls' contents are the work effect's fields: the view shows them,
// writes what the user chose back into them and calls ParamDataChange (or
// SelectDataChange for the two mode lists).
class TEffectEditF : public TPanel {
 public:
  // The preview scale of a part in a box of the given client size: the
  // fitting scale in hundredths, kept within 0.01 to 5; 0 for an empty part.
  static double FittingScale(int clientWidth, int clientHeight, int partWidth, int partHeight);
  // The labels and bar ranges of a colour mode and of a deformation kind.
  struct TBar {
    const char* Label;
    int Min;
    int Max;
    int Reset;
  };
  static const std::array<TBar, 4>& ColorBars(int mode);
  static const std::array<TBar, 4>& TransBars(int kind);

  void SetTargetPart(TObj* part);
  // Reads the part's stored effect; false when the target is no text part
  // (the editor then closes, storing nothing).
  bool FormShow();
  void FormClose();
  // The bar parameters kept within the ranges of the current mode and kind.
  void LoadControls();
  // A setting changed: a preview is wanted.
  void ParamDataChange();
  // The colour mode or deformation kind changed: new ranges, then a preview.
  void SelectDataChange();
  void ResetEffectBtnClick();
  void ResetColorBtnClick();
  void ResetTransBtnClick();
  // Renders the part at its start page, applies the work effect and lays it
  // over the checkerboard; none for an empty part or while a preview runs.
  std::unique_ptr<TImg> RunPreview();
  // The end of a preview: an OK or a close that came during it is done now.
  void FinishPreview();
  // Stores the effect, renders the part again and reports the replacement;
  // during a preview only remembered.
  void OkBtnClick();
  void CancelBtnClick();
  // The close box: refused while a preview runs (the close follows it).
  bool FormCloseQuery();
  // A number list's text as stored: its leading integer, 0 when none.
  static int NumberOf(const std::string& text);

  TObjRef TargetPart;
  int StartPage = 0;
  TEffect WorkEffect;
  std::string Caption;
  double PreviewScale = 1;
  bool Busy = false;
  bool OkPending = false;
  bool ClosePending = false;
  bool PreviewWanted = false;
  bool Closed = false;
  bool OkPressed = false;
  // The tab the editor had when it last closed, for the whole process.
  static int LastTab;
  int Tab = 0;
};

TEffectEditF& EffectEditF();
// Command 14: the editor on a text part, modal.
void ShowEffectEditor(TObj* part);
