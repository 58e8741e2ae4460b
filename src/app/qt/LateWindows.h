#pragma once

#include <memory>

#include "script/PrintF.h"
#include "ui/editors/FindObjF.h"
#include "ui/editors/HintEditF.h"
#include "ui/panels/AnimEditF.h"

class QWidget;
class TAnimEditView;
class TFindObjView;
class THintEditView;
class TMainForRunF;
class TMessageWindowView;

// The windows hidden at start-up are built the first time something needs
// them: their controls cost the start a good part of its time, and most
// lessons never open them. Until then the stand-in below is the form's
// window and answers as a hidden window would; once built, the window puts
// itself in the stand-in's place and the stand-in only keeps it alive.

// The form's window pointer names the stand-in while the stand-in lives,
// unless a built window has taken the place.
template <class TWindow>
class TStandInPlace {
 public:
  TStandInPlace(TWindow*& place, TWindow* standIn) : place_(place), standIn_(standIn) { place_ = standIn; }
  ~TStandInPlace() {
    if (place_ == standIn_) place_ = nullptr;
  }
  TStandInPlace(const TStandInPlace&) = delete;
  TStandInPlace& operator=(const TStandInPlace&) = delete;

 private:
  TWindow*& place_;
  TWindow* standIn_;
};

// The message window: built when it shows or when its form wants the timer
// that moves queued lines in (a line is queued while it is hidden).
class TLateMessageWindow final : public TPrintFView {
 public:
  TLateMessageWindow(TPrintF& print, TMainForRunF& main);
  // Out of line: the view is known there.
  ~TLateMessageWindow() override;

  // Not built yet: the window is hidden; once built, it answers itself.
  bool IsVisible() const override { return false; }
  void ShowWindow(bool giveBack) override;
  bool MouseButtonHeld() const override;
  void Changed() override;
  TMessageWindowView* Built() const { return View.get(); }

 private:
  TMessageWindowView& Build();

  TPrintF& Print;
  TMainForRunF& Main;
  TStandInPlace<TPrintFView> Place{Print.View, this};
  std::unique_ptr<TMessageWindowView> View;
};

// A form's window that is built when it shows: until then there is nothing
// to hide or redraw, and the window reads the form's state when it is built.
// The built window takes the form's place, so these pass on only what reaches
// the stand-in on its way there.
template <class TWindowBase, class TForm, class TView>
class TLateFormWindow : public TWindowBase {
 public:
  void HideWindow() override {
    if (View) View->HideWindow();
  }
  void Changed() override {
    if (View) View->Changed();
  }
  TView* Built() const { return View.get(); }

 protected:
  TLateFormWindow(TForm& form, QWidget* owner) : Form(form), Owner(owner) {}
  ~TLateFormWindow() override = default;

  TForm& Form;
  QWidget* Owner;
  TStandInPlace<TWindowBase> Place{Form.Window, this};
  std::unique_ptr<TView> View;
};

// The part information window.
class TLateHintEditWindow final : public TLateFormWindow<THintEditWindow, THintEditF, THintEditView> {
 public:
  TLateHintEditWindow(THintEditF& form, QWidget* owner);
  // Out of line: the view is known there.
  ~TLateHintEditWindow() override;

  void ShowWindow(bool nearCursor) override;
  void PopupReferenceMenu() override;

 private:
  THintEditView& Build();
};

// The part search window.
class TLateFindObjWindow final : public TLateFormWindow<TFindObjWindow, TFindObjF, TFindObjView> {
 public:
  TLateFindObjWindow(TFindObjF& form, QWidget* owner);
  // Out of line: the view is known there.
  ~TLateFindObjWindow() override;

  void ShowWindow() override;
};

// The animation editor: its form (which draws its preview as it is made) and
// its window are both made when it first shows.
class TLateAnimEditWindow final : public TAnimEditWindow {
 public:
  explicit TLateAnimEditWindow(QWidget* owner);
  ~TLateAnimEditWindow() override;
  TLateAnimEditWindow(const TLateAnimEditWindow&) = delete;
  TLateAnimEditWindow& operator=(const TLateAnimEditWindow&) = delete;

  void ShowWindow() override;
  TAnimEditView* Built() const { return View.get(); }

 private:
  QWidget* Owner;
  std::unique_ptr<TAnimEditView> View;
};
