// A library above low, which links it.
#pragma once

#include "low/low.h"

int high();
