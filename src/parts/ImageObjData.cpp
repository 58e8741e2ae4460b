// Image parts: the frame list, its caches and the page operations.

#include "parts/ImageObjData.h"

#include <algorithm>

#include "core/Img.h"
#include "core/UntouchedPages.h"
#include "model/Obj.h"
#include "parts/PictureStream.h"
#include "storage/ImgRawStream.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

namespace {

// A damaged page index must not create streams without end.
constexpr int kMaxFrames = 65536;
// Bits 0 and 1 of the kind word: 1 the part is kind 8 only for a save.
constexpr std::uint16_t kStorageMarkBits = 0x3;
constexpr std::uint16_t kStoredForSave = 1;

void WriteTransparent(TVFile& stream) {
  const std::uint8_t zero[4] = {};
  stream.Clear();
  stream.Seek(0);
  stream.Write(zero, 4);
}

}  // namespace

// The storage mark is left as the part has it: a part read from a board or
// copied brings the mark it was saved or made with, and a new part starts
// with none.
TImageObjData::TImageObjData(TObj* part) : owner(part) {
  OpenFrames(owner->PageCount());
}

TImageObjData::~TImageObjData() = default;

std::string TImageObjData::FrameName(int n) const { return owner->GetPath() + "!" + std::to_string(n); }

TRect TImageObjData::Box() const { return CentredBox(owner->Width, owner->Height); }

int TImageObjData::CurrentFrame() const {
  const double position = owner->PagePos;
  if (!(position > 0)) return 0;
  return position >= kMaxFrames ? kMaxFrames - 1 : static_cast<int>(position);
}

bool TImageObjData::IsEmpty(int n) const { return frames[static_cast<std::size_t>(n)]->Size() == 0; }

int TImageObjData::ShownFrame(int n) const {
  while (n > 0 && IsEmpty(n)) --n;
  return n;
}

TVFile* TImageObjData::ShownStream(int k) const {
  const TFrameCache& cache = caches[static_cast<std::size_t>(k)];
  return cache.Stream ? cache.Stream : frames[static_cast<std::size_t>(k)].get();
}

void TImageObjData::OpenFrames(int count) {
  caches.clear();
  frames.clear();
  AddFrames(count);
}

void TImageObjData::AddFrames(int count) {
  TPFile* file = owner->GetPFile();
  if (!file) return;
  while (FrameCount() < count) {
    frames.push_back(std::make_unique<TVFile>(file, FrameName(FrameCount())));
    caches.emplace_back();
  }
}

void TImageObjData::DropCache(int n) {
  TFrameCache& cache = caches[static_cast<std::size_t>(n)];
  cache.Decoded.reset();
  cache.Stream = nullptr;
}

TVFile* TImageObjData::GetFramePixels(int n, bool materialize) {
  TPFile* file = owner->GetPFile();
  if (!file || n < 0 || n >= kMaxFrames) return nullptr;
  if (materialize) MaterializeFrame(n);
  AddFrames(n + 1);
  if (TVFile* stream = caches[static_cast<std::size_t>(n)].Stream) return stream;
  const int k = ShownFrame(n);
  TFrameCache& cache = caches[static_cast<std::size_t>(k)];
  if (cache.Stream) return cache.Stream;
  TVFile& frame = *frames[static_cast<std::size_t>(k)];
  if (PictureFormOf(frame.Size(), owner->Width, owner->Height) != TPictureForm::Compact) {
    cache.Stream = &frame;
    return cache.Stream;
  }
  TImg image(Box());
  DecodeStoredPicture(image, frame);
  cache.Decoded = std::make_unique<TVFile>(file, FrameName(k) + "i");
  cache.Decoded->Clear();
  WriteRawArea(image, cache.Decoded.get(), true);
  cache.Stream = cache.Decoded.get();
  return cache.Stream;
}

void TImageObjData::SetFrameImage(int n, TImg* image, TObj* origin) { StoreFrameImage(n, image, origin, true); }

void TImageObjData::SetChangedFrameImage(int n, TImg* image, TObj* origin) { StoreFrameImage(n, image, origin, false); }

void TImageObjData::StoreFrameImage(int n, TImg* image, TObj* origin, bool mayRepeat) {
  if (!owner->GetPFile()) return;
  if (n < 0) n = CurrentFrame();
  if (n >= kMaxFrames) return;
  AddFrames(n + 1);
  MaterializeFrame(n);
  FlushFrameCache(n);
  frames[static_cast<std::size_t>(n)]->Clear();
  if (!image) {
    FreeCurrentImage();
    return;
  }
  const int w = owner->Width;
  const int h = owner->Height;
  if (image->Width != w || image->Height != h) {
    if (w >= image->Width && h >= image->Height) {
      image->ResizeCanvas(w, h);
    } else {
      // The other frames are cropped or extended with the box; the size
      // events may delete the part, and this object with it.
      const TObjRef self = owner;
      owner->SetSize(std::max(w, image->Width), std::max(h, image->Height), origin);
      if (!self || n >= FrameCount()) return;
      image->ResizeCanvas(owner->Width, owner->Height);
      frames[static_cast<std::size_t>(n)]->Clear();
    }
  }
  image->Area = image->Bounds;
  WriteRawArea(*image, frames[static_cast<std::size_t>(n)].get(), false);
  if (mayRepeat) CollapseRepeatedFrames(n);
  FreeEditImage();
  FreeCurrentImage();
}

