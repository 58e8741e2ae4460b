#pragma once

// Registers the type data of record parts with the part tree. Called once at
// start-up, before the first board is read; calling it again changes nothing.
void RegisterJournalKinds();
