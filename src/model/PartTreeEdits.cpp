/*
 * Keeps one process-wide counter, bumped and read atomically with relaxed order from any thread.
 */
#include "model/PartTreeEdits.h"

#include <atomic>

namespace {

std::atomic<std::uint64_t> Edits{0};

}  // namespace

std::uint64_t PartTreeEdits() { return Edits.load(std::memory_order_relaxed); }

void NotePartTreeEdit() { Edits.fetch_add(1, std::memory_order_relaxed); }