void TImageObjData::MaterializeFrame(int n) {
  const int count = FrameCount();
  if (n == -1) {
    if (count == 0) return;
    // Edited caches first go into the frames they will be copied from.
    FlushFrameCache(-1);
    if (IsEmpty(0)) WriteTransparent(*frames[0]);
    for (int i = 1; i < count; ++i)
      if (IsEmpty(i)) frames[static_cast<std::size_t>(i - 1)]->CopyTo(*frames[static_cast<std::size_t>(i)]);
    return;
  }
  if (n < 0 || n >= count) return;
  TVFile& frame = *frames[static_cast<std::size_t>(n)];
  if (frame.Size() == 0) {
    int k = n - 1;
    for (; k >= 0; --k) {
      FlushFrameCache(k);
      if (!IsEmpty(k)) break;
    }
    if (k >= 0)
      frames[static_cast<std::size_t>(k)]->CopyTo(frame);
    else
      WriteTransparent(frame);
  }
  if (n + 1 < count && IsEmpty(n + 1)) {
    // The next page showed frame n through its cache, edits included.
    FlushFrameCache(n);
    frame.CopyTo(*frames[static_cast<std::size_t>(n + 1)]);
  }
}

void TImageObjData::FlushFrameCache(int n) {
  if (n == -1) {
    for (int i = 0; i < FrameCount(); ++i) FlushFrameCache(i);
    return;
  }
  if (n < 0 || n >= FrameCount()) return;
  TFrameCache& cache = caches[static_cast<std::size_t>(n)];
  if (cache.Decoded) {
    TVFile& decoded = *cache.Decoded;
    const std::int64_t size = decoded.Size();
    // A fresh cache carries one byte more than its pixels: only an edited
    // one goes back into the frame.
    if (size == 4 || size == std::int64_t{owner->Width} * owner->Height * 4)
      decoded.CopyTo(*frames[static_cast<std::size_t>(n)]);
    decoded.Clear();
  }
  DropCache(n);
  TPFile* file = owner->GetPFile();
  const std::string name = FrameName(n) + "i";
  if (file && file->Exists(name)) TVFile(file, name).Clear();
}

void TImageObjData::CollapseRepeatedFrames(int start) {
  FlushFrameCache(start);
  const int count = FrameCount();
  int first = 0, last = count - 2;
  if (start > 0 && start < count) {
    first = last = start - 1;
  } else if (start != -1) {
    return;
  }
  if (first > last) return;
  // Compared as stored: an edited cache goes into its frame first.
  const int from = ShownFrame(first);
  FlushFrameCache(from);
  TVFile* shown = frames[static_cast<std::size_t>(from)].get();
  for (int i = first; i <= last; ++i) {
    TVFile& next = *frames[static_cast<std::size_t>(i + 1)];
    if (next.SameContent(*shown)) {
      FlushFrameCache(i);
      next.Clear();
    } else {
      shown = &next;
    }
  }
}

void TImageObjData::InsertFrame(int source, int n) {
  TPFile* file = owner->GetPFile();
  const int count = FrameCount();
  const bool after = source == n;
  if (!file || n < 0 || n > count || (after && n >= count)) return;
  if (!after && source != -1 && (source < 0 || source >= count)) return;
  if (source == -1) {
    MaterializeFrame(n);
  } else if (!after) {
    MaterializeFrame(source);
    MaterializeFrame(n);
  }
  TVFile* copied = !after && source != -1 ? frames[static_cast<std::size_t>(source)].get() : nullptr;
  const int at = after ? n + 1 : n;
  // A frame added after the last moves no name: only the frame copied needs
  // its edited pixels, and every other handle and cache stays valid.
  const bool appended = at == count;
  if (appended) {
    if (copied) FlushFrameCache(source);
  } else {
    // Edited pixels reach their frames before the names move: the caches
    // are dropped with the old names.
    FlushFrameCache(-1);
  }
  for (int k = count - 1; k >= at; --k) file->RenameStream(FrameName(k), FrameName(k + 1));
  auto added = std::make_unique<TVFile>(file, FrameName(at));
  added->Clear();
  if (source == -1)
    WriteTransparent(*added);
  else if (copied)
    copied->CopyTo(*added);
  frames.insert(frames.begin() + at, std::move(added));
  caches.insert(caches.begin() + at, TFrameCache{});
  if (appended)
    FramesChanged();
  else
    ReopenStreams();
}

