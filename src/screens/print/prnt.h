// The printed parameter report.
#pragma once

#include "model/document.h"
#include "model/settings.h"

// FILES, PRINT: the report of doc on the printer of settings.lpt.
void printout(const Document& doc, const Settings& settings);
