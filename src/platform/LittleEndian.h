#pragma once

#include <cstdint>
#include <vector>

// Little-endian fields of stored and sent bytes, of explicit widths. A reader
// takes a pointer to bytes the caller has checked hold the whole field.

inline std::uint16_t GetLe16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

inline std::uint32_t GetLe32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

inline std::uint64_t GetLe64(const std::uint8_t* p) { return GetLe32(p) | std::uint64_t{GetLe32(p + 4)} << 32; }

// The low 16 bits of the value are stored.
inline void PutLe16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void PutLe32(std::uint8_t* p, std::uint32_t v) {
  PutLe16(p, v & 0xFFFF);
  PutLe16(p + 2, v >> 16);
}

inline void PutLe64(std::uint8_t* p, std::uint64_t v) {
  PutLe32(p, static_cast<std::uint32_t>(v));
  PutLe32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

// Appended to bytes being built for a file; the low 16 bits of the value are
// stored by AppendLe16.
inline void AppendLe16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  std::uint8_t b[2];
  PutLe16(b, v);
  for (const std::uint8_t byte : b) out.push_back(byte);
}

inline void AppendLe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  std::uint8_t b[4];
  PutLe32(b, v);
  for (const std::uint8_t byte : b) out.push_back(byte);
}

inline void AppendLe64(std::vector<std::uint8_t>& out, std::uint64_t v) {
  std::uint8_t b[8];
  PutLe64(b, v);
  for (const std::uint8_t byte : b) out.push_back(byte);
}
