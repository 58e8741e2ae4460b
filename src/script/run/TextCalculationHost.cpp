/*
 * Keeps one host pointer for the whole program: each SetTextCalculationHost call replaces it, and
 * passing null clears it.
 */
#include "script/run/TextCalculationHost.h"

namespace {

TTextCalculationHost* Registered = nullptr;

}  // namespace

TTextCalculationHost* TextCalculationHost() { return Registered; }

void SetTextCalculationHost(TTextCalculationHost* host) { Registered = host; }
