#pragma once

#include <QCursor>

// The Qt cursor for a screen cursor id: the program's own picture with its hot
// spot for a registered id (platform/ScreenCursors.h), the platform's shape
// for the standard ids, and the arrow for any other id.
QCursor CursorForId(int id);
