// The pointers of the other boards, drawn over this board's image.

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/Img.h"
#include "journal/JournalWords.h"
#include "journal/RecArrayData.h"
#include "model/Obj.h"
#include "net/Net.h"
#include "parts/ImageObjData.h"
#include "platform/ClockSource.h"
#include "storage/MemoryStream.h"

namespace {

constexpr int kHidden = 9999;
constexpr int kBlankSide = 32;
// Peers of one board are at most the client numbers a message can carry.
constexpr std::size_t kMaxPointers = 2048;

// A new peer's pointer: a blank, fully transparent picture until the peer
// sends its own.
std::unique_ptr<TObj> BlankPointerPart() {
  auto part = std::make_unique<TObj>(nullptr, "$Pointer", kKindImage, 0);
  part->Width = kBlankSide;
  part->Height = kBlankSide;
  if (auto* image = part->GetTypeData<TImageObjData>()) {
    TImg blank(kBlankSide, kBlankSide);
    blank.Fill(0);
    image->SetFrameImage(0, &blank, nullptr);
  }
  return part;
}

// The pointer's centre in the board image, from board coordinates. A peer
// may send any number: the arithmetic is wide and a point far off the
// image is held where no rectangle around it can overflow.
std::array<int, 2> ImagePoint(int x, int y, const std::array<int, 2>& image, const TObj& board) {
  constexpr std::int64_t kFar = 1 << 24;
  const std::int64_t rw = std::max(board.Width, 1), rh = std::max(board.Height, 1);
  const std::int64_t px = std::int64_t{x} * image[0] / rw + image[0] / 2;
  const std::int64_t py = -std::int64_t{y} * image[1] / rh + image[1] / 2;
  return {static_cast<int>(std::clamp(px, -kFar, kFar)), static_cast<int>(std::clamp(py, -kFar, kFar))};
}

// A picture from a peer may claim any size; what is drawn of it is only
// ever the part inside the board image.
int ScaledSide(double scale, int side) {
  constexpr double kLargest = 1 << 20;
  const double v = std::abs(scale) * side;
  return v >= 0 ? static_cast<int>(std::min(v, kLargest)) : 0;
}

std::array<int, 2> ScaledSize(const TObj& part) {
  return {ScaledSide(part.ScaleX, part.Width), ScaledSide(part.ScaleY, part.Height)};
}

}  // namespace

TRemotePointer* TNetF::RemotePointerOf(int clientNumber) {
  for (TRemotePointer& p : RemotePointers)
    if (p.ClientNumber == clientNumber) return &p;
  if (RemotePointers.size() >= kMaxPointers) return nullptr;
  TRemotePointer& p = RemotePointers.emplace_back();
  p.ClientNumber = clientNumber;
  p.Part = BlankPointerPart();
  return &p;
}

void TNetF::InvalidatePointer(TRemotePointer& pointer) {
  if (!pointer.Drawn.IsEmpty() && NetView()) NetView()->InvalidateBoardArea(pointer.Drawn);
}

void TNetF::MoveRemotePointer(int x, int y, const TRecArrayData* datum) {
  // Such an x carries a recorded board setting, which a board does not act
  // on, and no position.
  if (x <= kBoardEventX || !datum || !Board) return;
  TRemotePointer* pointer = RemotePointerOf(datum->Sender);
  if (!pointer) return;
  const bool visible = x < kHidden && datum->PageId == Board->GetPageId(Board->CurPage);
  pointer->X = x;
  pointer->Y = y;
  InvalidatePointer(*pointer);
  if (!visible || !NetView() || !pointer->Part) {
    pointer->Drawn = TRect{};
    return;
  }
  PointerUpdateTime = ReadClockSource();
  const std::array<int, 2> image = NetView()->BoardImageSize();
  const std::array<int, 2> centre = ImagePoint(x, y, image, *Board);
  const std::array<int, 2> size = ScaledSize(*pointer->Part);
  const int left = centre[0] - size[0] / 2, top = centre[1] - size[1] / 2;
  pointer->Drawn = TRect{left - 1, top - 1, left + size[0] + 1, top + size[1] + 1};
  InvalidatePointer(*pointer);
}

void TNetF::HideRemotePointers() {
  for (TRemotePointer& p : RemotePointers) {
    p.X = p.Y = kHidden;
    InvalidatePointer(p);
    p.Drawn = TRect{};
  }
}

void TNetF::DrawRemotePointers(TImg& image, const TRect& clip) {
  if (!Board || !image.HasPixels() || !NetView()) return;
  // The image may be a piece of the board image; positions are the whole's.
  const std::array<int, 2> size = NetView()->BoardImageSize();
  if (size[0] <= 0 || size[1] <= 0) return;
  for (TRemotePointer& p : RemotePointers) {
    if (!p.Part || p.Drawn.IsEmpty()) continue;
    const std::array<int, 2> centre = ImagePoint(p.X, p.Y, size, *Board);
    const std::array<int, 2> scaled = ScaledSize(*p.Part);
    if (scaled[0] <= 0 || scaled[1] <= 0) continue;
    const TRect whole{centre[0] - scaled[0] / 2, centre[1] - scaled[1] / 2, centre[0] - scaled[0] / 2 + scaled[0],
                      centre[1] - scaled[1] / 2 + scaled[1]};
    const TRect area = IntersectRects(IntersectRects(IntersectRects(p.Drawn, clip), whole), image.Bounds);
    if (area.IsEmpty()) continue;
    // Only the area is drawn, in the part's own coordinates (its centre at
    // the origin).
    const int dx = whole.left + scaled[0] / 2, dy = whole.top + scaled[1] / 2;
    TImg picture(TRect{area.left - dx, area.top - dy, area.right - dx, area.bottom - dy});
    if (!picture.HasPixels()) continue;
    picture.Fill(0);
    p.Part->Draw(nullptr, picture, -1, 1, 1);
    picture.DrawTo(image, area, 255);
  }
}

void TNetF::SetRemotePointerImage(int clientNumber, int widthWord, int heightWord, const std::uint8_t* data,
                                  std::size_t length) {
  TRemotePointer* pointer = RemotePointerOf(clientNumber);
  if (!pointer) return;
  pointer->ImageWidthWord = widthWord;
  pointer->ImageHeightWord = heightWord;
  InvalidatePointer(*pointer);
  std::unique_ptr<TObj> part;
  if (data && length > 0) {
    TMemoryStream image(std::vector<std::uint8_t>(data, data + length));
    part = TObj::OpenFromStream(image);
    // A picture that does not read leaves the blank one.
    if (part && part->Kind == 0) part.reset();
  }
  pointer->Part = part ? std::move(part) : BlankPointerPart();
}
