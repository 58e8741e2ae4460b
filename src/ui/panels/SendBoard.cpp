/*
 * Writes a board, or only its current page, as one attachment file in the mail folder, then hands
 * the file to the mail client or, for a recipient that is no mail address, opens that recipient
 * through the desktop shell after asking. MakeMailAttachment turns the engine's stored attachment
 * number into a kind, finds a free file name and calls one of three writers: a flat PNG or JPEG
 * picture, a GIF from the image export panel, or the board's own JPEG save. Only the last writer
 * runs inside TMailConfigScope. SendBoard writes the attachment first, so a failed write ends the
 * send before any question.
 */
#include "ui/panels/SendBoard.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>

#include "board/BackdropFreezer.h"
#include "board/TmExeDM.h"
#include "core/Img.h"
#include "core/ImgFiles.h"
#include "core/Messages.h"
#include "model/Obj.h"
#include "net/Net.h"
#include "platform/PlainFileName.h"
#include "platform/Shell.h"
#include "script/Values.h"
#include "ui/panels/SaveImageF.h"

namespace {

namespace fs = std::filesystem;

// Option bits: all pages (clear: the current page), no description in the
// body.
constexpr std::uint16_t kAllPages = 0x1;
// The Mail tab's "MailDescTextCBox" stores this bit inverted, so checking that box clears the bit
// and lets SendBoard append the description text.
constexpr std::uint16_t kNoDescription = 0x80;
// Attachment kinds, as the board's configuration stores them.
enum class TMailFileType : std::int32_t {
  JpegBoard = 0,
  JpegBoardShort = 1,
  JpegImage = 2,
  AnimatedGif = 3,
  StillGif = 4,
  Png = 5,
};
// Suffixes _1 to _9999 are tried after the plain name; when all of them are taken, no attachment
// is written.
constexpr int kLargestFreeNumber = 9999;

// Any other stored number is the JPEG board.
TMailFileType MailFileTypeOf(std::int32_t stored) {
  // Only 0 to 5 map to a kind of their own; for example -1 or 6 both become JpegBoard and get the
  // ".jpeg" extension.
  return stored >= 0 && stored <= static_cast<std::int32_t>(TMailFileType::Png) ? static_cast<TMailFileType>(stored)
                                                                                : TMailFileType::JpegBoard;
}

// The two JPEG board kinds are written by the same writer and differ here only by extension:
// ".jpeg" for JpegBoard and ".jpg" for JpegBoardShort.
std::string Extension(TMailFileType kind) {
  switch (kind) {
    case TMailFileType::JpegBoardShort:
    case TMailFileType::JpegImage: return ".jpg";
    case TMailFileType::AnimatedGif:
    case TMailFileType::StillGif: return ".gif";
    case TMailFileType::Png: return ".png";
    case TMailFileType::JpegBoard: break;
  }
  return ".jpeg";
}

// All six integers are always passed, and a format that names fewer simply leaves the extras
// unread. Output longer than 63 characters is cut off by snprintf.
std::string Format(const char* format, int a, int b, int c, int d, int e, int f = 0) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b, c, d, e, f);
  return text;
}

// The addresses and quality of the board's configuration as a JPEG board
// attachment carries them; what they were comes back on every way out.
class TMailConfigScope {
 public:
  // The members are set in the initializer list before the body runs, so the lambda's MailTo is
  // the address from before the edit. With a non-blank reply-to address, the two addresses trade
  // places. With a blank one, both are cleared. The quality step is 10 minus the clamped level:
  // level 7 gives 3, and level 12 or more gives 0. WriteBoardConfig runs so that the save sees the
  // edited values.
  TMailConfigScope(TTmExeDM& engine, int level)
      : Engine(engine),
        MailTo(engine.MailTo),
        ReplyTo(engine.MailReplyTo),
        QualityOn(engine.JpegQualityOn),
        QualityStep(engine.JpegQualityStep) {
    engine.Window().EditSettings([this, level](BoardConfig& settings) {
      if (TrimText(settings.MailReplyTo).empty()) {
        settings.MailTo.clear();
        settings.MailReplyTo.clear();
      } else {
        settings.MailTo = settings.MailReplyTo;
        settings.MailReplyTo = MailTo;
      }
      settings.JpegQualityOn = 1;
      settings.JpegQualityStep = 10 - std::clamp(level, 0, 10);
    });
    engine.WriteBoardConfig();
  }
  // The four saved values are written back and the configuration is written again, even when the
  // save in between failed.
  ~TMailConfigScope() {
    Engine.Window().EditSettings([this](BoardConfig& settings) {
      settings.MailTo = MailTo;
      settings.MailReplyTo = ReplyTo;
      settings.JpegQualityOn = QualityOn;
      settings.JpegQualityStep = QualityStep;
    });
    Engine.WriteBoardConfig();
  }
  // Copying is deleted so that the restore in the destructor runs exactly once.
  TMailConfigScope(const TMailConfigScope&) = delete;
  TMailConfigScope& operator=(const TMailConfigScope&) = delete;

