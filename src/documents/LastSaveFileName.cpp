/*
 * Stores and reads the last save path as the one setting named LastSaveFileName, through the
 * platform settings calls.
 */
#include "documents/LastSaveFileName.h"

#include "platform/Settings.h"

namespace {
constexpr char kSettingName[] = "LastSaveFileName";
}  // namespace

std::string ReadLastSaveFileName() { return ReadSetting(kSettingName); }

void WriteLastSaveFileName(const std::string& path) { WriteSetting(kSettingName, path); }
