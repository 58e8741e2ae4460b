#pragma once

class TObj;

// A variable dragged out of the part information window's list and let go
// over the board (client pixels of the board's area): the board takes it
// over the dragged line's part or that part's parent, and builds there a
// field that shows the variable and takes typed values.

// The part the field would be made in, none when the board refuses the drop
// there.
TObj* VariableDropTarget(double clientX, double clientY);
// Builds the field and answers it; none when refused. The window's drag
// record is spent either way.
TObj* DropVariable(double clientX, double clientY);