 private:
  TTmExeDM& Engine;
  std::string MailTo;
  std::string ReplyTo;
  std::uint8_t QualityOn;
  std::int32_t QualityStep;
};

// A board with no pixels, for example one of zero size, fails before anything is drawn. The fill
// is 0 only for a transparent PNG and 0xFFFFFFFF otherwise. JPEG quality is 50 plus 5 per level,
// capped at 100: level 7 gives 85 and level 10 or more gives 100.
bool SavePicture(TObj* board, const std::string& path, bool png, bool transparent, int level) {
  TImg image(board->Width, board->Height);
  if (!image.HasPixels()) return false;
  image.Fill(png && transparent ? 0 : 0xFFFFFFFF);
  board->DrawFitted(image, board->CurPage);
  return png ? SavePngFile(image, path, transparent) : SaveImageAsJpegFile(image, path, std::min(100, 50 + 5 * level));
}

// The GIF the image export writes, with the board's own export choices.
bool SaveGif(const TTmExeDM& engine, TObj* board, const std::string& path, bool animated) {
  // Both GIF transparency flags follow the one mail setting. The loop count is passed as text, and
  // a still GIF goes through the same call with animated false.
  TSaveImageF exporter;
  exporter.Subject = board;
  exporter.GifTransparent = exporter.GifTransparent2 = engine.MailGifTransparent != 0;
  exporter.Fps = engine.ExportFps;
  exporter.LoopCount = std::to_string(engine.ExportLoopCount);
  return exporter.SaveAnimatedGif(path, animated, board->Width, board->Height);
}

// The scope lives until the function returns, so the configuration is restored after either save.
// The whole board is saved when the all-pages bit is set or there is at most one page. Otherwise
// the current page is extracted into a separate object, and a null extract counts as failure.
// SaveAsJpeg signals success by returning 0.
bool SaveJpegBoard(TTmExeDM& engine, TObj* board, const std::string& path) {
  TMailConfigScope scope(engine, engine.MailQuality);
  if ((engine.OptionFlags & kAllPages) || board->PageCount() <= 1) return board->SaveAsJpeg(path) == 0;
  std::unique_ptr<TObj> page = board->ExtractPage(board->CurPage);
  return page && page->SaveAsJpeg(path) == 0;
}

// A blank recipient counts as an address, so the mail is handed over with no recipient. Any text
// containing '@' passes, while text such as a web link does not.
bool IsMailAddress(const std::string& recipient) {
  const std::string trimmed(TrimText(recipient));
  return trimmed.empty() || trimmed.find('@') != std::string::npos;
}

// The folder of the attachment opened for attaching by hand.
void ShowAttachmentFolder(const std::string& path) {
  const std::string folder = fs::path(path).parent_path().string();
  if (CurrentShell().Open(folder, "") != TShellResult::Opened)
    ShowInfoMessage(folder + "\rの起動に失敗しました。");
}

}  // namespace

// tm_year counts from 1900 and tm_mon from 0, hence the two corrections. localtime_r is the POSIX
// reentrant form.
TMailStamp LocalMailStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

std::string MailSubject(const std::string& name, const TMailStamp& s) {
  return "[Board] " + name + " " + Format("%04d/%02d/%02d %02d:%02d:%02d", s.Year, s.Month, s.Day, s.Hour, s.Minute,
                                          s.Second);
}

