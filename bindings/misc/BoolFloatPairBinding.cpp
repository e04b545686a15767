// kx.misc.BoolFloatPair: a flag and a number (false and 0 when made by a script).

#include "bindings/misc/MiscDeclarers.h"
#include "script/Bind.h"

namespace kxbind::i {

GenericClass* DeclareBoolFloatPair(const char* name) { return DeclarePairClass<bool, float>(name); }

} // namespace kxbind::i
