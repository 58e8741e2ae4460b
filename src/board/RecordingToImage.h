#pragma once

class TObj;

// A camera part's finished time-lapse recording becomes an image part whose
// pages are the frames: a copy of the part without children, turned into an
// image part, takes over the recorded streams and stands in the part's place;
// the part goes. Answers the image part, or none when part is not an
// executable part in a board holding a recorded frame.
TObj* TurnRecordingIntoImagePart(TObj* part);
