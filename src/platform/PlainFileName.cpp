#include "platform/PlainFileName.h"

#include <cstring>

namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// What would split the name into folders, here or on the Windows machine a
// mailed or shared file may end on.
bool IsRefused(char c) { return c != '\0' && std::strchr("/\\<>:\"|?*", c) != nullptr; }

bool IsUtf8Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::string PlainFileName(const std::string& name) {
  std::string plain;
  plain.reserve(name.size());
  for (const char c : name) {
    if (IsControl(static_cast<unsigned char>(c))) continue;
    plain += IsRefused(c) ? '_' : c;
  }
  std::size_t begin = 0;
  while (begin < plain.size() && (plain[begin] == ' ' || plain[begin] == '.')) ++begin;
  plain.erase(0, begin);
  if (plain.size() > kPlainFileNameBytes) {
    std::size_t cut = kPlainFileNameBytes;
    while (cut > 0 && IsUtf8Continuation(static_cast<unsigned char>(plain[cut]))) --cut;
    plain.resize(cut);
  }
  while (!plain.empty() && plain.back() == ' ') plain.pop_back();
  return plain;
}
