/*
 * Lays out the parameter report as a run of text pieces, passed to a callback in page order:
 * banner, file name, hardware lines, then the channels. The text is composed once, in code page
 * 437, and for a terminal a wrapper around the callback converts each piece to UTF-8. The file
 * name alone bypasses that wrapper, since it arrives already encoded.
 */
#include "print/report.h"

#include "model/channels.h"
#include "model/hardware.h"
#include "text/cp437.h"
#include "text/format.h"
#include "text/utf8.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace {

using Put = std::function<void(const std::string&)>;

// An index outside its table prints as nothing rather than reading past the end.
template <std::size_t N> const char* text_of(const std::array<const char*, N>& table, int index) {
    return index >= 0 && std::size_t(index) < N ? table[std::size_t(index)] : "";
}

void put_channel(const Put& put, int number, const Channel& ch, Inhibited inhibited) {
    put(formatted("    CH-%d    ", number));
    if (!ch.in_use) {
        put("---.-----   -----   ---      ---.-----    -----   ---\n\n");
        return;
    }
    put(formatted("%8.5f   ", ch.rx_freq));
    // The tone type fills one of the two columns and leaves "off" in the other; the same type
    // serves the transmit half below.
    switch (ch.tone_type) {
    case tone_ctcss:
        put(formatted("%s   off      ", text_of(ctcss_tab, ch.rx_ctcss)));
        break;
    case tone_dcs:
        put(formatted(" off    %s      ", text_of(dcs_tab, ch.rx_dcs)));
        break;
    default:
        put(" off    off      ");
        break;
    }
    // Both the caller's choice and the channel's flag are needed; the dashes take only the
    // frequency's place, and the transmit tones still print.
    const bool marked = inhibited == Inhibited::marked && ch.tx_inhibit;
    if (marked)
        put("---.-----    ");
    else
        put(formatted("%8.5f    ", ch.tx_freq));
    switch (ch.tone_type) {
    case tone_ctcss:
        put(formatted("%s   off", text_of(ctcss_tab, ch.tx_ctcss)));
        break;
    case tone_dcs:
        put(formatted(" off    %s", text_of(dcs_tab, ch.tx_dcs)));
        break;
    default:
        put(" off    off");
        break;
    }
    put(marked ? "   (transmit inhibited)\n\n" : "\n\n");
}

// The report's own code page 437 text as a terminal shows it.
std::string for_terminal(const std::string& text) {
    std::string out;
    for (const char c : text) {
        // Plain char may be signed, so 0xC4 could compare as negative and pass for ASCII; the cast
        // makes it 196, which goes through the conversion.
        const auto byte = uint8_t(c);
        if (c == '\f') continue;
        if (byte < 0x80)
            out += c;
        else
            append_utf8(out, cp437_to_unicode(byte));
    }
    return out;
}

// The characters of a name in the form's encoding.
std::size_t characters(std::string_view name, ReportForm form) {
    // In code page 437 a byte is a character. Invalid UTF-8 is counted by bytes too, so the loop
    // below steps only through sequences known to decode.
    if (form == ReportForm::printer || !valid_utf8(name)) return name.size();
    std::size_t count = 0;
    for (std::size_t at = 0; at < name.size(); at += utf8_decode(name, at).length)
        ++count;
    return count;
}

} // namespace

void write_report(const Put& out, std::string_view file_name, const Hardware& hw,
                  const RadioSys& radio, ReportForm form, Inhibited inhibited) {
    // The lambda holds `out` by reference, which is enough because `put` does not outlive this
    // call.
    const Put put = form == ReportForm::printer
                        ? out
                        : Put([&out](const std::string& text) { out(for_terminal(text)); });
    put("\n\n\n");
    put("     ***********************************************************\n");
    put("     ******       Ostrel RQ-540 Portable Transceiver      ******\n");
    put("     ***********************************************************\n");
    put("\n");
    // The name goes out as it is given, never through the conversion.
    put("                                                   File Name: ");
    out(std::string(file_name));
    // A nine-character name gets three spaces and one of twelve or more gets none; without the min
    // the unsigned subtraction would wrap to a huge count.
    put(std::string(12 - std::min<std::size_t>(12, characters(file_name, form)), ' ') + "\n");
    put("\n\n\n\n");
    put("Hardware Environments\n\n");
    put(formatted("     Band                     :  %s\n", text_of(freq_cmts, hw.band)));
    put(formatted("     Ref Osc                  :  %s\n", text_of(xtal_str, hw.ref_osc)));
    put(formatted("     First IF                 :  %4.1fMHz (%s side)\n", hw.if_freq,
                  text_of(inj_side, hw.injection)));
    put(formatted("     Prescalar                :  %s\n", text_of(pre_str, hw.prescaler)));
    put(formatted("     Channel Spacing          :  %s\n\n\n\n\n", text_of(spc_str, hw.spacing)));
    put("Channel Data\n\n");
    put("                         Decoders                      Encoders\n");
    put("             Rx Freq.   CTCSS   DCS       Tx Freq.    CTCSS   DCS\n");
    // The rule is in the printer's own line characters (code page 437).
    put(std::string(12, ' ') + std::string(52, '\xC4') + "-\n\n");
    for (int i = 0; i < channel_count; ++i)
        put_channel(put, i + 1, radio.chan[std::size_t(i)], inhibited);
    // On a terminal the form feed is dropped on the way and only the newline arrives.
    put("\f\n");
}
