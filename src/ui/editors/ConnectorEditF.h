#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Img.h"
#include "model/ObjRef.h"
#include "ui/panels/Panel.h"

class TObj;

// The connector editor of one part: its connectors listed with position,
// radius, kind and bound variable, edited through boxes, added and deleted,
// and dragged in a preview of the part. The view shows the fields below and
// hands every user action to the handler of the same name. One for the whole
// process (ConnectorEditF()).
class TConnectorEditF : public TPanel {
 public:
  static constexpr int kPreviewWidth = 400;
  static constexpr int kPreviewHeight = 300;
  // The kind box's items; the index of an item is not the kind's number.
  static const char* const kKindItems[6];

  void SetTarget(TObj* part) { TargetPart = part; }

  void FormShow();
  // The part's connectors placed and their linked parts moved; the preview
  // freed.
  void FormHide();
  // -1 rebuilds the list and the boxes, an index refreshes that line and the
  // position box.
  void RefreshList(int index);
  // A line chosen: fromClick is a click of the user (a click on the selected
  // line deselects it), false a call of the editor itself.
  void ConnectorListBoxClick(int line, bool fromClick);
  // The boxes' texts into the selected connector.
  void ApplyEdits();
  void DeleteBtnClick();
  void AddBtnClick();
  void DrawPreview();
  void PreviewMouseDown(int x, int y);
  void PreviewMouseMove(int x, int y);
  void PreviewMouseUp() { Dragging = false; }

  TObjRef TargetPart;
  std::string Caption;
  std::vector<std::string> Lines;
  // The list's selected line, -1 none.
  int ListIndex = -1;
  std::vector<std::string> PosItems;
  std::string PosText;
  bool PosEnabled = false;
  std::string SizeText;
  bool SizeEnabled = false;
  int KindIndex = -1;
  std::vector<std::string> VarItems;
  // The variable box's text: its chosen item, "" when none.
  std::string VarText;
  bool VarEnabled = false;
  bool DeleteEnabled = false;
  std::unique_ptr<TImg> Preview;

  // The connector being edited, -1 none.
  int Selected = -1;
  // Part units per preview pixel.
  double Scale = 1.0;
  int OffsetX = 0;
  int OffsetY = 0;

 private:
  void ShowSelection(int i);
  bool Updating = false;
  bool Dragging = false;
  int PressX = 0;
  int PressY = 0;
  double StartX = 0;
  double StartY = 0;
};

TConnectorEditF& ConnectorEditF();

// The editor on the part, modally, with the change hub told before and
// after, so that everything done in one opening is one connector change.
void EditConnectorsModally(TObj* part);
// Command 35: the selection cleared, the editor on the part, and an open part
// information window refreshed.
void EditConnector(TObj* part);
