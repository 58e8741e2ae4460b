#pragma once

// Keeps the heap the process has touched: freed memory at the heap's top is
// not handed back to the kernel and large blocks come from the heap rather
// than fresh mappings, so a save, an open or a picture of the same size
// costs the same each time instead of faulting its memory in again. Called
// once at start-up, before other threads run.
void KeepHeapBetweenUses();
