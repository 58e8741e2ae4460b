// The program's own settings file may be damaged by hand editing or a full
// disk: any bytes must read without a fault, and a value written over them
// must read back as written.
#include <stdlib.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "ScratchFolder.h"
#include "platform/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TScratchFolder scratch("/tmp/tarmola_fuzz_iniXXXXXX");
  static const bool prepared = [] {
    setenv("XDG_CONFIG_HOME", scratch.Path.c_str(), 1);
    return mkdir((scratch.Path + "/tarmola").c_str(), 0700) == 0;
  }();
  if (!prepared) return 0;
  FILE* file = std::fopen(SettingsFilePath().c_str(), "wb");
  if (!file) return 0;
  if (size > 0) std::fwrite(data, 1, size, file);
  std::fclose(file);

  const std::string before = ReadSetting("Other");
  const std::string value(reinterpret_cast<const char*>(data), size < 64 ? size : 64);
  if (!WriteSetting("LastSaveFileName", value)) return 0;
  if (ReadSetting("LastSaveFileName") != value) __builtin_trap();
  if (ReadSetting("Other") != before) __builtin_trap();
  return 0;
}
