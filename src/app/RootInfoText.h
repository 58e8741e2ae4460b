#pragma once

#include <string>

class TObj;

// A board root's one-line information text, kept between calls: the window's
// hint asks for it at every pointer move, and building it anew each time
// (the path, the page position printed as a number) would cost every move of
// a pen while nothing it shows has changed. A root's text depends only on its
// name, its memo and its page position and count, so those are compared.
class TRootInfoText {
 public:
  // The part's information text; built again only when what it shows
  // changed (a part below a root is built each time: its path depends on
  // its ancestors).
  const std::string& Of(const TObj& part);

 private:
  bool Valid = false;
  std::string Name;
  std::string Memo;
  double PagePos = 0;
  int PageCount = 0;
  std::string Text;
};