// Without a document path, the name is the board's plain name plus month, day and time. For
// example, board "Plan" stamped 3 April 09:05:07 gives "Plan 0403_090507".
std::string MakeMailAttachment(const TSendRequest& request) {
  if (!request.Engine || !request.Board) return {};
  // The page written shows what was behind it on this screen.
  BackdropFreezer().FreezeCurrentPage();
  TTmExeDM& engine = *request.Engine;
  TObj* board = request.Board;
  const TMailFileType kind = MailFileTypeOf(engine.MailFileType);
  const TMailStamp& s = request.Stamp;
  const std::string name = request.DocumentPath.empty()
                               ? PlainFileName(board->Name) +
                                     Format(" %02d%02d_%02d%02d%02d", s.Month, s.Day, s.Hour, s.Minute, s.Second)
                               : fs::path(request.DocumentPath).stem().string();
  const std::string extension = Extension(kind);
  std::string path = (fs::path(request.MailFolder) / (name + extension)).string();
  std::error_code error;
  // The first candidate carries no number. fs::exists with an error_code returns false when it
  // cannot check, which ends the loop on that candidate.
  for (int n = 1; fs::exists(path, error); ++n) {
    if (n > kLargestFreeNumber) {
      ShowInfoMessage("ﾌｧｲﾙの保存に失敗しました。\nメール送信用ﾌｫﾙﾀﾞ内にﾌｧｲﾙが作れません。");
      return {};
    }
    path = (fs::path(request.MailFolder) / (name + "_" + std::to_string(n) + extension)).string();
  }
  // The progress title is cleared again after every writer, whether the save succeeded or not.
  SetProgressTitle("ﾌｧｲﾙ保存中 - " + path, false);
  engine.SaveAllDrawData();
  bool saved = false;
  if (kind == TMailFileType::JpegImage || kind == TMailFileType::Png)
    saved = SavePicture(board, path, kind == TMailFileType::Png, engine.MailPngTransparent != 0, engine.MailQuality);
  else if (kind == TMailFileType::AnimatedGif || kind == TMailFileType::StillGif)
    saved = SaveGif(engine, board, path, kind == TMailFileType::AnimatedGif);
  else
    saved = SaveJpegBoard(engine, board, path);
  SetProgressTitle("", false);
  if (!saved) {
    ShowInfoMessage("ﾌｧｲﾙの保存に失敗しました。\n" + path);
    return {};
  }
  return path;
}

// The recipient is copied before the attachment is written, while the JPEG board scope has not yet
// put its temporary addresses in place.
bool SendBoard(const TSendRequest& request) {
  if (!request.Engine || !request.Board) return false;
  TTmExeDM& engine = *request.Engine;
  const std::string recipient = engine.MailTo;
  const std::string attachment = MakeMailAttachment(request);
  if (attachment.empty()) return false;
  // The recipient is shown in 50-character lines: 120 characters gives lines of 50, 50 and 20.
  // Cancelling returns false and leaves the written file in place. A successful open counts as
  // handed over.
  if (!IsMailAddress(recipient)) {
    std::string question = "メールの宛先にメールアドレス以外が設定されています。\n宛先の設定をURLやﾌｧｲﾙとして開きます。\n\n";
    for (std::size_t at = 0; at < recipient.size(); at += 50) question += recipient.substr(at, 50) + "\n";
    question += "\nを開いてよろしいですか？";
    if (!AskYesCancel(question)) return false;
    if (CurrentShell().Open(std::string(TrimText(recipient)), "") == TShellResult::Opened) return true;
    ShowInfoMessage(recipient + "\nの起動に失敗しました。\nﾌｫﾙﾀﾞを開きますので、手動で添付ﾌｧｲﾙの追加を行って下さい。");
    ShowAttachmentFolder(attachment);
    return false;
  }
  // An empty recipient becomes ";" here and is turned back into an empty Recipient field below.
  std::string to(TrimText(recipient));
  if (to.empty()) to = ";";
  const std::string name =
      request.DocumentPath.empty() ? request.Board->Name : fs::path(request.DocumentPath).stem().string();
  // The body starts with a line break and the page text summary. The description text follows
  // unless kNoDescription is set.
  std::string body = "\r\n" + request.Board->GetPageTextSummary();
  if (!(engine.OptionFlags & kNoDescription)) body += engine.MailText;
  // Without NetF, the send fails even though the attachment has already been written.
  if (!NetF) return false;
  TMailFields fields;
  fields.Recipient = to == ";" ? std::string() : to;
  fields.Subject = MailSubject(name, request.Stamp);
  fields.Note = body;
  fields.AttachmentPath = attachment;
  // The mail client may take its time: the board goes on meanwhile, and a
  // failure is told once the hand-off has ended.
  NetF->StartMail(fields, request.MailWay ? *request.MailWay : DesktopMailHandOff());
  // True means only that the hand-off was started.
  return true;
}
