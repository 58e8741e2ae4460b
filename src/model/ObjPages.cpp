// Pages of a part: names, times and page-effect words.

#include "model/Obj.h"
#include "net/Net.h"
#include "parts/ImageObjData.h"

std::string TObj::GetPageName(int page) const {
  if (page < 0 || page >= PageCount()) return {};
  const std::string& text = Pages[page].Text;
  const std::size_t tab = text.find('\t');
  return tab == std::string::npos ? text : text.substr(tab + 1);
}

void TObj::SetPageTime(int page, int ms) {
  if (page < 0 || page >= PageCount()) return;
  if (!PageTimes) PageTimes.emplace(Pages.size(), DefaultPageTime);
  if (PageTimes->size() < Pages.size()) PageTimes->resize(Pages.size(), 1000);
  if ((*PageTimes)[page] == ms) return;
  SetChangeFlags(ChangeFlags | kChangedAll);
  (*PageTimes)[page] = ms;
}

std::uint32_t TObj::GetPageEffect() const { return GetPageEffectAt(CurPage); }

std::uint32_t TObj::GetPageEffectAt(int page) const {
  if (page == -1) page = CurPage;
  if (!PageEffects) return DefaultPageEffect;
  // Entries missing at the end of a short list read as they would be filled.
  return page >= 0 && static_cast<std::size_t>(page) < PageEffects->size() ? (*PageEffects)[page] : 0;
}

std::uint32_t TObj::GetActivePageEffect() const {
  const bool image = Kind == kKindImage || Kind == kKindImageCompressed;
  if (!image && Kind != kKindText && Kind != kKindTable && Kind != kKindIllustration) return 0;
  const std::uint32_t effect = GetPageEffect();
  const std::uint32_t transition = (effect >> 16) & 0xFF;
  if (transition == 0) return 0;
  if (transition != 4) return effect;
  // Class 4 shows only where an image really changes from frame to frame.
  const TImageObjData* frames = GetTypeData<TImageObjData>();
  if (image && PageCount() > 1 && frames && !frames->IsSameAsNextFrame(CurPage)) return effect;
  return 0;
}

int TObj::GetPageBackground(int page) const {
  if (NetF && NetF->IsClient()) return 0;
  return GetPageBackgroundRaw(page);
}

int TObj::GetPageBackgroundRaw(int page) const { return static_cast<int>((GetPageEffectAt(page) >> 24) & 0xF); }
