// rq540 import-csv on any input: the bounded reader, the CHIRP mapping and
// the data file written from it.
//
// Input: one byte choosing the band (even VHF, odd UHF), then the CSV.
//
// Properties: the command ends with 0 (written) or 1 (refused), never
// anything else for a CSV within the bound; it writes a whole data file
// exactly when it answers 0, and none when it refuses; every channel
// written lies in the band; what it says on its error output is text a
// terminal shows as it is, with no control byte and no broken UTF-8, however
// the CSV's cells are made; and a plan written once comes back the same
// through export-csv and import-csv again.
#include "files/files.h"
#include "model/channels.h"
#include "model/document.h"
#include "model/hardware.h"
#include "rq540_run.h"
#include "support.h"

#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const fuzz::ScratchDir scratch;
    setenv("TAVO_BACKUPS", "off", 1);
    const char* band = data[0] % 2 ? "uhf" : "vhf";
    fuzz::write_file("in.csv", std::string(reinterpret_cast<const char*>(data + 1), size - 1));

    const fuzz::Run first = fuzz::rq540_run({"import-csv", "in.csv", "new.ch", "--band", band});
    fuzz::check(first.status == exit_ok || first.status == exit_faults,
                "import-csv ended other than written or refused");
    fuzz::check(fuzz::plain_text(first.err), "a control byte or broken UTF-8 on the error output");
    const std::string written = fuzz::read_file("new.ch");
    if (first.status != exit_ok) {
        fuzz::check(!std::filesystem::exists("new.ch"), "a refused CSV left a data file");
        return 0;
    }
    fuzz::check(written.size() == data_file_size, "the data file written is not whole");

    const fuzz::Run exported = fuzz::rq540_run({"export-csv", "new.ch"});
    fuzz::check(exported.status == exit_ok, "the file written cannot be exported");
    Document doc;
    doc.extract(std::span<const uint8_t, eeprom_size>(
        reinterpret_cast<const uint8_t*>(written.data()), eeprom_size));
    const double lo = lo_freq[size_t(doc.hardware.band)], hi = hi_freq[size_t(doc.hardware.band)];
    for (const Channel& c : doc.globals.chan)
        fuzz::check(!c.in_use ||
                        (c.rx_freq >= lo && c.rx_freq <= hi && c.tx_freq >= lo && c.tx_freq <= hi),
                    "a channel written outside the band");

    fuzz::write_file("again.csv", exported.out);
    // The image holds the file's name, so the plan goes back under the same one.
    const fuzz::Run again =
        fuzz::rq540_run({"import-csv", "again.csv", "new.ch", "--band", band, "--force"});
    fuzz::check(again.status == exit_ok, "the export of an imported file is refused");
    fuzz::check(fuzz::read_file("new.ch") == written,
                "export and import again changed the data file");
    return 0;
}
