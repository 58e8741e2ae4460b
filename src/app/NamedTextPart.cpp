// A statement that names a child its part does not have gets that child as a
// text part showing its name, so that the reference binds on the next
// compile instead of failing every time.

#include "app/MainForRun.h"
#include "board/TextPartFont.h"
#include "board/TmExeDM.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "parts/TextObjData.h"
#include "script/PartAnimation.h"
#include "script/PartVisibility.h"
#include "script/Prog.h"
#include "script/Values.h"

void TMainForRunF::AddNamedTextPart(TObj* parent, const std::string& name) {
  if (!parent || !BoardRoot || !BoardRoot->Contains(parent)) return;
  // Posted again by every compile until it runs: the first one made it.
  if (parent->FindChild(name)) return;
  int size = 0;
  std::int32_t colour = 0;
  GetTextPartFont(TmExeDM ? TmExeDM->GetTextTemplatePart(parent) : nullptr, TmExeDM, size, colour);

  TObjRef made = new TObj(parent, name, kKindText, parent->CurPage);
  if (auto* text = made->GetTypeData<TTextObjData>()) {
    text->SetText(name, size, nullptr);
    if (made) text->SetTextColor(colour | static_cast<std::int32_t>(0xFF000000u), nullptr);
    if (made) text->ApplyPendingText(nullptr);
  }
  if (!made) return;
  made->SetText(std::string(TrimText(name)));
  if (auto* text = made->GetTypeData<TTextObjData>()) text->Save(nullptr);

  TObjRef parentRef = parent;
  if (ProgF) ProgF->CompileTree(parent, false);
  if (!made || !parentRef) return;
  PartVisibility().ResetPartTree(made.Get());
  if (made) PartAnimation().ChangePartPage(made.Get(), static_cast<int>(made->PagePos));
  if (made) PartVisibility().ShowPart(made.Get());
  if (made && CommToBLinkF) CommToBLinkF->NotifyPartReplace(nullptr, made.Get(), -1, nullptr);
}
