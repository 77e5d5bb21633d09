#pragma once

/* Must stay inline: several sources may include this header without duplicate definitions. */
inline int Top() { return 3; }
