// Text made safe for an HTML page or an SVG picture inside it: UTF-8, with
// the characters that markup gives a meaning to written as entities.
//
// Text of the corpus and of the files the programs write is Windows-1252;
// names given on the command line, paths and the messages that quote them
// are taken as UTF-8 where they are valid UTF-8.
//
// Threads: functions of their arguments only; safe from any thread.
#ifndef TESSELA_REPORT_MARKUP_H_
#define TESSELA_REPORT_MARKUP_H_

#include <string>
#include <string_view>

namespace tessela {

// & < > " ' as entities; fit for text and for a quoted attribute value.
std::string escaped(std::string_view utf8);

// Windows-1252 text as escaped UTF-8, control characters as '?'.
std::string corpus_text(std::string_view cp1252);

// lenient_utf8, escaped, control characters as '?'.
std::string name_text(std::string_view bytes);

// The value with the given number of decimals ("%.*f").
std::string fixed(double value, int decimals);

}  // namespace tessela

#endif  // TESSELA_REPORT_MARKUP_H_
