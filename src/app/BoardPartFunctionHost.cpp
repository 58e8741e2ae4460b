/*
 * Answers the script's part functions for this program by checking each part's Kind and then
 * casting its TypeData to the matching data class. Table parts get attribute reads and writes, and
 * image and executable parts give pixels and drop their pixel caches. Card commands go to the
 * simulator main and page messages to the command queue. Tool-bar text is split into words and
 * sent to the button configuration panel or the command queue. The table and pixel methods do
 * nothing, or return 0, nullopt or false, when the part is null or of another kind.
 */
#include "app/BoardPartFunctionHost.h"

#include <algorithm>

#include "app/MainForRun.h"
#include "app/CommandQueue.h"
#include "board/TmExeDM.h"
#include "model/Obj.h"
#include "parts/ExeObjData.h"
#include "parts/ImageObjData.h"
#include "parts/table/TableObjData.h"
#include "script/run/SimMain.h"
#include "script/Values.h"
#include "ui/panels/TmBtnConfigF.h"

namespace {

// Kind is tested before the dynamic_cast, so a part of the right kind whose TypeData is some other
// class also gives null rather than a bad pointer.
TTableObjData* TableOf(TObj* part) {
  return part && part->Kind == kKindTable ? dynamic_cast<TTableObjData*>(part->TypeData.get()) : nullptr;
}
TImageObjData* ImageOf(TObj* part) {
  // Both the plain and the compressed image kinds count as images.
  const bool image = part && (part->Kind == kKindImage || part->Kind == kKindImageCompressed);
  return image ? dynamic_cast<TImageObjData*>(part->TypeData.get()) : nullptr;
}
TExeObjData* ExeOf(TObj* part) {
  return part && part->Kind == kKindExe ? dynamic_cast<TExeObjData*>(part->TypeData.get()) : nullptr;
}

}  // namespace

int TBoardPartFunctionHost::SetTableAttribute(TObj* part, const std::string& name, int index,
                                              const std::string& value) {
  TTableObjData* table = TableOf(part);
  // A part that is not a table gives 0.
  return table ? table->SetAttribute(name, index, value, true) : 0;
}

std::optional<std::string> TBoardPartFunctionHost::GetTableAttribute(TObj* part, const std::string& name) {
  TTableObjData* table = TableOf(part);
  // A part that is not a table gives nullopt, the same as an attribute the table does not have.
  return table ? table->GetAttribute(name) : std::nullopt;
}

bool TBoardPartFunctionHost::IsTableAttributeName(const std::string& name) const {
  return FindTableAttribute(name) >= 0;
}

bool TBoardPartFunctionHost::HasPixels(TObj* part) const { return ImageOf(part) || ExeOf(part); }

// A part without pixels gives 0, which cannot be told apart from a pixel whose value is 0;
// HasPixels is what separates the two.
std::uint32_t TBoardPartFunctionHost::PartPixel(TObj* part, int x, int y) {
  if (TImageObjData* image = ImageOf(part)) return image->GetPixel(x, y);
  if (TExeObjData* exe = ExeOf(part)) return exe->GetPixel(x, y);
  return 0;
}

// Image parts drop their current image and executable parts their draw cache; any other part is
// left as it is.
void TBoardPartFunctionHost::FreePixelCache(TObj* part) {
  if (TImageObjData* image = ImageOf(part)) image->FreeCurrentImage();
  if (TExeObjData* exe = ExeOf(part)) exe->FreeDrawCache();
}

void TBoardPartFunctionHost::CardCommand(TObj* part, const std::string& value, TObj* source) {
  // With no simulator main the command is dropped.
  if (SimMainF) SimMainF->CardCommand(part, value, source);
}

// Runs from the queue, after the statement that sent it.
void TBoardPartFunctionHost::PageMessage(TObj* part, const std::string& value) {
  if (MainForRunF) MainForRunF->Commands().PostCommandText(nullptr, part, value, TCommandCode::RunButtonText);
}

// ToolCommand trims the text, lower-cases only ASCII A to Z (other bytes are kept), and splits it
// into a first word, a second word and the rest. For example, "Pen1 Color Red" becomes first
// "pen1", second "color", rest "red", which calls SetToolColorById("pen1", "red"). A first word of
// show or hide shows or hides the bar and ignores the rest. Any second word the branches do not
// name posts the first word as a queued button command.
void TBoardPartFunctionHost::ToolCommand(const std::string& value) {
  if (!TmExeDM) return;
  std::string text(TrimText(value));
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // The first word names the button (or shows or hides the bar), the
  // second what to do with it, the rest its value.
  const std::size_t firstEnd = std::min(text.find(' '), text.size());
  const std::string first = text.substr(0, firstEnd);
  std::string rest(TrimText(text.substr(firstEnd)));
  const std::size_t secondEnd = std::min(rest.find(' '), rest.size());
  const std::string second = rest.substr(0, secondEnd);
  rest = std::string(TrimText(rest.substr(secondEnd)));
  TTmBtnConfigF& buttons = TmBtnConfigF();
  if (first == "show" || first == "hide")
    TmExeDM->ShowToolButtons(first == "show", false);
  else if (second == "show")
    buttons.RunButtonCommandById(first);
  else if (second == "type")
    buttons.SetPenTypeById(first, rest);
  else if (second == "size")
    buttons.SetToolSizeById(first, rest);
  else if (second == "color")
    buttons.SetToolColorById(first, rest);
  else if (MainForRunF)
    MainForRunF->Commands().PostCommandText(nullptr, nullptr, first, TCommandCode::RunQueuedButtonCommand);
  // The bar is refreshed after every branch, including the one that only posts a command.
  if (TmExeDM) TmExeDM->RefreshToolButtons();
}
