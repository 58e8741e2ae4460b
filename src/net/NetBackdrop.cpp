// The host's live backdrop: the serving board examines one band of the
// picture per slice and sends its changed rectangle; a joined board keeps the
// picture in its background object and acknowledges every whole frame.

#include <algorithm>
#include <charconv>

#include "core/Img.h"
#include "model/Obj.h"
#include "net/LiveBackdrop.h"
#include "net/Net.h"
#include "parts/ExeObjData.h"
#include "parts/ImageObjData.h"
#include "platform/ClockSource.h"
#include "script/RunServices.h"

namespace {

TLiveBackdrop* Registered = nullptr;

int ShownPageId(TObj* board) { return board ? board->GetPageId(board->CurPage) : -1; }

// The drag mode of a captured backdrop picture on a page.
constexpr int kBackdropPictureMode = 7;

std::string RequestText(int pageId) { return std::string(kBackImageName) + std::to_string(pageId); }

TImg* PictureOf(TObj& part) {
  auto* data = part.GetTypeData<TExeObjData>();
  return data ? data->EditPicture.get() : nullptr;
}

}  // namespace

void SetLiveBackdrop(TLiveBackdrop* backdrop) { Registered = backdrop; }
TLiveBackdrop* LiveBackdrop() { return Registered; }

// Asks only when the shown page differs from the last requested one, so repeated calls within a
// tick cost nothing. RequestedBackdropPage then makes ApplyBackImage drop bands that still arrive
// for the old page.
void TNetF::RequestBackImage() {
  const int page = ShownPageId(Board);
  if (page == RequestedBackdropPage) return;
  // The old page's picture must not show behind the new page meanwhile.
  if (BackImage)
    if (TImg* picture = PictureOf(*BackImage)) picture->Fill(0);
  QueueTextCommand(RequestText(page), nullptr);
  RequestedBackdropPage = page;
}

// Reads the decimal page id after the name; a line whose number does not parse leaves the stream
// as it was. A new page marks every band whole so that the next frame goes complete. A repeat of
// the same page acknowledges a finished frame: clearing Waiting lets SendBackImage send to this
// connection again.
void TNetF::HandleBackImageRequest(TNetClientData& connection, const std::string& line) {
  int page = -1;
  const char* at = line.data() + sizeof kBackImageName - 1;
  if (std::from_chars(at, line.data() + line.size(), page).ec != std::errc{}) return;
  TBackdropStream& stream = connection.Backdrop;
  if (page != stream.PageId) stream.Rects.fill(kWholeBand);
  stream.PageId = page;
  stream.Waiting = false;
  stream.Pending = false;
}

// Handles one band per call, spaced interval / kBackdropBands ms apart, so a whole frame takes
// about one interval. With the default 500 ms the bands together span half a second.
void TNetF::SendBackImage() {
  const int now = ReadClockSource();
  const int interval = NetView() ? NetView()->Settings().BackdropIntervalMs : 500;
  if (ElapsedMs(BackdropSend.LastBandTime, now) < interval / kBackdropBands) return;
  BackdropSend.LastBandTime = now;
  const int page = ShownPageId(Board);
  // Only active connections whose last request named the shown page get bands.
  std::vector<TNetClientData*> watchers;
  for (const auto& c : Links.Slots)
    if (c && c->Active && c->Backdrop.PageId == page) watchers.push_back(c.get());
  if (!Board || watchers.empty()) return;

  bool desktop = false;
  const TImg* picture = Registered ? Registered->Picture(desktop) : nullptr;
  // An empty picture, or one wider or taller than kMaxBackdropSide, counts as none.
  if (picture && (!picture->HasPixels() || picture->Width <= 0 || picture->Height <= 0 ||
                  picture->Width > kMaxBackdropSide || picture->Height > kMaxBackdropSide))
    picture = nullptr;
  // Without a picture the joined boards get the 1 x 1 "no picture", which
  // hides their background.
  const std::uint32_t none = 0;
  const std::uint32_t* pixels = picture ? picture->Pixels : &none;
  const int w = picture ? picture->Width : 1, h = picture ? picture->Height : 1;
  if (!picture) desktop = false;

  const int k = BackdropSend.Band;
  const TRect changed = ExamineBand(BackdropSend, k, pixels, w, h, w);
  // The picture appeared or vanished, so its size changed. Every watcher gets every band whole
  // again, and a frame end.
  if ((picture != nullptr) != BackdropSend.PicturePresent) {
    BackdropSend.PicturePresent = picture != nullptr;
    for (TNetClientData* c : watchers) {
      c->Backdrop.Pending = true;
      c->Backdrop.Rects.fill(kWholeBand);
    }
  }
  const TBandRows rows = BandRows(h, k);
  const bool last = k == kBackdropBands - 1;
  std::vector<std::uint8_t> encoded;
  TRect encodedArea{};
  // Changes are merged into every watcher's rectangle, even one waiting for its acknowledgement,
  // so nothing is lost meanwhile. A whole-band mark stays whole.
  for (TNetClientData* c : watchers) {
    TRect& r = c->Backdrop.Rects[static_cast<std::size_t>(k)];
    if (!IsWholeBand(r)) r = UniteRects(r, changed);
  }
  // The encoding is reused for each later watcher with the same clipped area. A band with nothing
  // to send is skipped, except on the last band of a pending frame, where an empty section still
  // carries the frame end.
  for (TNetClientData* c : watchers) {
    TBackdropStream& stream = c->Backdrop;
    if (stream.Waiting) continue;
    TRect& r = stream.Rects[static_cast<std::size_t>(k)];
    const TRect area = IntersectRects(IsWholeBand(r) ? TRect{0, 0, w, rows.Count} : r, TRect{0, 0, w, rows.Count});
    const bool something = IsWholeBand(r) || !r.IsEmpty();
    if (!something && !(last && stream.Pending)) continue;
    bool hasData = false;
    if (something) {
      if (!area.IsEmpty()) {
        if (encodedArea != area || encoded.empty()) {
          encodedArea = area;
          if (!EncodeBandArea(BackdropSend, k, area, encoded)) encoded.clear();
        }
        hasData = !encoded.empty();
      }
      r = TRect{};
      stream.Pending = true;
    }
    // Any band still marked (whole, or a rectangle with width) keeps the stream pending for
    // another frame. Otherwise it waits for the acknowledgement.
    if (last) {
      bool more = false;
      for (const TRect& other : stream.Rects) more = more || other.right != other.left;
      stream.Waiting = !more;
      stream.Pending = more;
    }
    // The area moves from band rows to picture rows by adding rows.Top. An empty area goes as a
    // zero-width rectangle at the band's top.
    TBandHeader header{page, (last ? static_cast<int>(TBandFlag::FrameEnd) : 0) | (desktop ? static_cast<int>(TBandFlag::Desktop) : 0), w,
                       h, TRect{area.left, area.top + rows.Top, area.right, area.bottom + rows.Top}};
    if (area.IsEmpty()) header.Area = TRect{0, rows.Top, 0, rows.Top};
    c->Enqueue(MakeSection(static_cast<std::uint32_t>(w), h, BandName(header),
                           hasData ? std::span<const std::uint8_t>(encoded) : std::span<const std::uint8_t>()));
  }
  BackdropSend.Band = (k + 1) % kBackdropBands;
}

