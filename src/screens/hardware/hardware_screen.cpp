// The hardware form: one menu row per radio-wide parameter, Space toggling
// the two-valued ones, edit fields for the first IF and the default split,
// and the band change after a warning.
#include "screens/hardware/hardware_screen.h"

#include "editors/editor.h"
#include "screens/help/help.h"
#include "model/data_layout.h"
#include "model/document.h"
#include "model/settings.h"
#include "platform/console.h"
#include "screens/channels/channel_list.h"
#include "tui/bitvec.h"
#include "tui/button.h"
#include "tui/menu.h"
#include "tui/modal.h"
#include "tui/screen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

constexpr int row_count = 8;
constexpr int text_size = 28; // label and value
constexpr int value_at = 15;  // the label is padded to here
constexpr int blank_row = 7;  // a spacer that is never enabled
constexpr int form_row = 5;   // screen position of the menu's frame
constexpr int form_col = 5;
constexpr int value_col = 22;   // screen column of the values
constexpr double if_max = 99.9; // three BCD digits in the image

// Rows, and the menu's answer for Space on a row: the row + 20.
constexpr int band_row = 1, prescaler_row = 2, step_row = 3, if_row = 4, offset_row = 5,
              osc_row = 6, split_row = 8;
constexpr int space_answer = 20;

using row_text = std::array<char, text_size + 1>;

constexpr row_text padded(const char* label) {
    row_text t{};
    int i = 0;
    for (; label[i]; ++i)
        t[i] = label[i];
    for (; i < text_size; ++i)
        t[i] = ' ';
    return t;
}

std::array<row_text, row_count> hw_text = {
    padded("FREQ BAND"),    padded("PRESCALAR"), padded("CHAN STEP"), padded("IF"),
    padded("LOCAL OFFSET"), padded("REF OSC"),   padded(""),          padded("DEFAULT SPLIT"),
};

const std::array<const char*, row_count> hw_opts = {
    hw_text[0].data(), hw_text[1].data(), hw_text[2].data(), hw_text[3].data(),
    hw_text[4].data(), hw_text[5].data(), hw_text[6].data(), hw_text[7].data(),
};

constexpr std::array<const char*, row_count> hw_cmts = {
    " Change operating frequency band                                  <SPACE>",
    " Prescalar                                                        <SPACE>",
    " Channel Spacing                                                  <SPACE>",
    " Intermediate Frequency Offset                                 0..99.9MHz",
    " High Side/Low Side Injection                                     <SPACE>",
    " Reference Oscillator                                             <SPACE>",
    "",
    " Automatic offset above RX applied to TX frequency      -99.9 .. +99.9MHz",
};

// The letter in the low byte, its position in the row text in the high byte.
constexpr int hot_key(char letter, int position) {
    return position << 8 | letter;
}
constexpr std::array<int, row_count> hw_hot = {
    hot_key('F', 0),
    hot_key('P', 0),
    hot_key('C', 0),
    hot_key('I', 0),
    hot_key('S', 9),
    hot_key('O', 4),
    0,
    hot_key('D', 0),
};

const zMenuData hw_menu = {row_count, hw_opts.data(), hw_cmts.data(), hw_hot.data()};

// Bit k for row k + 1: a manufacturer reaches every row, a dealer the band
// and the default split only.
constinit zBitVec16 hw_rows_all{0xBF};
constinit zBitVec16 hw_rows_dealer{0x81};

