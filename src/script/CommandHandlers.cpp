/*
 * Holds one registered command table; with none registered, CommandHasHandler reports no code
 * handled.
 */
#include "script/CommandHandlers.h"

namespace {

const TCommandTable* Table = nullptr;

}  // namespace

void SetCommandTable(const TCommandTable* table) { Table = table; }

const TCommandTable* CurrentCommandTable() { return Table; }

bool CommandHasHandler(TCommandCode code) { return Table && Table->Handles(code); }
