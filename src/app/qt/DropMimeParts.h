#pragma once

#include <vector>

#include "board/DropData.h"

class QMimeData;

// The types of a drop that the board reads (DecodeDropData), each with its
// bytes: file and link lists, browser links, pictures, plain text as UTF-8
// and our exchange type. A picture offered only as an image object (a drag
// from within a Qt program) comes as "image/png".
std::vector<TMimePart> DropMimeParts(const QMimeData& data);
