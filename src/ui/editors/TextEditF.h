#pragma once

#include <cstdint>

#include "model/ObjRef.h"
#include "ui/panels/Panel.h"

class TObj;
class TTmExeDM;

// The text editor of text parts (and, as the engine's second editor, of
// control and table parts). One shared editor (TextEditF()) and the engine's
// second one (SecondTextEditF()).
class TTextEditF : public TPanel {
 public:
  void SetTargetPart(TObj* part) { TargetPart = part; }
  TObjRef TargetPart;
  // The text template whose look a new part took.
  TObjRef TemplatePart;
  // Opened from the board (not from the part information window).
  bool FromBoard = false;
  // The engine's editor mode when opened (-2 an existing part; the template
  // bit for a fresh copy, which starts from an empty text).
  std::int32_t Mode = 0;
};

TTextEditF& TextEditF();
TTextEditF& SecondTextEditF();

// Command 2: the engine's text part in its editor; a text part is then
// selected and its quick buttons offered at the pointer.
void ShowTextEditor(TTmExeDM& engine);
