/*
 * high() returns low() plus one, which makes it 2 here.
 */
#include "high/high.h"

int high() {
    return low() + 1;
}
