// The tests of this folder run with the hosts of the script layer registered.

#include "script/ScriptEnvironment.h"

namespace {

const testing::Environment* const kScript = testing::AddGlobalTestEnvironment(new TScriptEnvironment);

}  // namespace
