// Page ids: unique within one part's pages, 0xFFFFF for none. Journals, undo
// and live sharing name pages by id.

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <unordered_set>

#include "model/Obj.h"
#include "model/PartTreeHosts.h"

namespace {

// The id in front of the first tab; kNoPage when the entry has no tab, starts
// with one, or its prefix is not a decimal number below kNoPage.
int IdOfEntry(const std::string& text) {
  const std::size_t tab = text.find('\t');
  if (tab == std::string::npos || tab == 0) return kNoPage;
  const char* first = text.data();
  const char* last = text.data() + tab;
  if (*first == '-' || *first == '+') ++first;
  long long value = 0;
  const auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || end != last || value >= kNoPage) return kNoPage;
  return static_cast<int>(value);
}

std::string Trimmed(const std::string& text) {
  const auto blank = [](unsigned char c) { return c <= ' '; };
  std::size_t b = 0, e = text.size();
  while (b < e && blank(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && blank(static_cast<unsigned char>(text[e - 1]))) --e;
  return text.substr(b, e - b);
}

}  // namespace

void TObj::EnsurePageIds() {
  if (!PageIds) RebuildPageIds();
  for (TObj* child : Children) child->EnsurePageIds();
}

void TObj::RebuildPageIds() {
  if (Pages.empty()) {
    PageIds.reset();
    return;
  }
  PageIds.emplace();
  PageIds->reserve(Pages.size());
  std::unordered_set<int> used;
  std::vector<std::size_t> needing;
  for (std::size_t i = 0; i < Pages.size(); ++i) {
    const int id = IdOfEntry(Pages[i].Text);
    if (id != kNoPage && used.insert(id).second) {
      PageIds->push_back(id);
    } else {
      needing.push_back(i);
      PageIds->push_back(0);
    }
  }
  int c = 0;
  for (const std::size_t i : needing) {
    while (used.contains(c)) ++c;
    used.insert(c);
    // A rejected id is not part of the name: only the text after the first
    // tab is kept, so that "7<tab>B" becomes "0<tab>B", not "0<tab>7<tab>B".
    std::string& text = Pages[i].Text;
    const std::size_t tab = text.find('\t');
    const std::string name = Trimmed(tab == std::string::npos ? text : text.substr(tab + 1));
    text = std::to_string(c) + '\t' + name;
    (*PageIds)[i] = c;
  }
}

int TObj::NewPageId() {
  if (!PageIds) RebuildPageIds();
  const int participant = ShareHost().Participant();
  const int count = PageCount();
  for (int k = 0; k < 1000; ++k) {
    const int candidate = (k + count) % 1000 + 1000 * participant;
    if (candidate >= kNoPage) break;
    if (!PageIds || std::find(PageIds->begin(), PageIds->end(), candidate) == PageIds->end()) return candidate;
  }
  return kNoPage;
}

int TObj::GetPageId(int page) {
  if (!PageIds) RebuildPageIds();
  if (!PageIds || page < 0 || static_cast<std::size_t>(page) >= PageIds->size()) return kNoPage;
  if ((*PageIds)[page] >= kNoPage || (*PageIds)[page] < 0) {
    const int id = NewPageId();
    (*PageIds)[page] = id;
  }
  return (*PageIds)[page];
}

int TObj::FindPageById(int id) {
  if (id == kNoPage) return kNoPage;
  if (!PageIds) RebuildPageIds();
  if (!PageIds) return kNoPage;
  const auto& ids = *PageIds;
  const int cachedIndex = PageIdCache[1];
  if (PageIdCache[0] == id && cachedIndex >= 0 && static_cast<std::size_t>(cachedIndex) < ids.size() &&
      ids[cachedIndex] == id)
    return cachedIndex;
  const auto it = std::find(ids.begin(), ids.end(), id);
  if (it == ids.end()) return kNoPage;
  PageIdCache = {id, static_cast<std::int32_t>(it - ids.begin())};
  return PageIdCache[1];
}
