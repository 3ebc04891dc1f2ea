/*
 * Text passes through printable, then conversion to UTF-8, and is escaped last, so the entities
 * are made from the final characters.
 */
#include "report/markup.h"

#include <cstdio>

#include "base/codepage.h"
#include "base/strings.h"

namespace tessela {

std::string escaped(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      // Bytes of multi-byte UTF-8 characters are all above 0x7F, so they match no case and stay
      // whole.
      default: out += c;
    }
  }
  return out;
}

std::string corpus_text(std::string_view cp1252) {
  return escaped(cp1252_to_utf8(printable(cp1252)));
}

std::string name_text(std::string_view bytes) { return escaped(lenient_utf8(printable(bytes))); }

std::string fixed(double value, int decimals) {
  char text[64];
  // Rounds rather than cuts: 0.126 with 2 decimals gives 0.13.
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

}  // namespace tessela
