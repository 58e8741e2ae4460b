/*
 * Reads the width, height and name that follow "***** " on a command line. Without that marker
 * every field keeps its default.
 */
#include "app/StarArguments.h"

#include <algorithm>
#include <cstdlib>

TStarArguments ReadStarArguments(const std::string& commandLine) {
  TStarArguments result;
  const std::size_t at = commandLine.find("***** ");
  if (at == std::string::npos) return result;
  std::string rest = commandLine.substr(at + 6);
  auto takeWord = [&rest]() {
    const std::size_t blank = rest.find(' ');
    std::string word = rest.substr(0, blank);
    // Two blanks in a row give an empty word, which strtoll reads as 0.
    rest = blank == std::string::npos ? std::string() : rest.substr(blank + 1);
    return word;
  };
  auto number = [](const std::string& word) {
    const long long v = std::strtoll(word.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(v, -1, kMaxBoardSide + 1LL));
  };
  result.Width = number(takeWord());
  result.Height = number(takeWord());
  if (!rest.empty()) {
    result.Name = rest;
    result.HasName = true;
  }
  return result;
}
