// A CSV of channels through FILES, OPEN and SAVE: the channels in and out
// by the rules of rq540's import-csv and export-csv.
#pragma once

#include "files/file_io.h"
#include "model/document.h"
#include "model/settings.h"

#include <string_view>

// A name ending in ".csv", in any case.
bool is_csv_name(std::string_view name);

// Takes the CSV read from `name` (at most csv_limit + 1 bytes of it) into
// doc's channels under its hardware parameters, asking first when the
// CSV's frequencies all lie in the other band; says in a notice what was
// left out or moved, or why nothing was taken. Taken, NAME.ch is the
// current file and the data are marked as changed: 1. Otherwise doc is as
// it was: 0.
int csv_open(Document& doc, const Settings& settings, const char* name, const FileRead& read);

// Writes doc's channels as export-csv's CSV, the whole file `name`.
WriteResult csv_save(const Document& doc, const char* name);
