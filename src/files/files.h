// The channel data file: 78 bytes, the memory image and the default split.
#pragma once

void disc_save();                 // FILES, SAVE
void disc_load();                 // FILES, OPEN
int disc_read(const char* name);  // 1 on success; shows its own message on failure
