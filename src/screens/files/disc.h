// FILES, SAVE and FILES, OPEN: the data file chosen in the file selector,
// with the boxes that say what went wrong.
#pragma once

#include "model/document.h"
#include "model/settings.h"

// FILES, SAVE and FILES, OPEN, on the data of doc.
void disc_save(Document& doc, const Settings& settings);
void disc_load(Document& doc, const Settings& settings);
// Reads the data file `name` into doc's image and split: 1 on success; shows
// its own message on failure.
int disc_read(Document& doc, const Settings& settings, const char* name);
