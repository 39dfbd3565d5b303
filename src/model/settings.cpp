/*
 * Holds the program's global settings and restores their defaults together with the document's
 * name and edited flag.
 */
#include "model/settings.h"

#include "model/document.h"

#include <cstring>

Settings settings;

void reset_settings() {
    settings = Settings{};
    std::strcpy(doc.curr_file, "noname.ch");
    doc.data_edited = 0;
}
