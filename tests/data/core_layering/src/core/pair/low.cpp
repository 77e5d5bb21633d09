/*
 * Doubles Low() first, then adds Tool() once: 2 * Low() + 3.
 */
#include "core/pair/low.h"
#include "tool/tool.h"

int Low_Twice() { return 2 * Low() + Tool(); }
