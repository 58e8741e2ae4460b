/*
 * Turns a line of text into reference-menu captions, and a caption back into its target.
 * ReferenceNameOf takes the line's leading name. ReferenceMenuCaptions wraps each name found
 * before '=' in its bracket and appends kGoTo. ParseReferenceCaption recovers the bracket kind and
 * the name from such a caption.
 */
#include "ui/editors/ReferenceMenu.h"

#include <string_view>

#include "script/Values.h"

namespace {

constexpr const char* kGoTo = " へ移動";

std::string CutBefore(std::string text, std::string_view stop) {
  if (const std::size_t at = text.find(stop); at != std::string::npos) text.resize(at);
  return text;
}

bool StartsNumber(const std::string& piece) { return piece[0] == '-' || (piece[0] >= '0' && piece[0] <= '9'); }

}  // namespace

std::string ReferenceNameOf(const std::string& text) {
  // The cuts run in turn, so for example "abc <x> (1)" becomes "abc".
  return CutBefore(CutBefore(CutBefore(std::string(TrimText(text)), " <"), " ("), " ");
}

std::vector<std::string> ReferenceMenuCaptions(const std::string& text) {
  std::vector<std::string> captions;
  char group = 0;
  std::size_t start = 0;
  // For example, "A(B,3)<C>=5" gives "(B) へ移動" and "<C> へ移動". The text before an opening bracket
  // is dropped, 3 counts as a number, and '=' ends the scan.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '(' || c == '<') {
      group = c;
      start = i + 1;
      continue;
    }
    if (c != ')' && c != ',' && c != '=' && c != '>') continue;
    const std::string piece(TrimText(std::string_view(text).substr(start, i - start)));
    start = i + 1;
    if (!piece.empty() && !StartsNumber(piece)) {
      if (group == '(')
        captions.push_back("(" + piece + ")" + kGoTo);
      else if (group == '<')
        captions.push_back("<" + piece + ">" + kGoTo);
      else
        captions.push_back(piece + kGoTo);
    }
    if (c == '=') break;
  }
  return captions;
}

TReferenceTarget ParseReferenceCaption(const std::string& caption) {
  TReferenceTarget target;
  std::size_t begin = 0;
  if (!caption.empty() && (caption[0] == '(' || caption[0] == '<')) {
    target.Bracket = caption[0] == '(' ? TReferenceBracket::Round : TReferenceBracket::Angle;
    begin = 1;
  }
  // Cutting at the first blank, ')' or '>' keeps only the name; for example, "(B) へ移動" gives Round
  // and "B".
  const std::size_t end = caption.find_first_of(" )>", begin);
  target.Target = caption.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
  return target;
}
