/*
 * Keeps the one installed TSlideShowDesktop and falls back to TNoSlideShowDesktop, whose calls do
 * nothing and answer false or 0, while none is installed. It also picks the window a show runs in
 * by scoring captured windows. Titles are lower-cased before they are compared with fixed words.
 */
#include "ui/seethrough/SlideShowDesktop.h"

#include <algorithm>
#include <cctype>

namespace {

// Before the program installs the desktop's: nothing opens, no window.
class TNoSlideShowDesktop final : public TSlideShowDesktop {
 public:
  bool StartSlideShow(const std::string&) override { return false; }
  bool OpenWithDesktop(const std::string&) override { return false; }
  void EndSlideShow() override {}
  void Activate(std::uint64_t) override {}
  void PressPageDown() override {}
  void WheelDown(std::uint64_t) override {}
  void Close(std::uint64_t) override {}
  int WindowLeft(std::uint64_t) override { return 0; }
  void MoveWindowLeft(std::uint64_t, int) override {}
};

// Has static lifetime, so the reference SlideShowDesktop returns stays valid when Installed is
// null.
TNoSlideShowDesktop NoDesktop;
// Not owned here: SetSlideShowDesktop stores the pointer as given, so the caller keeps the object
// alive, and passing null returns to NoDesktop.
TSlideShowDesktop* Installed = nullptr;

// Negative sides count as 0, and the product is taken in 64 bits; for example, 1920 x 1080 gives
// 2,073,600.
std::int64_t Area(const TDesktopRect& r) {
  return std::int64_t{std::max(r.Width(), 0)} * std::max(r.Height(), 0);
}


// A title of a slide show: a presentation program's own, or the slide-show
// program we start.
bool SlideShowTitle(const std::string& title) {
  std::string lower(title);
  // Lowering goes through unsigned char, so bytes of multi-byte UTF-8 characters are passed to
  // tolower without being negative.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* word : {"powerpoint", "power point", "impress"})
    if (lower.find(word) != std::string::npos) return true;
  return false;
}

bool ProgramManager(const std::string& title) {
  std::string lower(title);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find("program manager") != std::string::npos;
}

}  // namespace

void SetSlideShowDesktop(TSlideShowDesktop* desktop) { Installed = desktop; }

TSlideShowDesktop& SlideShowDesktop() { return Installed ? *Installed : NoDesktop; }

std::uint64_t PickSlideShowWindow(const std::vector<TCaptureWindow>& windows, const TDesktopRect& monitor,
                                  std::int64_t workArea, bool requireTitle, bool desktopShow) {
  // A score must beat 0, so windows with an empty frame are never picked, and 0 is returned when
  // no window scores.
  std::uint64_t best = 0;
  std::int64_t bestScore = 0;
  for (const TCaptureWindow& w : windows) {
    if (ProgramManager(w.title)) continue;
    const std::int64_t area = Area(w.frame);
    std::int64_t score = area;
    // A window whose frame, client area and monitor are all equal scores its area twice; for
    // example, 2,073,600 becomes 4,147,200.
    if (w.frame == w.client && w.frame == monitor) score *= 2;
    if (requireTitle || desktopShow) {
      // With a workArea of 2,000,000, windows below 50,000 pixels are skipped.
      if (area < workArea / 40) continue;
      const bool titled = SlideShowTitle(w.title);
      if (requireTitle && !titled) continue;
      if (titled) score += workArea;
    }
    // The comparison is strict, so the first of equal scores keeps the choice.
    if (score > bestScore) {
      best = w.id;
      bestScore = score;
    }
  }
  return best;
}
