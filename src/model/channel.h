// One of the radio's six channels and the CTCSS and DCS tables its tone
// settings index.
#pragma once

#include <array>
#include <cstdint>
#include <span>

class Hardware;

// Index 0 is "off" in every table.
inline constexpr std::array<const char*, 39> ctcss_tab = {
    " off ", " 67.0", " 71.9", " 74.4", " 77.0", " 79.7", " 82.5", " 85.4", " 88.5", " 91.5",
    " 94.8", " 97.4", "100.0", "103.5", "107.2", "110.9", "114.8", "118.8", "123.0", "127.3",
    "131.8", "136.5", "141.3", "146.2", "151.4", "156.7", "162.2", "167.9", "173.8", "179.9",
    "186.2", "192.8", "203.5", "210.7", "218.1", "225.7", "233.6", "241.8", "250.3"};

inline constexpr std::array<const char*, 105> dcs_tab = {
    "off", "023", "025", "026", "031", "032", "036", "043", "047", "051", "053", "054",
    "065", "071", "072", "073", "074", "114", "115", "116", "122", "125", "131", "132",
    "134", "143", "145", "152", "155", "156", "162", "165", "172", "174", "205", "212",
    "223", "225", "226", "243", "244", "245", "246", "251", "252", "255", "261", "263",
    "265", "266", "271", "274", "306", "311", "315", "325", "331", "332", "343", "346",
    "351", "356", "364", "365", "371", "411", "412", "413", "423", "431", "432", "445",
    "446", "452", "454", "455", "462", "464", "465", "466", "503", "506", "516", "523",
    "526", "532", "546", "565", "606", "612", "624", "627", "631", "632", "654", "662",
    "664", "703", "712", "723", "731", "732", "734", "743", "754"};

// Entry i is the dcs_tab index of the inverted code of dcs_tab[i]; 0 stays 0.
extern const std::array<int16_t, dcs_tab.size()> dcs_complement;

// tone_type values.
enum : int16_t { tone_none = 0, tone_ctcss = 1, tone_dcs = 2 };

// One 9-byte channel record of the memory image.
inline constexpr std::size_t channel_bytes = 9;

class Channel {
  public:
    int16_t in_use = 0;
    double rx_freq = 0.0; // MHz
    double tx_freq = 0.0; // MHz
    int16_t tone_type = tone_none;
    int16_t rx_ctcss = 0; // decoder, index into ctcss_tab
    int16_t rx_dcs = 0;   // decoder, index into dcs_tab
    int16_t tx_ctcss = 0; // encoder, index into ctcss_tab
    int16_t tx_dcs = 0;   // encoder, index into dcs_tab
    int16_t tx_inhibit = 0;

    // Recomputes tone_type from the four indexes; a tone puts the channel in use.
    void chk_sub_audio();
    // Both frequencies to the band's default, unchecked.
    void initFreq(int band);

    void format(std::span<uint8_t, channel_bytes> rec) const;
    // Frequencies pass through hw.check_freq, which may decide the band of
    // hw; a tone number beyond its table decodes as off.
    void extract(std::span<const uint8_t, channel_bytes> rec, Hardware& hw);
};