void TImageObjData::DeleteFrame(int n) {
  TPFile* file = owner->GetPFile();
  const int count = FrameCount();
  if (!file || n < 0 || n >= count) return;
  MaterializeFrame(n);
  FlushFrameCache(-1);
  frames[static_cast<std::size_t>(n)]->Clear();
  frames.erase(frames.begin() + n);
  caches.erase(caches.begin() + n);
  for (int k = n; k < count - 1; ++k) file->RenameStream(FrameName(k + 1), FrameName(k));
  ReopenStreams();
}

void TImageObjData::MoveFrame(int from, int to) {
  TPFile* file = owner->GetPFile();
  const int count = FrameCount();
  if (!file || from < 0 || to < 0 || from >= count || to >= count || from == to) return;
  // No frame may lean on its neighbour while the order changes.
  MaterializeFrame(-1);
  auto moved = std::move(frames[static_cast<std::size_t>(from)]);
  frames.erase(frames.begin() + from);
  frames.insert(frames.begin() + to, std::move(moved));
  const std::string parked = FrameName(from) + "*";
  file->RenameStream(FrameName(from), parked);
  if (from < to) {
    for (int k = from + 1; k <= to; ++k) file->RenameStream(FrameName(k), FrameName(k - 1));
  } else {
    for (int k = from - 1; k >= to; --k) file->RenameStream(FrameName(k), FrameName(k + 1));
  }
  file->RenameStream(parked, FrameName(to));
  ReopenStreams();
}

int TImageObjData::KeepCurrentFrameOnly() {
  const int count = FrameCount();
  if (count > 0) {
    FlushFrameCache(-1);
    const int k = ShownFrame(std::min(CurrentFrame(), count - 1));
    if (k != 0) frames[static_cast<std::size_t>(k)]->CopyTo(*frames[0]);
    for (int i = 1; i < count; ++i) frames[static_cast<std::size_t>(i)]->Clear();
    FreeCurrentImage();
  }
  owner->SetChangeFlags(owner->ChangeFlags | kChangedAll);
  return 1;
}

void TImageObjData::ReopenStreams() {
  OpenFrames(FrameCount());
  FramesChanged();
}

void TImageObjData::FramesChanged() {
  FreeCurrentImage();
  if ((owner->KindOption & kStorageMarkBits) == kStoredForSave) owner->Kind = kKindImage;
}

void TImageObjData::CommitEditImage() {
  if (!editImage) return;
  KeepCurrentFrameOnly();
  if (TVFile* pixels = GetFramePixels(0, false)) {
    // The picture's top-left pixel is the box's: the raw area starts there.
    const TRect& b = editImage->Bounds;
    editImage->Area = TRect{b.left, b.top, b.left + owner->Width, b.top + owner->Height};
    WriteRawArea(*editImage, pixels, false);
  }
  editImage.reset();
  FreeCurrentImage();
}

void TImageObjData::FreeEditImage() { editImage.reset(); }

void TImageObjData::ReleaseRunState() {
  if (owner->Kind == kKindImage) FreeCurrentImage();
}

void TImageObjData::BeforeStreamCopy() {
  FreeCurrentImage();
  CommitEditImage();
  FlushFrameCache(-1);
}

void TImageObjData::DuplicateEditImage(const TTypeData& source) {
  const auto* image = dynamic_cast<const TImageObjData*>(&source);
  if (image && image->editImage) editImage = std::make_unique<TImg>(*image->editImage);
}

void TImageObjData::ReceivePicture(TImg& picture, TObj* source) {
  ReopenStreams();
  // A part that drew nothing into its box (a part file's board turned into an
  // image as it opens) gives a blank picture. Its frame becomes the one
  // transparent colour, which a paint skips, instead of a picture of zeros
  // to store and to read at every paint.
  const int n = CurrentFrame();
  const bool blank = n >= 0 && n < FrameCount() && picture.HasPixels() && picture.Width == owner->Width &&
                     picture.Height == owner->Height &&
                     AnonymousBytesAreZero(picture.Pixels, std::size_t{4} * static_cast<std::size_t>(picture.Width) *
                                                               static_cast<std::size_t>(picture.Height));
  if (blank) {
    FlushFrameCache(n);
    FreeEditImage();
    WriteTransparent(*frames[static_cast<std::size_t>(n)]);
  } else {
    TObjRef alive = owner;
    SetFrameImage(-1, &picture, source);
    // Storing the frame may grow the part, and what that runs may delete it.
    if (!alive) return;
  }
  KeepCurrentFrameOnly();
}

void TImageObjData::FreeCurrentImage() {
  currentImage.reset();
  currentImagePage = -1;
}

std::unique_ptr<TImg> TImageObjData::FramePicture(int n) {
  TVFile* stream = GetFramePixels(n, false);
  return stream ? ReadPixels(*stream) : nullptr;
}
