#include "core/PartName.h"

#include <string_view>

#include "core/Messages.h"

namespace {

constexpr std::string_view kForbiddenInNames = ".?\\;:+-*%/,!=<>&|^~@()[]{}\" ";

// The list of characters (the ampersand once, as the user sees it), the reason,
// a blank line and what was done.
constexpr const char* kRemovedCharactersWarning =
    ".? \\ ; : + - * / % ,  ! = < > & | ^ @ ~ (  )[  ]{  } \" \r"
    "の半角文字は、部品名に使用できません。\r"
    "\r"
    "名前から使用できない文字を削除しました。";

}  // namespace

std::string SanitizePartName(const std::string& name, bool warn) {
  std::string result;
  result.reserve(name.size());
  for (const char c : name) {
    if (kForbiddenInNames.find(c) == std::string_view::npos) result += c;
  }
  if (warn && result.size() != name.size()) ShowWarningMessage(kRemovedCharactersWarning);
  if (result.empty()) return "_0";
  if (result[0] >= '0' && result[0] <= '9') result.insert(0, "_");
  return result;
}
