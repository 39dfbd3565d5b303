#include "print/prnt.h"

#include "app/settings.h"
#include "files/criterr.h"
#include "platform/dos.h"
#include "radio/channels.h"
#include "radio/hardware.h"
#include "tui/button.h"
#include "tui/notice.h"

#include <array>
#include <cstddef>
#include <string>

namespace {

// An index outside its table prints as nothing rather than reading past the end.
template <std::size_t N> const char* text_of(const std::array<const char*, N>& table, int index) {
    return index >= 0 && std::size_t(index) < N ? table[std::size_t(index)] : "";
}

void print_channel(platform::File& out, int number, const Channel& ch) {
    out.printf("    CH-%d    ", number);
    if (!ch.in_use) {
        out.puts("---.-----   -----   ---      ---.-----    -----   ---\n\n");
        return;
    }
    out.printf("%8.5f   ", ch.rx_freq);
    switch (ch.tone_type) {
    case tone_ctcss:
        out.printf("%s   off      ", text_of(ctcss_tab, ch.rx_ctcss));
        break;
    case tone_dcs:
        out.printf(" off    %s      ", text_of(dcs_tab, ch.rx_dcs));
        break;
    default:
        out.puts(" off    off      ");
        break;
    }
    out.printf("%8.5f    ", ch.tx_freq);
    switch (ch.tone_type) {
    case tone_ctcss:
        out.printf("%s   off\n\n", text_of(ctcss_tab, ch.tx_ctcss));
        break;
    case tone_dcs:
        out.printf(" off    %s\n\n", text_of(dcs_tab, ch.tx_dcs));
        break;
    default:
        out.puts(" off    off\n\n");
        break;
    }
}

// The whole page; the stream's text mode turns every newline into CR LF.
void print_report(platform::File& out) {
    out.puts("\n\n\n");
    out.puts("     ***********************************************************\n");
    out.puts("     ******       Ostrel RQ-540 Portable Transceiver      ******\n");
    out.puts("     ***********************************************************\n");
    out.puts("\n");
    out.printf("                                                   File Name: %-12s\n", curr_file);
    out.puts("\n\n\n\n");
    out.puts("Hardware Environments\n\n");
    out.printf("     Band                     :  %s\n", text_of(freq_cmts, hardware.band));
    out.printf("     Ref Osc                  :  %s\n", text_of(xtal_str, hardware.ref_osc));
    out.printf("     First IF                 :  %4.1fMHz (%s side)\n", hardware.if_freq,
               text_of(inj_side, hardware.injection));
    out.printf("     Prescalar                :  %s\n", text_of(pre_str, hardware.prescaler));
    out.printf("     Channel Spacing          :  %s\n\n\n\n\n", text_of(spc_str, hardware.spacing));
    out.puts("Channel Data\n\n");
    out.puts("                         Decoders                      Encoders\n");
    out.puts("             Rx Freq.   CTCSS   DCS       Tx Freq.    CTCSS   DCS\n");
    // The rule is in the printer's own line characters (code page 437).
    out.puts((std::string(12, ' ') + std::string(52, '\xC4') + "-\n\n").c_str());
    for (int i = 0; i < channel_count; ++i)
        print_channel(out, i + 1, globals.chan[std::size_t(i)]);
    out.puts("\f\n");
}

} // namespace

void printout() {
    {
        zDecision ask(8, 30, "SET UP PRINTER", warning_atr, 1);
        if (!ask.choice()) return;
    }
    zNotice busy(8, 25, warning_atr, "PRINTING ... PLEASE WAIT", 1);

    // A cancel while opening fails the open, so nothing is printed then. A
    // device error cancelled earlier elsewhere does not stop this print-out,
    // and one cancelled here is not left for the next device probe elsewhere
    // to take for its own.
    if (auto out = platform::File::open(lpt != 0 ? "lpt2" : "lpt1", "w")) {
        print_report(*out);
        out->close();
    }
    crit_err_flag = 0;
}
