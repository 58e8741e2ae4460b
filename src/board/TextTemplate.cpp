// The text template: the part whose look new text parts take, kept in the
// board configuration as the contents of its two streams, and the copies made
// from it.
#include <algorithm>
#include <cmath>

#include "board/TmExeDM.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "parts/TextObjData.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

namespace {

// These stream names are appended to the template part's path inside its file.
constexpr char kTextStream[] = "!0";
constexpr char kEffectStream[] = "!Effect";

// An empty string counts as blank.
bool IsBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

// A text part of a page that may serve as the template.
bool Qualifies(const TObj* part, bool needFontSize) {
  // Local parts, alpha under 64, two pages or more, and a scale under 0.1 in magnitude on either
  // axis are rejected; the negated tests also reject NaN scales. Only auto-sized text qualifies,
  // and with needFontSize a font size of 0 does not.
  if (part->Kind != kKindText || part->Local || part->Alpha < 64 || part->PageCount() >= 2) return false;
  if (!(std::abs(part->ScaleX) >= 0.1) || !(std::abs(part->ScaleY) >= 0.1)) return false;
  const auto* text = part->GetTypeData<TTextObjData>();
  if (!text || !text->AutoSize) return false;
  return !needFontSize || text->FontSize != 0;
}

TObj* FindOnPage(const TObj* parent, int page, bool needFontSize) {
  const TStateList* states = parent->StatesOf(page);
  if (!states) return nullptr;
  // The page's states are walked from last to first, so the last qualifying part in the list wins.
  for (auto it = states->rbegin(); it != states->rend(); ++it)
    if ((*it)->Child && Qualifies((*it)->Child, needFontSize)) return (*it)->Child;
  return nullptr;
}

// The stream is cleared before writing, so an empty buffer leaves it empty.
void PutStream(TPFile& file, const std::string& name, const std::vector<std::uint8_t>& bytes) {
  TVFile stream(&file, name);
  stream.Clear();
  stream.Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

// A missing stream leaves bytes as they were, and a negative size reads as empty.
void TakeStream(TPFile& file, const std::string& name, std::vector<std::uint8_t>& bytes) {
  if (!file.Exists(name)) return;
  TVFile stream(&file, name);
  bytes.assign(static_cast<std::size_t>(std::max<std::int64_t>(stream.Size(), 0)), 0);
  stream.Seek(0);
  stream.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

}  // namespace

// A part on the parent's current page must carry a font size, while the page before may lend one
// without it. Failing both, the board's own template part answers.
TObj* TTmExeDM::GetTextTemplatePart(TObj* parent) {
  MakeTextTemplatePart(false);
  if (!parent) return TextTemplatePart.get();
  if (TObj* found = FindOnPage(parent, parent->CurPage, true)) return found;
  if (parent->CurPage > 0)
    if (TObj* found = FindOnPage(parent, parent->CurPage - 1, false)) return found;
  return TextTemplatePart.get();
}

TObj* TTmExeDM::CopyTextTemplate(TObj* model, TObj* parent, bool rename) {
  TObjRef copy = TObj::CreateCopy(parent, model, true, -1);
  if (!copy) return nullptr;
  while (copy && !copy->Connectors.empty()) copy->DeleteConnector(0, nullptr);
  if (rename && copy && !copy->Name.starts_with("Text")) copy->Rename("Text", false);
  if (copy) {
    // Children are deleted from every page (-1) over a copy of the list, since deleting changes
    // Children.
    const std::vector<TObjRef> children(copy->Children.begin(), copy->Children.end());
    for (const TObjRef& child : children)
      if (child) child->DeleteFromPage(-1, nullptr);
  }
  if (!copy) return nullptr;
  // A blank Source is kept as it is, and any other is cleared.
  if (!IsBlank(copy->Source)) copy->Source.clear();
  // It starts at rest, whatever the template was doing.
  copy->AnimRunning = 0;
  copy->PageMoveRunning = 0;
  copy->AnimCountLeft = 0;
  copy->SetPagePosition(0);
  return copy.Get();
}

TObj* TTmExeDM::NewTextPart(TObj* parent) {
  if (!parent) return nullptr;
  // The template is looked up on the board part, not on parent. Without one, or when the copy
  // fails, a fresh text part is made on the parent's current page.
  TObj* model = GetTextTemplatePart(BoardPart);
  TObjRef part = model ? CopyTextTemplate(model, parent, false) : nullptr;
  if (!part) part = new TObj(parent, "Text", kKindText, parent->CurPage);
  part->RunFlags |= kRunShown;
  ProgramHost().CompilePart(part.Get(), true);
  if (part) ProgramHost().RecompileReferrers(part.Get());
  return part.Get();
}

// Writes the kept bytes into the template's file and reloads its type data; with neither flag
// nothing is written. KeepTextTemplateStreams does the reverse, so a keep followed by a load gives
// the part its streams back.
void TTmExeDM::LoadTextTemplateStreams(bool text, bool effect) {
  MakeTextTemplatePart(false);
  TPFile* file = TextTemplatePart->GetPFile();
  if (!file || (!text && !effect)) return;
  const std::string path = TextTemplatePart->GetPath();
  if (text) PutStream(*file, path + kTextStream, TextTemplateStream);
  if (effect) PutStream(*file, path + kEffectStream, TextTemplateEffect);
  if (TextTemplatePart->TypeData) TextTemplatePart->TypeData->ReloadTypeData();
}

void TTmExeDM::KeepTextTemplateStreams() {
  if (!TextTemplatePart) return;
  TPFile* file = TextTemplatePart->GetPFile();
  if (!file) return;
  const std::string path = TextTemplatePart->GetPath();
  TakeStream(*file, path + kTextStream, TextTemplateStream);
  TakeStream(*file, path + kEffectStream, TextTemplateEffect);
}
