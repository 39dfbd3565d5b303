// The parameter report's text, for the printer or any other output.
#pragma once

#include <functional>
#include <string>

class Hardware;
class RadioSys;

// How a channel whose transmitter is inhibited shows: the printed report
// keeps its transmit frequency; a screen marks it as the channel list does.
enum class Inhibited { as_stored, marked };

// Hands the report to `put` piece by piece, in order: plain newlines (a
// printer's text stream makes them CR LF), the rule in code page 437 line
// characters, and a form feed that ends the page. Marked, an inhibited
// transmit frequency is dashes and its line ends "(transmit inhibited)".
void write_report(const std::function<void(const std::string&)>& put, const char* file_name,
                  const Hardware& hw, const RadioSys& radio,
                  Inhibited inhibited = Inhibited::as_stored);
