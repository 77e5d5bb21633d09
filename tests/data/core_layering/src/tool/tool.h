/*
 * Supplies the constant 3 that Low_Twice() adds after its doubling.
 */
#pragma once

inline int Tool() { return 3; }
