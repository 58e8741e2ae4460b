#pragma once

#include <string>

// Removes every character that a part name may not hold (the operators and
// punctuation of the expression language, brackets, '@', '"' and the blank),
// telling the user when something was removed and warn is set. An empty result
// becomes "_0"; a result starting with a digit gets "_" in front. Only ASCII
// characters are removed, so multi-byte characters stay intact.
std::string SanitizePartName(const std::string& name, bool warn);
