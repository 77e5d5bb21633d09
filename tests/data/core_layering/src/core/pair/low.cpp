#include "core/pair/low.h"

int Low_Twice() { return 2 * Low(); }
