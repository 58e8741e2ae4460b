// The kill harness's saver as a program of its own, to run by hand.
#include "killsave/KillBoard.h"

int main(int argc, char** argv) { return KillBoard::SaverMain(argc, argv); }
