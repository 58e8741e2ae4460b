#pragma once

#include "core/Rect.h"
#include "model/ObjRef.h"
#include "ui/panels/Panel.h"

class TObj;
class TTmExeDM;

// The size dialog: in its size mode it shows the part's size without its
// see-through edges and leaves the confirmed rectangle in Rect.
class TChangeObjF : public TPanel {
 public:
  enum class TMode { Size };
  TChangeObjF(TMode mode, TObj* part);
  TMode Mode;
  TObjRef Part;
  // The part's box (board units, centred on the part's origin).
  TRect Rect;
};

// Command 27: the dialog for the part; a confirmed rectangle becomes the
// part's box and is reported.
void ShowSizeDialog(TTmExeDM& engine, TObj* part);
