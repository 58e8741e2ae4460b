#include "app/MainForRun.h"

// Parts dragged from another instance are not taken yet: the drop is refused,
// as the instance message for it is.
bool TMainForRunF::TakeExchangeDrop(const std::string&, TIntPoint) { return false; }
