/*
 * Shares a camera frame through POSIX shared memory named per user and camera: the server maps it
 * read-write with Create, writes the header with WriteHeader and fills the pixels, while clients
 * map it read-only with Open and copy frames out with CopySharedFrame. Each size taken from a
 * header is checked against the mapping length before use. Close only unmaps; the name lives on
 * until the server calls RemoveName.
 */
#include "platform/SharedFrame.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/LittleEndian.h"

std::string SharedFrameName(int camera) {
  // The user id keeps two users' cameras apart: camera 2 of uid 1000 is "/tarmola-1000-camera-2".
  return "/tarmola-" + std::to_string(::getuid()) + "-camera-" + std::to_string(camera);
}

bool CheckedFrameSize(const std::uint8_t* mapping, std::size_t size, int& width, int& height) {
  if (!mapping || size < kSharedFrameHeader) return false;
  const std::int32_t w = static_cast<std::int32_t>(GetLe32(mapping));
  const std::int32_t h = static_cast<std::int32_t>(GetLe32(mapping + 4));
  if (w <= 0 || h <= 0) return false;
  // Example: 640 x 480 x 3 = 921600 bytes, so size must be at least 921616; the 64-bit product
  // cannot overflow for any positive 32-bit sides.
  const std::uint64_t bytes = std::uint64_t{static_cast<std::uint32_t>(w)} * static_cast<std::uint32_t>(h) * 3;
  if (bytes > size - kSharedFrameHeader) return false;
  width = w;
  height = h;
  return true;
}

bool CopySharedFrame(const std::uint8_t* mapping, std::size_t size, std::uint8_t* out, std::size_t outSize,
                     int& width, int& height) {
  // The header is read once into locals: a writer changing it meanwhile
  // cannot make the copy run past either end.
  std::uint8_t header[kSharedFrameHeader];
  if (!mapping || size < kSharedFrameHeader) return false;
  std::memcpy(header, mapping, sizeof(header));
  int w = 0, h = 0;
  if (!CheckedFrameSize(header, size, w, h)) return false;
  const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3;
  if (!out || bytes > outSize) return false;
  std::memcpy(out, mapping + kSharedFrameHeader, bytes);
  width = w;
  height = h;
  return true;
}

// Only unmaps: the memory and its name outlive the object until RemoveName.
TSharedFrame::~TSharedFrame() { Close(); }

bool TSharedFrame::Create(const std::string& name, std::size_t size) {
  Close();
  if (size < kSharedFrameHeader) return false;
  const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  struct stat info {};
  // A memory left by an earlier server of this camera is taken over, grown
  // when it is too small.
  bool ok = fstat(fd, &info) == 0 &&
            (static_cast<std::size_t>(info.st_size) >= size || ftruncate(fd, static_cast<off_t>(size)) == 0);
  // A larger existing memory is never shrunk; only its first size bytes are mapped, and the
  // mapping stays valid once the descriptor is closed.
  void* data = ok ? mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
  close(fd);
  if (data == MAP_FAILED) return false;
  Data = static_cast<std::uint8_t*>(data);
  Length = size;
  Writable = true;
  // Only Create records the name, so RemoveName on a client's mapping does nothing.
  Name = name;
  return true;
}

bool TSharedFrame::Open(const std::string& name) {
  Close();
  const int fd = shm_open(name.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return false;
  struct stat info {};
  void* data = MAP_FAILED;
  // A memory smaller than the header is refused; otherwise its whole current size is mapped,
  // whatever the server asked for.
  if (fstat(fd, &info) == 0 && info.st_size >= static_cast<off_t>(kSharedFrameHeader))
    data = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_SHARED, fd, 0);
  close(fd);
  if (data == MAP_FAILED) return false;
  Data = static_cast<std::uint8_t*>(data);
  Length = static_cast<std::size_t>(info.st_size);
  return true;
}

void TSharedFrame::Close() {
  if (Data) munmap(Data, Length);
  Data = nullptr;
  Length = 0;
  // Name is kept, so RemoveName still works after Close.
  Writable = false;
}

void TSharedFrame::RemoveName() {
  if (!Name.empty()) shm_unlink(Name.c_str());
  Name.clear();
}

bool TSharedFrame::WriteHeader(int width, int height, int camera) {
  if (!Data || !Writable || width <= 0 || height <= 0) return false;
  const std::uint64_t bytes = std::uint64_t{static_cast<std::uint32_t>(width)} * static_cast<std::uint32_t>(height) * 3;
  // The same limit CheckedFrameSize applies, so readers accept any header written here; Create
  // made Length at least the header size, so the subtraction cannot wrap.
  if (bytes > Length - kSharedFrameHeader) return false;
  PutLe32(Data, static_cast<std::uint32_t>(width));
  PutLe32(Data + 4, static_cast<std::uint32_t>(height));
  PutLe32(Data + 8, static_cast<std::uint32_t>(camera));
  PutLe32(Data + 12, 0);
  return true;
}
