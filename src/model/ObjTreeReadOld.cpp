// Part records of data versions 501 to 979: the current record with texts in
// the system code page, and before 555 shorter page states and the settings
// blocks of four older generations.

#include <cstdlib>

#include "core/Messages.h"
#include "model/Obj.h"
#include "model/ObjTreeRead.h"
#include "storage/VFile.h"

namespace {

// AnimCount of older blocks counts one repeat less; 12 or more is continuous.
std::uint8_t RaisedAnimCount(std::uint8_t count) { return count + 1 >= 12 ? 0 : static_cast<std::uint8_t>(count + 1); }

// The generation is told by bits 5 to 7 of MouseFlags as stored.
void ConvertSettings501(TObj& part) {
  const std::uint8_t stored = part.MouseFlags;
  switch (stored & 0xE0) {
    case 0xC0:
    case 0xE0:
      break;
    case 0x80:
    case 0xA0: {
      const std::uint32_t low = part.DefaultPageEffect & 0xFF;
      part.DefaultPageEffect = (part.DefaultPageEffect & ~0xFFu) | ((low & 0x7F) * 2);
      break;
    }
    case 0x40:
    case 0x60:
      part.AnimRunning = part.RunFlags & 1;
      part.PageMoveRunning = 0;
      part.MoveTargetPos = -1.0;
      part.AnimCountLeft = 0;
      part.DefaultPageEffect = 0;
      part.AnimCount = RaisedAnimCount(part.AnimCount);
      break;
    default: {
      part.AnimRunning = 0;
      part.PageMoveRunning = 0;
      part.MoveTargetPos = -1.0;
      part.AnimCount = RaisedAnimCount(part.AnimCount);
      // Two own click actions of the first generation were drag modes.
      const int own = part.MouseModes & 0x0F;
      std::uint8_t flags = 0;
      if (own == 6 || own == 7) {
        flags = own == 6 ? 1 : 4;
        part.MouseModes &= 0xF0;
      }
      if (stored & 1) flags |= 0x10;
      part.MouseFlags = static_cast<std::uint8_t>(flags | 0x40);
      const int parent = part.MouseModes >> 4;
      if (parent == 9) part.MouseModes = static_cast<std::uint8_t>(0x10 | (part.MouseModes & 0x0F));
      if (parent == 7 || parent == 8 || parent == 10 || parent == 11)
        ShowWarningMessage(part.Name + " の親の親ﾍﾟｰｼﾞに対する操作は削除されました。");
      if (part.Kind == kKindSound || part.Kind == kKindMidi) {
        if (part.Local) part.Clip = 1;
        part.Local = 1;
      }
      part.SetChangeFlags(part.ChangeFlags | kChangedIcon);
      break;
    }
  }
  part.AnimMode = static_cast<std::uint8_t>(std::abs(static_cast<int>(static_cast<std::int8_t>(part.AnimMode))));
  part.AnimDirection = 1;
  if (part.MouseModes >= 0x90) part.MouseModes &= 0x7F;
}

}  // namespace

bool TObj::ReadTree555(TVFile& stream, TObjectTable& table) {
  TRecordForm form;
  form.AnsiTexts = true;
  form.CleanTildeNames = false;
  form.NameMessage = "#5";
  form.EquationMessage = "#6";
  form.PagePosMessage = "#7";
  form.ConvertStatements = false;
  return ReadPartRecord(*this, stream, table, form);
}

bool TObj::ReadTree501(TVFile& stream, TObjectTable& table, int dataVersion) {
  TRecordForm form;
  form.AnsiTexts = true;
  form.CleanTildeNames = false;
  form.NameMessage = "#9";
  form.EquationMessage = nullptr;
  form.PagePosMessage = "#10";
  form.ChangeFlags = kChangedAll;
  form.StateBytes = dataVersion == 501 ? 52 : 44;
  form.ConvertSettings = ConvertSettings501;
  form.ConvertStatements = false;
  form.FullStreamCheck = true;
  return ReadPartRecord(*this, stream, table, form);
}
