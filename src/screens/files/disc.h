// FILES, SAVE and FILES, OPEN: the data file chosen in the file selector,
// with the boxes that say what went wrong.
#pragma once

#include "model/document.h"
#include "model/settings.h"

// FILES, SAVE and FILES, OPEN, on the data of doc. A name ending in .csv
// saves the channels as CSV, leaving the current file and the changed mark
// as they were, and opens a CSV (see csv_open).
void disc_save(Document& doc, const Settings& settings);
void disc_load(Document& doc, const Settings& settings);
// Opens `name` as OPEN does once it is chosen, and as start-up does: a CSV
// with csv_open, a data file with disc_read and extract, which makes it the
// current file. 1 when doc holds it; otherwise doc is as it was.
int open_file(Document& doc, const Settings& settings, const char* name);
// Reads the data file `name` into doc's image and split: 1 on success; shows
// its own message on failure.
int disc_read(Document& doc, const Settings& settings, const char* name);
