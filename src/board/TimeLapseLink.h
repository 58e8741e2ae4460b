#pragma once

// Connects camera parts' time-lapse recordings to the engine (its clock, its
// off-screen rendering and its deferred commands) while on.
void LinkTimeLapseToEngine(bool on);
