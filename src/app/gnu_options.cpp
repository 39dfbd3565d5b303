/*
 * Looks through the command line for the two long options that need no screen, and prints the
 * matching text to the stream it is given. tavo_main asks this first and returns the status at
 * once on true, so no console, hook or settings are touched. On false the same arguments go on to
 * program_main, which reads them again from the start.
 */
#include "app/gnu_options.h"

#include <cstring>

namespace {

// Written with fputs, not as a format, so a percent sign here would print as it stands. The exit
// statuses must agree with tavo_main and program_main: their -1 reaches the shell as its low eight
// bits, 255.
constexpr const char* help_text =
    "Usage: tavo [DATAFILE] [-c1|-c2] [-l1|-l2] [-m] [-v<n>] [-h|-?]\n"
    "Reads, edits and writes the RQ-540 radio's memory image, full screen in a\n"
    "terminal of at least 80 x 25 characters.\n"
    "\n"
    "  DATAFILE    the data file to load; a name without a dot gets .ch\n"
    "              (noname.ch when none is named)\n"
    "  -c1, -c2    the serial port of the cloning lead: COM1 (the default) or COM2\n"
    "  -l1, -l2    the printer port: LPT1 (the default) or LPT2\n"
    "  -m          manufacturer privilege level: every hardware parameter\n"
    "  -v<n>       PC video mode 2, 3 or 7; a terminal shows them alike\n"
    "  -h, -?      the usage box, on the screen\n"
    "  --screen-reader  for a screen reader or a braille display: the cursor\n"
    "              always shown on the focus, the clock still, no output while\n"
    "              nothing happens (also TAVO_SCREEN_READER=1)\n"
    "  --help      this text\n"
    "  --version   the program's version\n"
    "Options also begin with '/', in either case: /C2 is -c2.\n"
    "\n"
    "Environment:\n"
    "  TAVO_COM1, TAVO_COM2  the serial devices of COM1 and COM2\n"
    "                        (default /dev/ttyS0, /dev/ttyS1)\n"
    "  TAVO_LPT1, TAVO_LPT2  where LPT1 and LPT2 print: a device, a file that\n"
    "                        exists, or '|command' (default /dev/lp0, /dev/lp1)\n"
    "  TAVO_BACKUPS          'off' keeps no backups\n"
    "  TAVO_LEDGER           the ledger of the transfers ('off' keeps none)\n"
    "  XDG_DATA_HOME         the backups go to its tavo/backups, the ledger\n"
    "                        to its tavo/ledger.sqlite\n"
    "  XDG_CACHE_HOME        the help index goes to its tavo (see Files)\n"
    "  TAVO_SCREEN_READER    '1' is --screen-reader; for rq540, one line an event\n"
    "  ESCDELAY              milliseconds an Esc waits for the rest of a key (10)\n"
    "  TERM                  a terminal that can move its cursor (not dumb)\n"
    "\n"
    "Files:\n"
    "  TAVO.CFG        the display type and colours, in the working directory\n"
    "  NAME.ch         data files, wherever FILES, SAVE puts them\n"
    "  TAVO.HLP        the help file: the working directory's, else the one in\n"
    "                  share/tavo beside the installed program\n"
    "  ~/.local/share/tavo/backups/  every image read from or written to a radio,\n"
    "                  and unsaved changes when the program is made to end\n"
    "  ~/.cache/tavo/  the help index, when the one beside the help file is\n"
    "                  missing or stale and may not be written there\n"
    "\n"
    "In the program: F10 or Alt+F, Alt+E, Alt+R, Alt+H open the menus, F1 is help,\n"
    "FILES, EXIT quits. Ctrl-C is the PC's Ctrl-Break and does not quit.\n"
    "\n"
    "Exit status: 0 when it ended normally, 1 when there is no terminal to run in\n"
    "or changes were left unsaved at the size message, 255 when the start-up\n"
    "directory could not be restored, 128 + N when ended by signal N.\n";

} // namespace

// On false `status` is left as it was, so it means something only after true.
bool answer_gnu_option(int argc, char** argv, std::FILE* out, int& status) {
    for (int i = 1; i < argc; ++i) {
        // The match is exact and in lower case. "--HELP" falls through to program_main, where the
        // leading '-' makes it an option, its second '-' fits no letter, and the bad option box
        // appears.
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(help_text, out);
        } else if (std::strcmp(argv[i], "--version") == 0) {
            std::fprintf(out, "tavo %s\n", TAVO_VERSION);
        } else {
            // Passes over file names and short options, so "radio.ch --version" prints the version
            // and loads nothing.
            continue;
        }
        // The text may still sit in the stream's buffer, so a full disk can show up only at the
        // flush. The error flag also catches a write that failed before it.
        status = std::fflush(out) == 0 && !std::ferror(out) ? 0 : 1;
        return true;
    }
    return false;
}
