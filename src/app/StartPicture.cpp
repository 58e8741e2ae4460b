/*
 * Turns a picture file named at start into a new image part that becomes the board, or reports why
 * it cannot. OpenStartPicture checks the header's size first and then decodes the file. A GIF goes
 * through the animation loader; other kinds are decoded into a TImg, whose decoded size is checked
 * again before it becomes the part's picture. StartPictureMessage turns the resulting
 * TStartPicture into the text the user sees.
 */
#include "app/StartPicture.h"

#include <filesystem>

#include "app/OpenFileKinds.h"
#include "core/Img.h"
#include "core/ImgFiles.h"
#include "core/PictureSize.h"
#include "model/Obj.h"
#include "model/TypeData.h"
#include "parts/ImageAnimation.h"
#include "script/Values.h"
#include "storage/UnusableFile.h"

namespace {

// The part has no parent and a default page time of 1000. It is named after the file's name
// without folder or extension, trimmed.
std::unique_ptr<TObj> NewPicturePart(const std::string& path) {
  const std::string name(TrimText(std::filesystem::path(path).stem().string()));
  auto part = std::make_unique<TObj>(nullptr, name, kKindImage, -1);
  part->DefaultPageTime = 1000;
  return part;
}

}  // namespace

bool IsStartPictureExtension(const std::string& ext) {
  for (const char* known : {".jpeg", ".jpg", ".bmp", ".dib", ".png", ".gif"})
    if (ext == known) return true;
  return false;
}

TStartPictureResult OpenStartPicture(const std::string& path, const std::string& ext) {
  TStartPictureResult result;
  // When the header gives no size, decoding goes ahead; only a known size above the limit is
  // refused here.
  if (const std::optional<TPictureSize> size = ReadPictureSize(path);
      size && (size->Width > kMaxStartPictureSide || size->Height > kMaxStartPictureSide)) {
    result.How = TStartPicture::TooLarge;
    return result;
  }
  if (ext == ".gif") {
    std::unique_ptr<TObj> part = NewPicturePart(path);
    const int pages = LoadAnimatedImage(part.get(), path);
    // When no page loads, How stays Unreadable and the part is dropped.
    if (pages == 0) return result;
    // kMaxStartPicturePages pages or more are refused, so at most 999 open.
    if (part->PageCount() >= kMaxStartPicturePages) {
      result.How = TStartPicture::TooManyPages;
      return result;
    }
    result.Board = std::move(part);
    result.How = TStartPicture::Opened;
    return result;
  }
  TImg picture(1, 1);
  bool read = false, incomplete = false;
  if (ext == ".jpeg" || ext == ".jpg")
    read = LoadJpegFileWithMask(picture, path, false, incomplete);
  else if (ext == ".png")
    read = LoadPngFile(picture, path);
  else if (ext == ".bmp" || ext == ".dib")
    read = LoadBitmapFileWithMask(picture, path, false);
  // An extension that none of the loaders take leaves read false, which also gives Unreadable.
  if (!read || !picture.HasPixels()) return result;
  // A header may understate the size; what was decoded counts.
  if (picture.Width > kMaxStartPictureSide || picture.Height > kMaxStartPictureSide) {
    result.How = TStartPicture::TooLarge;
    return result;
  }
  result.Board = NewPicturePart(path);
  result.Board->Width = picture.Width;
  result.Board->Height = picture.Height;
  if (result.Board->TypeData) result.Board->TypeData->ReceivePicture(picture, nullptr);
  result.How = incomplete ? TStartPicture::Incomplete : TStartPicture::Opened;
  return result;
}

std::string StartPictureMessage(const std::string& path, TStartPicture how) {
  const std::string instead = "\r新しいﾎﾞｰﾄﾞで始めます。元のﾌｧｲﾙは変更しません。";
  switch (how) {
    case TStartPicture::Incomplete:
      return IncompletePictureMessage(path, "読み込めた部分を新しいﾎﾞｰﾄﾞの背景にします。元のﾌｧｲﾙには上書きしません。");
    case TStartPicture::TooLarge:
      return "ﾌｧｲﾙ " + path + " を開けません。\r\r" + PictureTooLargeReason() + instead;
    case TStartPicture::TooManyPages:
      return "ﾌｧｲﾙ " + path + " を開けません。\r\r画像のｺﾏ数が多すぎます(" +
             std::to_string(kMaxStartPicturePages - 1) + " ｺﾏまで)。" + instead;
    case TStartPicture::Opened:
    case TStartPicture::Unreadable:
      break;
  }
  return {};
}
