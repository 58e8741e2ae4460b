// The 48-byte settings block of a part, field by field in its stored layout.

#include "model/Obj.h"
#include "platform/LittleEndian.h"
#include "storage/VFile.h"

namespace {

// Writes the value as two little-endian bytes whatever the host byte order, so 0x0102 goes out as
// 02 01.
void Put16(TVFile& stream, std::uint16_t value) {
  std::uint8_t bytes[2];
  PutLe16(bytes, value);
  stream.Write(bytes, 2);
}

// The bytes start zeroed, so a byte the read leaves unfilled counts as zero.
std::uint16_t Get16(TVFile& stream) {
  std::uint8_t bytes[2] = {};
  stream.Read(bytes, 2);
  return GetLe16(bytes);
}

}  // namespace

// The field order must match ReadSettingsBlock exactly: 12 single bytes, then 2+2+4+2+2+4+4+8+8,
// which makes the 48 bytes. MouseFlags is changed on the part itself, so it keeps the two bits
// after writing.
void TObj::WriteSettingsBlock(TVFile& stream) {
  // Readers of older boards tell this block apart by these two bits.
  MouseFlags |= 0xC0;
  const std::uint8_t head[12] = {RunFlags, DispAnim, AutoZeroPage, LoopAnim, StepAnim, MouseModes,
                                 MouseFlags, AnimMode, AnimCount, static_cast<std::uint8_t>(AnimDirection),
                                 AnimRunning, PageMoveRunning};
  stream.Write(head, 12);
  // Stored as unsigned 16 bits and read back as signed, so -1 goes out as FF FF and comes back as
  // -1.
  Put16(stream, static_cast<std::uint16_t>(JumpPage));
  Put16(stream, AnimCountLeft);
  stream.WriteInt(DefaultPageTime);
  Put16(stream, AnimMinWait);
  Put16(stream, AnimMaxWait);
  stream.WriteInt(TargetPage);
  // Written as int32 and read back as uint32, so the bit pattern survives the round trip.
  stream.WriteInt(static_cast<std::int32_t>(DefaultPageEffect));
  stream.WriteDouble(MoveStartPos);
  stream.WriteDouble(MoveTargetPos);
}

void TObj::ReadSettingsBlock(TVFile& stream) {
  std::uint8_t head[12] = {};
  stream.Read(head, 12);
  RunFlags = head[0];
  DispAnim = head[1];
  AutoZeroPage = head[2];
  LoopAnim = head[3];
  StepAnim = head[4];
  MouseModes = head[5];
  MouseFlags = head[6];
  AnimMode = head[7];
  AnimCount = head[8];
  // The byte is read back as signed, so 0xFF becomes -1.
  AnimDirection = static_cast<std::int8_t>(head[9]);
  AnimRunning = head[10];
  PageMoveRunning = head[11];
  JumpPage = static_cast<std::int16_t>(Get16(stream));
  AnimCountLeft = Get16(stream);
  stream.ReadInt(DefaultPageTime);
  AnimMinWait = Get16(stream);
  AnimMaxWait = Get16(stream);
  stream.ReadInt(TargetPage);
  std::int32_t effect = 0;
  stream.ReadInt(effect);
  DefaultPageEffect = static_cast<std::uint32_t>(effect);
  stream.ReadDouble(MoveStartPos);
  stream.ReadDouble(MoveTargetPos);
}
