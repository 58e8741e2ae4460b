/*
 * Keeps the hint window's state; through Changed, each real change bumps Revision and tells the
 * main form's popup views.
 */
#include "app/HintWinF.h"

#include "app/MainForRun.h"
#include "app/PopupViews.h"
#include "app/WindowHints.h"

namespace {

// A client area this small is the user's way of closing the window.
constexpr int kClosedSide = 9;

}  // namespace

void THintWinF::Show() {
  Visible = true;
  Changed();
}

void THintWinF::Hide() {
  // Hide signals only when the window was visible, while Show always does.
  if (!Visible) return;
  Visible = false;
  Changed();
}

void THintWinF::ShowNormal() {
  Minimized = false;
  Show();
}

void THintWinF::FormResize(int width, int height) {
  ClientWidth = width;
  ClientHeight = height;
  if (width > kClosedSide && height > kClosedSide) return;
  Hide();
  if (MainForRunF && MainForRunF->Hints().HintLevel() != 0) MainForRunF->Hints().SetHintLevel(0);
}

void THintWinF::SetText(const std::string& text) {
  if (text == Text) return;
  Text = text;
  Changed();
}

void THintWinF::Changed() {
  ++Revision;
  // Nothing is told while MainForRunF or its popups are absent, but Revision still moves.
  if (MainForRunF && MainForRunF->Hints().Popups()) MainForRunF->Hints().Popups()->HintWindowChanged(*this);
}
