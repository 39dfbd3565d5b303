// The printed parameter report.
#pragma once

void printout(); // FILES, PRINT
