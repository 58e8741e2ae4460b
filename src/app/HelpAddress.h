#pragma once

#include <string>

// What the help opens: the help page itself, or, for a word, a file:
// address at the page's anchor of that word (anchors are the words in lower
// case). An absolute path is expected.
std::string HelpAddress(const std::string& file, const std::string& topic);
