// Sound streams of a board: the header check after reading (quick and
// full), decoding to plain PCM, and a player mixing and taking the sound out
// of the ring again.
#include <cstddef>
#include <cstdint>

#include "media/MediaKinds.h"
#include "media/sound/SoundObjData.h"
#include "media/sound/WaveData.h"
#include "media/sound/WaveM.h"
#include "model/Obj.h"
#include "storage/FileM.h"
#include "storage/VFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFileM* files = new TFileM;
  static TWaveM* mixer = new TWaveM;
  static TObj* board = [] {
    RegisterMediaKinds();
    return new TObj(nullptr, "board", kKindControl, 0);
  }();
  (void)files;
  (void)mixer;
  if (size < 1 || size > (1 << 16)) return 0;
  TObj* part = new TObj(board, "Sound", kKindSound, 0);
  auto* sound = part->GetTypeData<TSoundObjData>();
  TVFile& stream = *sound->Stream();
  stream.Write(data + 1, static_cast<int32_t>(size - 1));
  sound->CheckStreamHeader((data[0] & 1) != 0);
  TVFile pcm(board->GetPFile(), "*pcm");
  TWaveFormat format;
  TWaveM::DecodeToPcm(format, stream, pcm);
  pcm.Clear();
  {
    TWaveData player(&stream, nullptr);
    player.Loop = (data[0] & 2) != 0;
    player.SetSpeed(data[0] & 4 ? 8192 : 1500);
    player.Play(0);
    player.Stop(false, true);
  }
  part->DeleteFromPage(-1, nullptr);
  return 0;
}
