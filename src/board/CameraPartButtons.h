#pragma once

class TObj;

// The record and pause buttons of a new camera part: two image parts side by
// side below its lower left corner that keep their size on the screen. A
// click on "$Rec" switches the camera part between recording and stopped (the
// button is hidden while it is stopped), on "$Pause" between live and
// stopped.
void AddCameraPartButtons(TObj* camera);
