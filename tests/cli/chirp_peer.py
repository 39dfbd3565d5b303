"""CHIRP's own CSV driver, for the rq540 tests: the release Debian packages
(chirp.drivers.generic_csv, importable by the system interpreter only).

  chirp_peer.py read older|current FILE.csv
      Loads FILE.csv as the driver's load() does and prints each memory as
      "channel LOCATION RX_HZ TX_HZ|off TX_TONE RX_TONE", each refused row
      as "refused WHY". A tone is none, Tone:HZ or DTCS:CODE:POLARITY, the
      way CHIRP's split_tone_encode() reads the memory. "current" adds the
      columns current CHIRP reads and demands (RxDtcsCode, CrossMode, Power)
      to the driver of the packaged release, which has none of them.

  chirp_peer.py write SPEC FILE.csv [new]
      Saves FILE.csv with the driver's save() from a fresh memory list,
      its default memory at Location 0 cleared, or kept with "new" as CHIRP
      keeps it in a new file. Each SPEC line is "LOCATION MHZ DUPLEX OFFSET
      TX_TONE RX_TONE": DUPLEX "none" for simplex, OFFSET "default" for
      CHIRP's own, the tones as above, set by split_tone_decode().

  chirp_peer.py check
      Exits 0: CHIRP can be imported.

Exits 77 with one line when CHIRP cannot be imported.
"""

import re
import sys

try:
    from chirp import chirp_common
    from chirp.drivers import generic_csv
except ImportError as e:
    print("CHIRP's CSV driver cannot be imported by %s (%s): install Debian's chirp package"
          % (sys.executable, e))
    sys.exit(77)


def parse_cross_mode(value):
    if value not in chirp_common.CROSS_MODES:
        raise ValueError("Invalid cross mode %r" % value)
    return value


def parse_power(text):
    if text.isdigit():
        watts = int(text)
    else:
        match = re.match(r"^\s*([0-9.]+)\s*([Ww]?)\s*$", text)
        if not match:
            raise ValueError("Invalid power specification: %r" % text)
        watts = float(match.group(1))
    return chirp_common.PowerLevel("%gW" % watts, watts=watts)


class CurrentColumns(generic_csv.CSVRadio):
    """The packaged driver with the columns of current CHIRP's driver."""
    ATTR_MAP = dict(generic_csv.CSVRadio.ATTR_MAP,
                    RxDtcsCode=(int, "rx_dtcs"),
                    CrossMode=(parse_cross_mode, "cross_mode"),
                    Power=(parse_power, "power"))


def tone_text(spec):
    mode, value, polarity = spec
    if mode == "Tone":
        return "Tone:%.1f" % value
    if mode == "DTCS":
        return "DTCS:%03d:%s" % (value, polarity)
    return "none"


def tone_spec(text):
    if text == "none":
        return ("", None, None)
    parts = text.split(":")
    if parts[0] == "Tone":
        return ("Tone", float(parts[1]), None)
    return ("DTCS", int(parts[1]), parts[2])


def transmit(mem):
    if mem.duplex == "off":
        return "off"
    if mem.duplex == "split":
        return str(mem.offset)
    if mem.duplex == "+":
        return str(mem.freq + mem.offset)
    if mem.duplex == "-":
        return str(mem.freq - mem.offset)
    return str(mem.freq)


def read(kind, path):
    driver = CurrentColumns if kind == "current" else generic_csv.CSVRadio
    radio = driver(None)
    radio._blank()
    # load() opens with mode "rU", which Python 3.11 refuses; the rows go to
    # the same parsing from a file opened the way the csv module asks.
    with open(path, newline="") as f:
        try:
            radio._load(f)
        except Exception as e:
            radio.errors.append(str(e))
    for mem in radio.get_memories():
        if mem.empty:
            continue
        tx, rx = chirp_common.split_tone_encode(mem)
        print("channel %d %d %s %s %s" % (mem.number, mem.freq, transmit(mem), tone_text(tx),
                                          tone_text(rx)))
    for why in radio.errors:
        print("refused %s" % why)


def write(spec_path, path, new=False):
    radio = generic_csv.CSVRadio(None)
    # A fresh list holds a channel at Location 0 of its own.
    if not new:
        radio.erase_memory(0)
    with open(spec_path) as spec:
        for line in spec:
            location, mhz, duplex, offset, tx, rx = line.split()
            mem = chirp_common.Memory()
            mem.number = int(location)
            mem.freq = chirp_common.parse_freq(mhz)
            mem.duplex = "" if duplex == "none" else duplex
            if offset != "default":
                mem.offset = chirp_common.parse_freq(offset)
            chirp_common.split_tone_decode(mem, tone_spec(tx), tone_spec(rx))
            radio.set_memory(mem)
    radio.save(path)


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "read" and sys.argv[2] in ("older", "current"):
        read(sys.argv[2], sys.argv[3])
    elif sys.argv[1:] == ["check"]:
        pass
    elif len(sys.argv) == 4 and sys.argv[1] == "write":
        write(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 5 and sys.argv[1] == "write" and sys.argv[4] == "new":
        write(sys.argv[2], sys.argv[3], new=True)
    else:
        sys.exit(__doc__)
