// The parameter report's text, for the printer or any other output.
#pragma once

#include <functional>
#include <string>
#include <string_view>

class Hardware;
class RadioSys;

// Where the report goes. A printer gets code page 437, its rule in the
// page's line characters and a form feed that ends the page; a terminal
// gets UTF-8, the rule in Unicode line characters and no page eject.
enum class ReportForm { printer, terminal };

// How a channel whose transmitter is inhibited shows: the printed report
// keeps its transmit frequency; a screen marks it as the channel list does.
enum class Inhibited { as_stored, marked };

// Hands the report to `put` piece by piece, in order, with plain newlines
// (a printer's text stream makes them CR LF). `file_name` is in the form's
// own encoding, code page 437 or UTF-8, and is padded to 12 characters.
// Marked, an inhibited transmit frequency is dashes and its line ends
// "(transmit inhibited)".
void write_report(const std::function<void(const std::string&)>& put, std::string_view file_name,
                  const Hardware& hw, const RadioSys& radio, ReportForm form,
                  Inhibited inhibited = Inhibited::as_stored);
