#pragma once

class TObj;

// Pen drawing turned into movable image parts named "$DrawImage" and back.
// The boards are board roots; their layers are the "DrawData." streams of
// their containers.

// Name that marks an image part made from pen drawing (a unique name made
// from it starts with it).
inline constexpr const char* kDrawImageName = "$DrawImage";

// The layer of every page (page -1) or of the source's current page (any
// other page, whose index the target is turned to when it has that page)
// becomes one image part over the drawing's box on the same page of the
// target (none: the source, whose layers are then emptied). Returns the last
// part made; none for a source that is not a board root.
TObj* ConvertDrawDataToImages(TObj* source, TObj* target, int page);

// For source pages first..last, the page's first "$DrawImage" part becomes
// the layer of target page (page - first + firstTarget), replacing it.
void DrawPartsIntoDrawData(TObj* source, TObj* target, int first, int last, int firstTarget);

// Every "$DrawImage" part of each source page is drawn into the target's
// layer of the same page and removed from that page.
void ConvertDrawImagesToDrawData(TObj* source, TObj* target);