// Bands for any page other than the requested one are dropped. A change of size makes a new
// picture and marks the whole board changed. On a frame end the request line is sent again as the
// acknowledgement that lets the host go on.
void TNetF::ApplyBackImage(const TSectionView& section) {
  const std::optional<TBandHeader> header = ReadBandName(section.Name);
  if (!header || header->PageId != RequestedBackdropPage) return;
  const int w = header->Width, h = header->Height;
  if (!BackImage) BackImage = std::make_unique<TObj>(nullptr, "BackImage", kKindExe, 0);
  auto* data = BackImage->GetTypeData<TExeObjData>();
  if (!data) return;
  if (BackImage->Width != w || BackImage->Height != h || !data->EditPicture) {
    BackImage->Width = w;
    BackImage->Height = h;
    data->EditPicture = std::make_unique<TImg>(TRect{0, 0, w, h});
    if (Board) Board->SetChangeFlags(Board->ChangeFlags | kChangedAll);
  }
  TImg& picture = *data->EditPicture;
  if (!ApplyBandData(picture, *header, section.Data))
    ReportPeerFault(HostPeer(), "ﾈｯﾄﾜｰｸ通信ｴﾗｰ(不正なデータ)が発生しました。6");
  if (header->PageId == ShownPageId(Board) && NetView()) {
    // The desktop fills the board as the host's window did; a camera
    // picture keeps its proportions.
    BackImage->Lock = header->Has(TBandFlag::Desktop) ? 1 : 0;
    const std::array<int, 2> size = NetView()->BoardImageSize();
    NetView()->InvalidateBoardArea(TRect{0, 0, size[0], size[1]});
  }
  if (header->Has(TBandFlag::FrameEnd)) QueueTextCommand(RequestText(RequestedBackdropPage), nullptr);
}

TObj* TNetF::GetViewerBackground() const {
  // The 1 x 1 "no picture" hides the background.
  if (!BackImage || (BackImage->Width <= 1 && BackImage->Height <= 1)) return nullptr;
  return BackImage.get();
}

void TNetF::AddPageBackgroundPart(TObj* part) {
  if (!part || !Registered) return;
  const int page = part->CurPage;
  // A page that already carries its backdrop picture gets no second one.
  for (const TObj* child : part->Children)
    if ((child->MouseFlags & 0x0F) == kBackdropPictureMode && part->ContainsOnCurrentPage(child)) return;
  bool desktop = false;
  const TImg* live = Registered->Picture(desktop);
  if (!live || !live->HasPixels() || live->Width <= 0 || live->Height <= 0) return;
  TImg picture(*live);
  // The part is made with part as its parent and page as its page; nothing here deletes it.
  auto* image = new TObj(part, "$TrImage", kKindImage, page);
  image->Width = picture.Width;
  image->Height = picture.Height;
  auto* data = image->GetTypeData<TImageObjData>();
  if (data) {
    data->SetFrameImage(0, &picture, nullptr);
    // The frame image is compressed with the argument 100 right after it is set.
    data->CompressImages(100);
  }
  image->MouseFlags = static_cast<std::uint8_t>((image->MouseFlags & 0xF0) | kBackdropPictureMode);
  if (desktop) {
    // The desktop filled the window: it fills the board.
    image->ScaleX = static_cast<double>(part->Width) / picture.Width;
    image->ScaleY = static_cast<double>(part->Height) / picture.Height;
  } else {
    image->ScaleX = image->ScaleY = std::min(static_cast<double>(part->Width) / picture.Width,
                                             static_cast<double>(part->Height) / picture.Height);
  }
  image->SetZOrder(page, 0, nullptr);
}
