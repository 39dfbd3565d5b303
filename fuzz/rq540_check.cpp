// rq540 reading a data file whatever it holds: check, show and export-csv.
//
// Input: the file's bytes.
//
// Properties: check answers 0 (sound) or 1 (faults) for any regular file,
// and a file of other than 78 bytes is never sound; show takes the file
// exactly when it is 78 bytes long or 70 (an image without its split), and
// export-csv exactly when it holds at least the 70 bytes of an image, each
// saying so with 3 otherwise; everything the three write is text a terminal shows as
// it stands, with no control byte but the line ends and no broken UTF-8.
// With --json, check and show exit as they do without it and write lines
// that are each one JSON object.
#include "cli/json.h"
#include "files/files.h"
#include "model/image.h"
#include "rq540_run.h"
#include "support.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool json_lines(const std::string& text) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (!Json::accept(line) || !Json::parse(line).is_object()) return false;
    return !text.empty() && text.back() == '\n';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::ScratchDir scratch;
    setenv("TAVO_BACKUPS", "off", 1);
    fuzz::write_file("RADIO.CH", std::string(reinterpret_cast<const char*>(data), size));
    const bool image = size >= eeprom_size;
    const bool data_file_length = size == data_file_size || size == eeprom_size;

    const fuzz::Run check = fuzz::rq540_run({"check", "RADIO.CH"});
    fuzz::check(check.status == exit_ok || check.status == exit_faults,
                "check ended other than sound or faulty");
    fuzz::check(size == data_file_size || check.status == exit_faults,
                "a file of the wrong size passed as sound");
    fuzz::check((check.status == exit_ok) == (check.out == "RADIO.CH: no faults found\n"),
                "check's status and its words differ");

    const fuzz::Run show = fuzz::rq540_run({"show", "RADIO.CH"});
    fuzz::check(show.status == (data_file_length ? exit_ok : exit_file),
                "show took the file by the wrong rule");
    const fuzz::Run exported = fuzz::rq540_run({"export-csv", "RADIO.CH"});
    fuzz::check(exported.status == (image ? exit_ok : exit_file),
                "export-csv took the file by the wrong rule");

    for (const fuzz::Run* r : {&check, &show}) {
        std::vector<std::string> args = {r == &check ? "check" : "show", "--json", "RADIO.CH"};
        const fuzz::Run json = fuzz::rq540_run(args);
        fuzz::check(json.status == r->status, "--json changed the exit status");
        fuzz::check(json_lines(json.out) && json.err.empty(),
                    "--json wrote other than one JSON object a line");
    }

    for (const fuzz::Run* r : {&check, &show, &exported})
        fuzz::check(fuzz::plain_text(r->out) && fuzz::plain_text(r->err),
                    "a control byte or broken UTF-8 in the output");
    return 0;
}
