// A library at the bottom of the include-graph test's own small tree.
#pragma once

int low();
