#pragma once

#include <memory>

#include "board/BoardMenu.h"

class TClipboardHost;
class TImg;
class TObj;
class TTmExeDM;

// Copy and cut (command 48): the selected part, or a copy of the current
// page with its drawing when none is selected, goes on the clipboard as a
// marked picture, the marker text and its text, and the window keeps a copy
// of it as its clip object. Cut (item Cut) then takes the part off its page.
void CopyToClipboard(TTmExeDM& engine, TMenuItemId item, TClipboardHost& host);

// Paste (command 25): the clipboard's first content of a file list, a link,
// a picture (our own copy brings back its part), a text or a metafile
// becomes a part offered in the insert dialog. Nothing while a pointer
// gesture is pending, nor for a clipboard holding none of them.
void PasteFromClipboard(TTmExeDM& engine, bool fromMenu, TClipboardHost& host);

// The clipboard holds something that pasting takes.
bool ClipboardHasPasteable();

// A picture as a loose, movable image part of its size, made opaque when
// asked (a source whose alpha bytes mean nothing); none when it could not be
// made.
std::unique_ptr<TObj> LooseImagePart(TImg& picture, bool opaque);
