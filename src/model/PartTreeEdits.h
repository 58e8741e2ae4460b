#pragma once

#include <cstdint>

// A count that moves whenever the part tree may have changed in a way a view
// of it must see: a part's look marked changed, a part made or freed, a part
// placed on or taken off a page or turning to another page, a change reported
// to the change hub. A view that walked the tree at one count need not walk
// it again while the count stays the same. Moving it too often only costs a
// walk; missing a change would leave the screen stale.
std::uint64_t PartTreeEdits();
void NotePartTreeEdit();
