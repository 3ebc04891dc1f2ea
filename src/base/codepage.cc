/*
 * Converts text between Windows-1252 and UTF-8 and checks whether bytes are valid in either. Both
 * directions share one table for 0x80-0x9F, the only range where a byte and its code point differ.
 * UTF-8 is read in two ways: decode replaces what is malformed and goes on, for conversion to the
 * code page, while utf8_sequence only measures well-formed sequences, for validation and for
 * lenient_utf8, which falls back to Windows-1252 byte by byte.
 */
#include "base/codepage.h"

#include <cstdint>
#include <cstdio>

namespace tessela {

namespace {

// The characters of bytes 0x80-0x9F, in byte order; 0 where the byte is unused.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

// U+20AC is entry 0 of the table and becomes 0x80. The unused bytes do not survive a round trip:
// 0x81 reads as U+0081, which comes back as '?'.
char to_cp1252(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] != 0 && kHighControls[i] == c) {
      return static_cast<char>(0x80 + i);
    }
  }
  return '?';
}

namespace {

// Decodes one character at s[i]; advances i. Returns a value the code page
// cannot hold for a malformed sequence.
char32_t decode(std::string_view s, size_t& i) {
  // At least one byte is consumed whatever it holds, which is what makes the caller's loop end.
  unsigned char lead = static_cast<unsigned char>(s[i++]);
  if (lead < 0x80) return lead;
  int extra = lead >= 0xF8 ? -1 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  // Keeps the payload bits of the lead byte: five, four or three for one, two or three further
  // bytes. E2 82 AC starts as 2, then becomes 0x82 and 0x20AC.
  char32_t c = lead & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // The byte that breaks the sequence is not consumed and is read as the next character: C3 41
    // gives '?' and then 'A'.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      return 0xFFFD;
    }
    c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  // An overlong form would smuggle in a byte such as NUL or '/'.
  constexpr char32_t kShortest[4] = {0, 0x80, 0x800, 0x10000};
  // C0 AF would decode to 0x2F, below the 0x80 that a two-byte form must reach, and so ends up as
  // '?'.
  if (c < kShortest[extra]) return 0xFFFD;
  return c;
}

}  // namespace

std::string utf8_to_cp1252(std::string_view utf8) {
  std::string out;
  utf8_to_cp1252(utf8, out);
  return out;
}

void utf8_to_cp1252(std::string_view utf8, std::string& out) {
  // Nearly every value of an annotation file is ASCII, which is the same in
  // both: it is copied as it is.
  size_t ascii = 0;
  while (ascii < utf8.size() && static_cast<unsigned char>(utf8[ascii]) < 0x80) ++ascii;
  // utf8 must not point into out, which is overwritten from here on while the rest of utf8 is
  // still being read.
  out.assign(utf8.substr(0, ascii));
  size_t i = ascii;
  while (i < utf8.size()) out += to_cp1252(decode(utf8, i));
}

char32_t cp1252_to_unicode(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0 && kHighControls[byte - 0x80] != 0) {
    return kHighControls[byte - 0x80];
  }
  return byte;
}

// c is not checked, so the caller must pass a valid code point. U+00E9 takes the second branch and
// becomes C3 A9.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string cp1252_to_utf8(std::string_view text) {
  std::string out;
  // Room for a few longer characters; a byte can take up to three (0x80 becomes E2 82 AC), and the
  // string grows if needed.
  out.reserve(text.size() + text.size() / 8);
  for (char c : text) append_utf8(out, cp1252_to_unicode(static_cast<unsigned char>(c)));
  return out;
}

// Leads 0x80 to 0xC1 and 0xF5 upwards match no range and give 0: they are continuation bytes,
// could only begin an overlong form, or lie beyond U+10FFFF.
size_t utf8_sequence(std::string_view s, size_t i) {
  const auto byte = [&s](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  size_t length = 0;
  if (lead >= 0xC2 && lead < 0xE0) {
    length = 2;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    length = 3;
  } else if (lead >= 0xF0 && lead < 0xF5) {
    length = 4;
  }
  if (length == 0 || i + length > s.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  }
  // Overlong forms, UTF-16 surrogates and code points above U+10FFFF.
  const unsigned char second = byte(i + 1);
  // Looking at the second byte is enough: ED A0 80 would be the surrogate U+D800, and F4 90 80 80
  // would be U+110000.
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
      (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90)) {
    return 0;
  }
  return length;
}

bool is_valid_utf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    size_t n = utf8_sequence(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string lenient_utf8(std::string_view text) {
  std::string utf8;
  utf8.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    // A lone E9 at the end of a text opens a three-byte sequence that is cut short, so it is read
    // as U+00E9 and written as C3 A9.
    if (size_t n = utf8_sequence(text, i)) {
      utf8.append(text, i, n);
      i += n;
    } else {
      append_utf8(utf8, cp1252_to_unicode(static_cast<unsigned char>(text[i++])));
    }
  }
  return utf8;
}

// Reports the first offending byte only, with its offset counted from 0.
std::string not_cp1252_text(std::string_view bytes) {
  auto at = [](const char* what, unsigned char c, size_t offset) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", c);
    return std::string(what) + hex + ", at offset " + std::to_string(offset);
  };
  for (size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == 0) return "it holds a NUL byte, at offset " + std::to_string(i);
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') || c == 0x7F) {
      return at("it holds the control character ", c, i);
    }
    if (c >= 0x80 && c < 0xA0 && kHighControls[c - 0x80] == 0) {
      std::string message = at("it holds the byte ", c, i);
      // Puts the reason before the offset: "it holds the byte 0x81, which Windows-1252 leaves
      // unused, at offset 5".
      return message.insert(message.find(", at"), ", which Windows-1252 leaves unused");
    }
  }
  return "";
}

}  // namespace tessela
