// The corpus's 8-bit code page: Windows-1252 (Latin-1 with curly quotes,
// dashes and a few letters in 0x80-0x9F). Every text the system stores and
// writes is in it; what an XML parser hands over is UTF-8.
#ifndef TESSELA_BASE_CODEPAGE_H_
#define TESSELA_BASE_CODEPAGE_H_

#include <string>
#include <string_view>

namespace tessela {

// Converts UTF-8 text to Windows-1252. A character the code page lacks, or
// a malformed sequence, becomes '?'.
std::string utf8_to_cp1252(std::string_view utf8);

// The Unicode character of a Windows-1252 byte; the five bytes the code
// page leaves unused stand for themselves (U+0081 and so on), as browsers
// read them.
char32_t cp1252_to_unicode(unsigned char byte);

// Converts Windows-1252 text to UTF-8, for files meant for other tools (a
// graph for Graphviz, a web page).
std::string cp1252_to_utf8(std::string_view text);

// Appends the UTF-8 form of c.
void append_utf8(std::string& out, char32_t c);

}  // namespace tessela

#endif  // TESSELA_BASE_CODEPAGE_H_
