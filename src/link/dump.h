// A read-only view of the memory image in hexadecimal, sixteen bytes a row.
#pragma once

class zBox;

// Shows eeprom_data over the main screen until Esc or a right-button release.
void dump_data();
// Draws the dump from byte `first` and waits for one deciding event:
// -1 closes the viewer, 0 or 1 draw it again.
int dump_page(zBox& box, int first);
