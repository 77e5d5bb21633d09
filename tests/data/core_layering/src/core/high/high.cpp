/*
 * Sums Low() and Top(), so the result is Low() plus 3.
 */
#include "core/pair/low.h"
#include "core/pair/top.h"

int High() { return Low() + Top(); }
