#pragma once

#include <cstddef>

// Zero tests for blocks of memory. A page of private anonymous memory (the
// heap, a fresh mapping) that was never read, written or swapped still reads
// as the zero page the system hands out, so its bytes are known to be zero
// without looking at them; looking would cost a page fault a page. Never ask
// the page-map tests of a file or shared mapping, whose untouched pages hold
// the file's bytes.

// Every byte zero, each one read.
bool BytesAreZero(const void* bytes, std::size_t length);

// Every byte zero, reading only the pages that were touched; private
// anonymous memory only. Where the page map cannot be asked, every byte is
// read.
bool AnonymousBytesAreZero(const void* bytes, std::size_t length);

// Whether no page holding the bytes was touched, so they are known to be
// zero without looking; private anonymous memory only. False whenever that
// cannot be known (no page map to ask, a page that was touched): the bytes
// may still be zero then.
bool PagesNeverTouched(const void* bytes, std::size_t length);
