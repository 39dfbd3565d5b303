#include "model/channel.h"

#include "model/hardware.h"

namespace {

// The inverted-code pairs of the DCS standard, as octal codes.
constexpr std::array<std::array<int, 2>, 52> dcs_pairs = {{
    {023, 047},   {025, 0244},  {026, 0464},  {031, 0627},  {032, 051},   {036, 0172},
    {043, 0445},  {053, 0452},  {054, 0413},  {065, 0271},  {071, 0306},  {072, 0245},
    {073, 0506},  {074, 0174},  {0114, 0712}, {0115, 0152}, {0116, 0754}, {0122, 0225},
    {0125, 0365}, {0131, 0364}, {0132, 0546}, {0134, 0223}, {0143, 0412}, {0145, 0274},
    {0155, 0731}, {0156, 0265}, {0162, 0503}, {0165, 0251}, {0205, 0263}, {0212, 0356},
    {0226, 0411}, {0243, 0351}, {0246, 0523}, {0252, 0462}, {0255, 0446}, {0261, 0732},
    {0266, 0454}, {0311, 0664}, {0315, 0423}, {0325, 0526}, {0331, 0465}, {0332, 0455},
    {0343, 0532}, {0346, 0612}, {0371, 0734}, {0431, 0723}, {0432, 0516}, {0466, 0662},
    {0565, 0703}, {0606, 0631}, {0624, 0632}, {0654, 0743},
}};

// A code missing from dcs_tab gives -1, which stops the table's constant
// initialisation at compile time.
consteval int16_t dcs_index(int code) {
    for (std::size_t i = 1; i < dcs_tab.size(); ++i) {
        const char* t = dcs_tab[i];
        if ((t[0] - '0') * 64 + (t[1] - '0') * 8 + (t[2] - '0') == code)
            return static_cast<int16_t>(i);
    }
    return -1;
}

consteval std::array<int16_t, dcs_tab.size()> make_complement() {
    std::array<int16_t, dcs_tab.size()> table{};
    for (const auto& [a, b] : dcs_pairs) {
        table[dcs_index(a)] = dcs_index(b);
        table[dcs_index(b)] = dcs_index(a);
    }
    return table;
}

// A table index from a stored tone number: the stored number is the index
// minus 1 in eight bits, so 0xFF is off. Numbers beyond the table (from a
// radio or a file not written here) are off too.
int16_t tone_index(uint8_t stored, std::size_t table_size) {
    const auto index = static_cast<uint8_t>(stored + 1);
    return index < table_size ? index : 0;
}

// Six BCD digits of the frequency in whole kHz.
void put_freq(uint8_t* p, double mhz) {
    auto l = static_cast<int32_t>(mhz * 10000.0); // units of 100 Hz
    // 134.14 * 10000.0 is 1341399.99..., which must not be stored as 134.139.
    if (l % 100 == 99) ++l;
    const int32_t m = l / 10000;
    const int32_t k = l % 10000 / 10;
    p[0] = static_cast<uint8_t>((m / 100) << 4 | (m / 10) % 10);
    p[1] = static_cast<uint8_t>((m % 10) << 4 | k / 100);
    p[2] = static_cast<uint8_t>((k / 10) % 10 << 4 | k % 10);
}

double get_freq(const uint8_t* p) {
    int32_t r = 0;
    for (int i = 0; i < 3; ++i)
        r = r * 100 + 10 * (p[i] >> 4) + (p[i] & 0x0F);
    return r / 1000.0;
}

} // namespace

constinit const std::array<int16_t, dcs_tab.size()> dcs_complement = make_complement();

void Channel::chk_sub_audio() {
    if (rx_ctcss != 0 || tx_ctcss != 0)
        tone_type = tone_ctcss;
    else if (rx_dcs != 0 || tx_dcs != 0)
        tone_type = tone_dcs;
    else
        tone_type = tone_none;
    if (tone_type != tone_none) in_use = 1;
}

void Channel::initFreq(int band) {
    rx_freq = tx_freq = default_freq[band == 0 ? 0 : 1];
}

void Channel::format(std::span<uint8_t, channel_bytes> rec) const {
    uint8_t flags = in_use ? 0x00 : 0x80;
    flags |= (tx_inhibit & 1) << 6;
    // Both presence bits go with the channel's tone type, even when one
    // direction is off: that direction is then stored as 0xFF.
    if (tone_type == tone_dcs) {
        flags |= 0x3C;
        rec[1] = static_cast<uint8_t>(rx_dcs - 1);
        rec[2] = static_cast<uint8_t>(tx_dcs - 1);
    } else if (tone_type == tone_ctcss) {
        flags |= 0x14;
        rec[1] = static_cast<uint8_t>(rx_ctcss - 1);
        rec[2] = static_cast<uint8_t>(tx_ctcss - 1);
    }
    rec[0] = flags;
    if (in_use) {
        put_freq(&rec[3], rx_freq);
        put_freq(&rec[6], tx_freq);
    }
}

void Channel::extract(std::span<const uint8_t, channel_bytes> rec, Hardware& hw) {
    const uint8_t flags = rec[0];
    in_use = (flags & 0x80) == 0;
    tx_inhibit = flags >> 6 & 1;

    tone_type = tone_none;
    rx_ctcss = rx_dcs = 0;
    if (flags & 0x10) {
        if (flags & 0x20) {
            tone_type = tone_dcs;
            rx_dcs = tone_index(rec[1], dcs_tab.size());
        } else {
            tone_type = tone_ctcss;
            rx_ctcss = tone_index(rec[1], ctcss_tab.size());
        }
    }
    // The encoder's kind, when present, wins over the decoder's.
    tx_ctcss = tx_dcs = 0;
    if (flags & 0x04) {
        if (flags & 0x08) {
            tone_type = tone_dcs;
            tx_dcs = tone_index(rec[2], dcs_tab.size());
        } else {
            tone_type = tone_ctcss;
            tx_ctcss = tone_index(rec[2], ctcss_tab.size());
        }
    }

    // Decoded and checked even for an empty channel; the upward snap restores
    // the raster digits below 1 kHz that the record does not hold.
    rx_freq = get_freq(&rec[3]);
    hw.check_freq(&rx_freq);
    tx_freq = get_freq(&rec[6]);
    hw.check_freq(&tx_freq);
}
