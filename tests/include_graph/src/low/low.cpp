// Reaches up into a library that low does not link: the include-graph test
// must refuse this tree.
#include "low/low.h"

#include "high/high.h"

int low() {
    return 1;
}
