// The queued work on single parts. A statement that names a child its part
// does not have gets that child as a text part showing its name, so that the
// reference binds on the next compile instead of failing every time.

#include "app/PartCommands.h"

#include <algorithm>
#include <vector>

#include "app/CommandDispatcher.h"
#include "app/CommandQueue.h"
#include "app/MainForRun.h"
#include "app/PointerRouting.h"
#include "board/TextPartFont.h"
#include "board/TmExeDM.h"
#include "journal/CommToBLink.h"
#include "model/Connector.h"
#include "model/Obj.h"
#include "net/Net.h"
#include "parts/TextObjData.h"
#include "script/PartAnimation.h"
#include "script/PartVisibility.h"
#include "script/Prog.h"
#include "script/RunSelection.h"
#include "script/Values.h"
#include "script/run/SimMain.h"
#include "ui/editors/HintEditF.h"

namespace {

// The part takes the name (made unique); undo and sharing learn the old one.
void RenamePart(TObj& part, const std::string& name) {
  const std::string old = part.Name;
  const TObjRef alive = &part;
  if (part.Rename(name, false) != 0 || !alive || part.Name == old) return;
  if (CommToBLinkF) CommToBLinkF->NotifyPartRename(old, &part, nullptr);
}

}  // namespace

TPartCommands::TPartCommands(TMainForRunF& main) : TMainFeature(main) {
  TCommandDispatcher& commands = Main.Dispatcher();
  commands.Register(TCommandCode::RenamePart, [this](TEventData& item) {
    if (Main.InShownBoard(item.Argument.Part.Get())) RenamePart(*item.Argument.Part.Get(), item.Text);
  });
  commands.Register(TCommandCode::DeleteFromPage, [this](TEventData& item) {
    if (Main.InShownBoard(item.Data.Part.Get())) item.Data.Part.Get()->DeleteFromPage(item.Argument.Number, nullptr);
  });
  commands.Register(TCommandCode::JoinCarriedConnectors, [this](TEventData& item) {
    if (Main.InShownBoard(item.Data.Part.Get())) JoinConnectors(*item.Data.Part.Get());
  });
  commands.Register(TCommandCode::DeleteShownPage, [](TEventData&) {
    if (TObj* selected = SelectedPart()) selected->DeletePage(selected->CurPage, nullptr);
  });
  // The record part's own step does nothing beyond the compile.
  for (const TCommandCode code : {TCommandCode::RecordPartHook, TCommandCode::RecompileAround})
    commands.Register(code, [this](TEventData& item) { RecompileAround(item.Argument.Part.Get()); });
  commands.Register(TCommandCode::ReselectPart, [this](TEventData& item) {
    TObj* part = item.Data.Part.Get();
    if (!Main.InShownBoard(part)) return;
    SelectPart(part);
    // The point comes packed as y x 65536 + x.
    const std::int32_t packed = item.Argument.Number;
    const TIntPoint& last = Main.Pointer().LastPoint();
    const double x = packed == -1 ? last.x : packed % 65536;
    const double y = packed == -1 ? last.y : packed / 65536;
    if (TTmExeDM* engine = Main.Engine(); engine && SelectedPart() == part) engine->PopUpQuickButtons(part, x, y);
  });
  commands.Register(TCommandCode::AddNamedTextPart,
                    [this](TEventData& item) { AddNamedTextPart(item.Argument.Part.Get(), item.Text); });
  commands.Register(TCommandCode::RunButtonText, [this](TEventData& item) {
    if (Main.InShownBoard(item.Argument.Part.Get())) RunPartMessage(item.Argument.Part.Get(), item.Text);
  });
}

void TPartCommands::JoinConnectors(TObj& part) {
  if (!SimMainF) return;
  // Joining a connector may relink or replace the others, and statements run
  // by the links may take the part away.
  std::vector<TConnector*> connectors;
  for (const auto& c : part.Connectors) connectors.push_back(c.get());
  const TObjRef alive = &part;
  for (TConnector* connector : connectors) {
    if (!alive) return;
    const bool stillOwned = std::any_of(part.Connectors.begin(), part.Connectors.end(),
                                        [&](const auto& c) { return c.get() == connector; });
    if (stillOwned && !connector->IsJoining()) SimMainF->AutoJoinConnector(connector);
  }
}

void TPartCommands::RecompileAround(TObj* part) {
  if (Main.InShownBoard(part) && ProgF) {
    TObj* parent = part->Parent;
    ProgF->CompilePart(part, true);
    if (parent) {
      ProgF->CompilePart(parent, true);
      // Compiling may change the lists; walk copies of them.
      const std::vector<TObj*> siblings = parent->Children;
      for (TObj* child : siblings)
        if (parent->Contains(child)) ProgF->CompilePart(child, false);
    }
    const std::vector<TObj*> children = part->Children;
    for (TObj* child : children)
      if (part->Contains(child)) ProgF->CompilePart(child, false);
  }
  // The build's messages and the values it left show at once.
  if (HintEditF().Visible) HintEditF().RefreshPartInfo();
}

void TPartCommands::AddNamedTextPart(TObj* parent, const std::string& name) {
  TObj* root = Main.BoardRoot();
  if (!parent || !root || !root->Contains(parent)) return;
  // Posted again by every compile until it runs: the first one made it.
  if (parent->FindChild(name)) return;
  int size = 0;
  std::int32_t colour = 0;
  GetTextPartFont(Main.Engine() ? Main.Engine()->GetTextTemplatePart(parent) : nullptr, Main.Engine(), size, colour);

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

void TPartCommands::RunPartMessage(TObj* part, const std::string& text) {
  if (!SimMainF) return;
  switch (SimMainF->PartMessage(part, text)) {
    case TSimMainF::TPartMessageAction::Quit:
      if (std::none_of(Main.Commands().Queued().begin(), Main.Commands().Queued().end(),
                       [](const TEventData& item) { return item.Code == TCommandCode::CloseWindow; }))
        Main.Commands().PostCommand(nullptr, nullptr, TCommandCode::CloseWindow);
      break;
    case TSimMainF::TPartMessageAction::Send:
      if (NetF) NetF->SendFromButton(part, text);
      break;
    case TSimMainF::TPartMessageAction::None:
      break;
  }
}
