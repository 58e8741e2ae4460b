#pragma once

#include <string>

// The path of the last board written as a JPEG board under its own name or
// by a save-as of the whole board, kept in the program's settings file. The
// program opens that board again when it starts without a document.

// Empty when no board was saved yet (or the settings file cannot be read).
std::string ReadLastSaveFileName();
// Nothing is stored when the settings file cannot be written.
void WriteLastSaveFileName(const std::string& path);
