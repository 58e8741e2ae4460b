#pragma once

#include <string>
#include <thread>

// Opens a font on a thread of its own while the program sets itself up, for
// the first text the board shows: fontconfig loads its configuration and
// font list with the first match, most of that text's cost. A font asked for
// meanwhile waits for the match under way, which is then known.
class TFontMatchWarmer {
 public:
  explicit TFontMatchWarmer(std::string fontName);
  ~TFontMatchWarmer();
  TFontMatchWarmer(const TFontMatchWarmer&) = delete;
  TFontMatchWarmer& operator=(const TFontMatchWarmer&) = delete;

 private:
  std::thread Worker;
};
