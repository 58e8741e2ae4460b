#pragma once

#include <string>

// Boards name the fonts of the desktop they were made on. This maps those
// names to the family of an installed font that stands in for them; a name
// without an alias is returned as it is.
std::string ResolveFontAlias(const std::string& name);
