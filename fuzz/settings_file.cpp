// Settings files (".tms") are opened from the command line, by drops and from
// the list board: any bytes must load, and have their start mode read and
// written, without a fault.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "ScratchFolder.h"
#include "app/MainForRun.h"
#include "app/MainForRunEngineHost.h"
#include "board/TmExeDM.h"
#include "storage/FileM.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFileM fileM(64);
  static TMainForRunF mainForm;
  static TMainForRunEngineHost engineHost(mainForm);
  static TTmExeDM engine;
  static const TScratchFolder scratch("/tmp/tarmola_fuzz_tmsXXXXXX");
  const std::string& folder = scratch.Path;
  if (folder.empty()) return 0;
  mainForm.SetDataFolder(folder);
  mainForm.AttachEngine(&engine);
  const std::string path = folder + "/fuzz.tms";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  if (size > 0) std::fwrite(data, 1, size, file);
  std::fclose(file);

  engine.LoadSettingsFile(path, size > 0 && (data[0] & 1));
  engine.ReadStartMode(path);
  engine.WriteStartMode(path, size > 1 ? data[1] : 1);
  if (engine.ReadStartMode(path) != (size > 1 ? data[1] : 1) && engine.ReadStartMode(path) != 0) __builtin_trap();
  return 0;
}
