/*
 * Picks the movie writer from the board's option flags. WMV is written by a dialog driven without
 * being shown; AVI goes through the modal AVI dialog.
 */
#include "ui/panels/MovieExport.h"

#include "board/TmExeDM.h"
#include "platform/ModalResult.h"
#include "ui/panels/SaveAVIF.h"
#include "ui/panels/SaveWMVF.h"

namespace {

// "WMVﾌｧｲﾙで動画保存" is on while this bit is clear.
constexpr std::uint16_t kNoWmvBit = 0x2000;

}  // namespace

bool MoviesAsWmv() { return TmExeDM && (TmExeDM->OptionFlags & kNoWmvBit) == 0; }

bool ExportMovie(TObj& subject, const std::string& base, std::int32_t width, std::int32_t height, bool openFolder) {
  if (MoviesAsWmv()) {
    TSaveWMVF wmv;
    // A WMV writer that reports an error when created is skipped, and the AVI dialog is used
    // instead.
    if (wmv.ErrorText.empty()) {
      wmv.Subject = &subject;
      wmv.FileName = base + ".wmv";
      wmv.WantedWidth = width;
      wmv.WantedHeight = height;
      wmv.OpenFolder = openFolder;
      wmv.OkBtnClick();
      // Success needs a written path and no error after OK.
      return !wmv.WrittenPath.empty() && wmv.ErrorText.empty();
    }
  }
  TSaveAVIF movie;
  movie.FileName = base + ".avi";
  movie.Subject = &subject;
  movie.PresetWidth = width;
  movie.PresetHeight = height;
  return movie.ShowModal() == kModalOk && movie.Saved;
}
