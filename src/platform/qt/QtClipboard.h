#pragma once

#include <QImage>
#include <string>
#include <vector>

#include "platform/Desktop.h"

class QMimeData;

// The desktop's clipboard through QClipboard (TDesktop's clipboard calls).
std::vector<std::string> QtClipboardFormats();
bool ReadQtClipboard(const std::string& mimeType, std::string& bytes);
TClipboardPicture ReadQtClipboardImage(TImg& image);
void WriteQtClipboard(const TClipboardContent& content);

// The picture another program offers among its image types: the first
// whose header gives a size of at most kMaxPictureSide a side, decoded; a
// null image when none does, and why: too large when one was, else
// unreadable (none when no image type is offered).
QImage ForeignClipboardImage(const QMimeData& data, TClipboardPicture& why);
