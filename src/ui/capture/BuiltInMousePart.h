#pragma once

#include <memory>

class TObj;

// The built-in mouse part of screen recordings, made from our artwork
// (assets/mouse, drawn by tools/draw_mouse_art.cpp): an image part
// "ﾏｳｽ（音入り）" with a page per button state (none, left, right, both)
// and its click sound as its first child. None when the artwork is missing.
std::unique_ptr<TObj> OpenBuiltInMousePart();
