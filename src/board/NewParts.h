#pragma once

class TObj;

// The non-text kinds of TTmExeDM::AddNewPart, each under parent; the part
// made (reported and selected), or none.
TObj* AddNewSoundPart(TObj* parent, int soundFormat);
// byCutter: through the screen cutter, else the capture form.
TObj* AddCapturedPart(TObj* parent, bool byCutter);
TObj* AddNewTablePart(TObj* parent);
TObj* AddNewRecordPart(TObj* parent);
