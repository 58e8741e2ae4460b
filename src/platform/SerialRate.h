#pragma once

// Sets a baud rate that termios has no constant for, through the kernel's
// arbitrary-rate interface (termios2); false when the device refuses it.
// Kept apart: the kernel's termios header cannot share a file with libc's.
bool SetArbitrarySerialRate(int handle, long baud);