void gen_opt(const Hardware& hw, int row) {
    if (row < 1 || row > row_count || row == blank_row) return;
    char* value = hw_text[row - 1].data() + value_at;
    const size_t room = text_size + 1 - value_at;
    switch (row) {
    case band_row:
        std::snprintf(value, room, "%s", freq_opt[hw.band & 1]);
        break;
    case prescaler_row:
        std::snprintf(value, room, "%s", pre_str[hw.prescaler & 1]);
        break;
    case step_row:
        std::snprintf(value, room, "%s", spc_str[hw.spacing & 1]);
        break;
    case if_row:
        std::snprintf(value, room, "%4.1fMHz", hw.if_freq);
        break;
    case offset_row:
        std::snprintf(value, room, "%s", inj_side[hw.injection & 1]);
        break;
    case osc_row:
        std::snprintf(value, room, "%s", xtal_str[hw.ref_osc & 1]);
        break;
    case split_row:
        std::snprintf(value, room, "%5.1fMHZ", hw.split);
        break;
    }
}

void change_band(Document& doc, const Settings& settings) {
    zDecision ask(6, 30, " CHANGE FREQUENCY BAND? \n FREQUENCIES WILL BE INVALID ",
                  settings.warning_atr);
    if (ask.choice() != 1) return;
    doc.hardware.band = int16_t(1 - doc.hardware.band);
    doc.globals.init(doc.hardware.band);
    doc.data_edited = 1;
    doc.hardware.set_defaults(doc.hardware.band);
    for (int r = 1; r <= row_count; ++r)
        gen_opt(doc.hardware, r);
}

void edit_if(Document& doc, const Settings& settings) {
    platform::console().set_attr(uint8_t(settings.menu1_atr[4]));
    Pos_Double_editor editor(4, 0);
    editor.edit(if_row + form_row, value_col, &doc.hardware.if_freq, 1);
    // Four characters admit 9999 and a second decimal, but the image holds
    // whole tenths from 0.0 to 99.9: keep the tenth the field shows, so the
    // radio gets the value on the screen.
    doc.hardware.if_freq = std::clamp(std::round(doc.hardware.if_freq * 10.0) / 10.0, 0.0, if_max);
    doc.data_edited = 1;
}

void edit_split(Document& doc, const Settings& settings) {
    platform::console().set_attr(uint8_t(settings.menu1_atr[4]));
    Double_editor editor(5, 0);
    editor.edit(split_row + form_row, value_col, &doc.hardware.split, 1);
    doc.hardware.split = clamp_split(doc.hardware.split);
    doc.data_edited = 1;
}

void toggle(Document& doc, int16_t& field) {
    field = int16_t(1 - field);
    doc.data_edited = 1;
}

} // namespace

void edit_hardware(Document& doc, const Settings& settings) {
    // The comments go on the message line, row 24.
    zScreenArea msg(24, 0, 1, 80, settings.msg_atr);
    for (int r = 1; r <= row_count; ++r)
        gen_opt(doc.hardware, r);
    {
        zBitVec16& rows = settings.privilege == 3 ? hw_rows_all : hw_rows_dealer;
        zMenu menu(form_row, form_col, settings.menu1_atr, &rows, &hw_menu, &msg, nullptr, 1);
        menu.title("HARDWARE PARAMETERS");
        for (;;) {
            const int answer = run_modal(menu, ends_choice);
            if (answer == ev_cancelled || answer == ev_interrupted) break;
            if (answer & 0x80) {
                help.display((answer & 0x7F) + 69);
                continue;
            }
            switch (answer) {
            case band_row + space_answer:
                change_band(doc, settings);
                break;
            case prescaler_row + space_answer:
                toggle(doc, doc.hardware.prescaler);
                break;
            case step_row + space_answer:
                toggle(doc, doc.hardware.spacing);
                break;
            case if_row:
                edit_if(doc, settings);
                break;
            case offset_row + space_answer:
                toggle(doc, doc.hardware.injection);
                break;
            case osc_row + space_answer:
                toggle(doc, doc.hardware.ref_osc);
                break;
            case split_row:
                edit_split(doc, settings);
                break;
            default:
                break;
            }
            const int row = answer > space_answer ? answer - space_answer : answer;
            if (row >= 1 && row <= row_count) gen_opt(doc.hardware, row);
            menu.refresh();
        }
    }
    channel_list::draw_page(doc.globals, settings);
}
