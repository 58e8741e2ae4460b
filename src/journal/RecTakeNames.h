#pragma once

#include <ctime>
#include <string>

// The finishing panel's title: the record's page count and its length,
// rounded up to whole seconds from a clock in engine steps.
std::string TakeFinishTitle(int recordClock, int pageCount);

// The folder a record goes into: the record folder, and with dated set a
// sub-folder named after the start date and its weekday.
std::string RecordFolderFor(const std::string& folder, bool dated, const std::tm& start);

// The record file's path: the board file's name without folder and
// extension, "_", the start date and time, and the extension.
std::string RecordFilePath(const std::string& folder, const std::string& boardPath, const std::tm& start,
                           const std::string& extension);
