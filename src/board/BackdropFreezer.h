#pragma once

// Freezing what shows behind a page (the desktop, a slide show, the board
// camera) into a picture part at the bottom of that page, so that the page
// keeps looking the same once it is turned away from, cut or sent. The main
// window does it; until it registers, nothing is frozen.
class TBackdropFreezer {
 public:
  virtual ~TBackdropFreezer() = default;
  // Freezes what shows behind the shown board's current page, when that page
  // shows something the board does not store and holds no frozen picture yet.
  virtual void FreezeCurrentPage() = 0;
};

// The registered freezer, or the one that freezes nothing.
TBackdropFreezer& BackdropFreezer();
// Registering none goes back to the one that freezes nothing.
void SetBackdropFreezer(TBackdropFreezer* freezer);
