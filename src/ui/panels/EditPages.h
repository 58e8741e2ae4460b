#pragma once

class TTmExeDM;

// The page edit ("ページ編集"): the input dialog's page-range panel, then
// the chosen move, shuffle or delete of the range on the engine's board, or
// a separate board of the range handed to the main window's save-as. The
// range is clamped to the board's pages; a cancelled dialog changes nothing.
void EditPages(TTmExeDM& engine);
