#include "ui/editors/TextEditF.h"

#include <memory>

#include "board/TmExeDM.h"
#include "model/Obj.h"
#include "script/run/SimMain.h"

namespace {
std::unique_ptr<TTextEditF> Shared;
std::unique_ptr<TTextEditF> Second;
}  // namespace

TTextEditF& TextEditF() {
  if (!Shared) Shared = std::make_unique<TTextEditF>();
  return *Shared;
}

TTextEditF& SecondTextEditF() {
  if (!Second) Second = std::make_unique<TTextEditF>();
  return *Second;
}

void ShowTextEditor(TTmExeDM& engine) {
  TObj* part = engine.TextEditorPart.Get();
  if (!part || !engine.BoardPart || !engine.BoardPart->Contains(part)) return;
  TObjRef self = part;
  const bool text = part->Kind == kKindText;
  TTextEditF& editor = text ? TextEditF() : SecondTextEditF();
  editor.SetTargetPart(part);
  editor.TemplatePart = engine.GetTextTemplatePart(engine.BoardPart);
  editor.FromBoard = true;
  editor.Mode = engine.TextEditorMode;
  if (text && (engine.TextEditorMode & TTmExeDM::kFromTemplate)) part->SetText("");
  engine.TextEditorMode = 0;
  editor.ShowModal();
  if (!self || !text) return;
  if (SimMainF) SimMainF->SelectPart(part);
  engine.PopUpQuickButtons(part, engine.PointerX, engine.PointerY);
}
