#pragma once

#include "board/ToolButtonCode.h"

class TImg;

// What the tool-button bar needs of the button layout above the engine: the
// faces of the layout's command buttons, and the button part a button
// dragged off the bar becomes. The layout registers itself at start-up;
// while none is registered, commands show no face and a dragged button
// makes nothing.
class TButtonLayoutHost {
 public:
  virtual ~TButtonLayoutHost() = default;
  // The 50 x 50 face of a command button; false when it has none.
  virtual bool CommandFace(ToolButtonCode code, TImg& face) = 0;
  // A button part for the code at a point of the window's client area, with
  // the face the bar shows (none: the catalogue's).
  virtual void MakeButtonPart(ToolButtonCode code, double x, double y, const TImg* face) = 0;
};

void SetButtonLayoutHost(TButtonLayoutHost* host);
TButtonLayoutHost& ButtonLayoutHost();
