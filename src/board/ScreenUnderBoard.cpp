/*
 * Stores one provider pointer, not owned; setting null clears the registration.
 */
#include "board/ScreenUnderBoard.h"

namespace {

TScreenUnderBoard* Current = nullptr;

}  // namespace

TScreenUnderBoard* ScreenUnderBoardHost() { return Current; }
void SetScreenUnderBoardHost(TScreenUnderBoard* host) { Current = host; }
