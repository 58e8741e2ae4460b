#pragma once

#include <cstdint>
#include <string>

// The hint window: a stay-on-top, slightly transparent window with a
// read-only memo into which every hint is written while it is open. One for
// the whole process, kept by the main window.
class THintWinF {
 public:
  static constexpr const char* kCaption = "ヒント";
  static constexpr int kClientWidth = 314;
  static constexpr int kClientHeight = 295;
  // Of 255.
  static constexpr int kAlphaBlend = 234;
  // The memo's colour, 0xRRGGBB.
  static constexpr std::uint32_t kMemoColour = 0xEDEF96;
  static constexpr const char* kFontName = "ＭＳ Ｐゴシック";

  void Show();
  void Hide();
  // Shown, and no longer minimised.
  void ShowNormal();
  // The client area's new size: 9 pixels or less hides the window and
  // switches hints off.
  void FormResize(int width, int height);
  // The memo's text.
  void SetText(const std::string& text);

  bool Visible = false;
  bool Minimized = false;
  std::string Text;
  int ClientWidth = kClientWidth;
  int ClientHeight = kClientHeight;
  int MemoFontSize = 15;
  // Bumped at every change, for the view to follow.
  int Revision = 0;

 private:
  void Changed();
};
