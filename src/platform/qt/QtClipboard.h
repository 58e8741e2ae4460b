#pragma once

#include <string>
#include <vector>

#include "platform/Desktop.h"

// The desktop's clipboard through QClipboard (TDesktop's clipboard calls).
std::vector<std::string> QtClipboardFormats();
bool ReadQtClipboard(const std::string& mimeType, std::string& bytes);
bool ReadQtClipboardImage(TImg& image);
void WriteQtClipboard(const TClipboardContent& content);
