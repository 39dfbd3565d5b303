// Loading a data file whatever it holds, then showing, printing and
// encoding what was loaded.
//
// Input: the file's bytes.
//
// Properties: a file is taken exactly when it holds the 70 bytes of an image
// and no more than a data file's 78, and then byte for byte; what it decodes to is data the program
// can show (every choice within its table, frequencies within the band);
// once encoded, the data come back the same from every further encoding,
// with a right sum; the channel list, the header and the printed report draw it
// without fault.
#include "app/tavo.h"
#include "files/files.h"
#include "screens/files/disc.h"
#include "model/document.h"
#include "model/hardware.h"
#include "model/image.h"
#include "model/settings.h"
#include "platform/keys.h"
#include "screens/print/prnt.h"
#include "screens/channels/channel_list.h"
#include "screens/hardware/hardware_screen.h"
#include "support.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool is_01(int16_t v) {
    return v == 0 || v == 1;
}

void check_shown_data(const Document& doc) {
    fuzz::check(is_01(doc.hardware.band), "a band beyond VHF and UHF");
    fuzz::check(is_01(doc.hardware.ref_osc) && is_01(doc.hardware.injection) &&
                    is_01(doc.hardware.prescaler) && is_01(doc.hardware.spacing),
                "a hardware choice beyond its table");
    fuzz::check(std::isfinite(doc.hardware.if_freq), "a first IF that is no number");
    const double lo = lo_freq[size_t(doc.hardware.band)], hi = hi_freq[size_t(doc.hardware.band)];
    for (const Channel& c : doc.globals.chan) {
        fuzz::check(c.rx_ctcss >= 0 && size_t(c.rx_ctcss) < ctcss_tab.size() && c.tx_ctcss >= 0 &&
                        size_t(c.tx_ctcss) < ctcss_tab.size(),
                    "a CTCSS tone beyond the table");
        fuzz::check(c.rx_dcs >= 0 && size_t(c.rx_dcs) < dcs_tab.size() && c.tx_dcs >= 0 &&
                        size_t(c.tx_dcs) < dcs_tab.size(),
                    "a DCS code beyond the table");
        fuzz::check(c.tone_type >= tone_none && c.tone_type <= tone_dcs, "an unknown tone mode");
        fuzz::check(c.rx_freq >= lo && c.rx_freq <= hi && c.tx_freq >= lo && c.tx_freq <= hi,
                    "a channel frequency outside the band");
    }
}

bool same_data(const Document& doc, const Hardware& h, const RadioSys& g) {
    if (h.band != doc.hardware.band || h.ref_osc != doc.hardware.ref_osc ||
        h.if_freq != doc.hardware.if_freq || h.injection != doc.hardware.injection ||
        h.prescaler != doc.hardware.prescaler || h.spacing != doc.hardware.spacing)
        return false;
    for (size_t i = 0; i < g.chan.size(); ++i) {
        const Channel &a = g.chan[i], &b = doc.globals.chan[i];
        if (a.in_use != b.in_use || a.rx_freq != b.rx_freq || a.tx_freq != b.tx_freq ||
            a.tone_type != b.tone_type || a.rx_ctcss != b.rx_ctcss || a.rx_dcs != b.rx_dcs ||
            a.tx_ctcss != b.tx_ctcss || a.tx_dcs != b.tx_dcs || a.tx_inhibit != b.tx_inhibit)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::ScratchDir scratch;
    Document doc;
    const Settings settings;
    fuzz::write_file("RADIO.CH", std::string(reinterpret_cast<const char*>(data), size));

    int taken;
    {
        fuzz::Session reading;
        reading.screen.key(key::esc); // a message box, if any, is answered
        taken = disc_read(doc, settings, "RADIO.CH");
    }
    fuzz::check(taken == (size >= eeprom_size && size <= data_file_size),
                "a file taken or refused by the wrong rule");
    if (!taken) return 0;
    fuzz::check(std::memcmp(doc.eeprom_data.data(), data, eeprom_size) == 0,
                "the image is not the file's first 70 bytes");

    doc.extract(doc.eeprom_data);
    check_shown_data(doc);

    // A decoded image may hold what the encoder cannot say (an empty
    // channel's frequencies, a decoder and an encoder of different kinds),
    // so the first encoding may change the data; after it, saving and
    // loading again must change nothing.
    std::array<uint8_t, eeprom_size> encoded{};
    encoded = doc.format("RADIO.CH", settings.privilege);
    fuzz::check(encoded[sum_byte] == image_sum(encoded), "an encoded image with a wrong sum");
    doc.extract(encoded);
    check_shown_data(doc);
    const Hardware decoded_hardware = doc.hardware;
    const RadioSys decoded_channels = doc.globals;
    encoded = doc.format("RADIO.CH", settings.privilege);
    doc.extract(encoded);
    fuzz::check(same_data(doc, decoded_hardware, decoded_channels),
                "encoding and decoding again changed the data");

    fuzz::write_file("REPORT.TXT", "");
    setenv("TAVO_LPT1", "REPORT.TXT", 1);
    {
        fuzz::Session showing;
        showing.screen.key(platform::key_for_char('y')); // SET UP PRINTER
        channel_list::title(settings);
        channel_list::draw_page(doc.globals, settings);
        disp_params(doc, settings);
        printout(doc, settings);
    }
    fuzz::check(fuzz::read_file("REPORT.TXT").find("CH-6") != std::string::npos,
                "the report was not printed whole");
    return 0;
}
