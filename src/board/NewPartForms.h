#pragma once

class TObj;

// The forms that make the new parts the engine cannot make alone: the
// waveform editor of a new sound part, the table dialog and the screen
// capture. The program registers its forms at start-up; without them
// (fuzz targets, benchmarks) nothing is made.
class TNewPartForms {
 public:
  virtual ~TNewPartForms() = default;
  // Opens the waveform editor on a new sound part, starting with the
  // recording; the part is deleted when the editor is not closed by OK.
  virtual void EditNewSound(TObj* part) = 0;
  // The table or graph part the table dialog made under parent, or none.
  virtual TObj* MakeTable(TObj* parent) = 0;
  // The part a screen capture made under parent, or none (cancelled, or no
  // screen to grab: the form says why).
  virtual TObj* CaptureScreen(TObj* parent) = 0;
  // The part the screen cutter took under parent, or none.
  virtual TObj* CutScreen(TObj* parent) = 0;
};

void SetNewPartForms(TNewPartForms* forms);
TNewPartForms& NewPartForms();
