#include "platform/FontAliases.h"

#include <array>
#include <string_view>
#include <utility>

namespace {

// The one table of stand-ins. The Japanese names come in the full-width form
// the boards store, with and without the blank, and in their Latin spelling.
constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kAliases{{
    {"ＭＳ Ｐゴシック", "IPAPGothic"},
    {"ＭＳＰゴシック", "IPAPGothic"},
    {"MS PGothic", "IPAPGothic"},
    {"ＭＳ ゴシック", "IPAGothic"},
    {"ＭＳゴシック", "IPAGothic"},
    {"MS Gothic", "IPAGothic"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},
    {"ＭＳＰ明朝", "IPAPMincho"},
    {"MS PMincho", "IPAPMincho"},
    {"ＭＳ 明朝", "IPAMincho"},
    {"ＭＳ明朝", "IPAMincho"},
    {"MS Mincho", "IPAMincho"},
    {"Tahoma", "sans-serif"},
}};

}  // namespace

std::string ResolveFontAlias(const std::string& name) {
  for (const auto& [from, to] : kAliases)
    if (name == from) return std::string(to);
  return name;
}
