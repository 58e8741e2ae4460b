#pragma once

#include <ctime>
#include <string>

// Takes a file name for a new file that nothing else may take meanwhile: the
// file is created empty and exclusively at path, or, when that name is taken,
// at the first free one of "stem (2).ext", "stem (3).ext", … in the same
// folder. Answers the name created; empty when none could be (the folder is
// missing or not writable), with errno telling why.
std::string CreateUniqueFile(const std::string& path);

// The time part of dated names: "m月d日hh時mm分ss秒".
std::string SaveTimeText(const std::tm& when);
// A name beside path that carries the time: "folder/stem m月d日hh時mm分ss秒.ext".
std::string DatedFileName(const std::string& path, const std::tm& when);
