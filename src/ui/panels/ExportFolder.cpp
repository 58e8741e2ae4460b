/*
 * Shows the export's message at 95 % progress, then queues the folder to open through the file
 * manager, using the folder's "/." path when that resolves as a directory.
 */
#include "ui/panels/ExportFolder.h"

#include <filesystem>
#include <system_error>

#include "core/Messages.h"
#include "storage/FileM.h"

bool OpenExportFolder(const std::string& folder, const std::string& message) {
  const bool cancelled = UpdateProgress(message, 95);
  std::error_code error;
  const std::string dot = folder + "/.";
  if (FileM) FileM->QueueFileLaunch(std::filesystem::is_directory(dot, error) ? dot : folder, "");
  return cancelled;
}
