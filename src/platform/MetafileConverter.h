#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/MetafileSvg.h"

// Turns metafiles into SVG (MetafileToSvg) in a small helper process forked
// once, when the converter is made, rather than in a copy of the board's own
// process for each picture: copying a large process, and the page faults
// that follow it, cost far more than the conversion. The helper still runs
// each conversion in a child of its own, so a library that crashes or hangs
// costs one picture, never the helper or the board. A helper that is gone
// or does not answer in time is ended and started again at the next request.
class TMetafileConverter {
 public:
  TMetafileConverter();
  ~TMetafileConverter();
  TMetafileConverter(const TMetafileConverter&) = delete;
  TMetafileConverter& operator=(const TMetafileConverter&) = delete;

  // The SVG text, or nothing when the metafile could not be converted.
  std::optional<std::string> ToSvg(std::span<const std::uint8_t> bytes, TMetafileKind kind);
  // The helper's process id; -1 while none runs (for tests).
  pid_t HelperId() const { return helper_; }

 private:
  bool Start();
  void Stop();
  std::optional<std::string> Ask(std::span<const std::uint8_t> bytes, TMetafileKind kind);

  int socket_ = -1;
  pid_t helper_ = -1;
};
