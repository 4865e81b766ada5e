#include "host/arena.h"

namespace bcfilt {

BIG_ARRAYS* work_arena = nullptr;

} // namespace bcfilt
