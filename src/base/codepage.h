// The corpus's 8-bit code page: Windows-1252 (Latin-1 with curly quotes,
// dashes and a few letters in 0x80-0x9F). Every text the system stores and
// writes is in it; what an XML parser hands over is UTF-8.
//
// Threads: functions of their arguments only; safe from any thread.
#ifndef TESSELA_BASE_CODEPAGE_H_
#define TESSELA_BASE_CODEPAGE_H_

#include <string>
#include <string_view>

namespace tessela {

// Converts UTF-8 text to Windows-1252. A character the code page lacks, or
// a malformed sequence, becomes '?'.
std::string utf8_to_cp1252(std::string_view utf8);
// The same into out, which it replaces, in the room out already has: what
// a reader that converts value after value uses, so as not to allocate for
// each.
void utf8_to_cp1252(std::string_view utf8, std::string& out);

// The Windows-1252 byte of the character c, or '?' when the code page
// lacks it.
char to_cp1252(char32_t c);

// The Unicode character of a Windows-1252 byte; the five bytes the code
// page leaves unused stand for themselves (U+0081 and so on), as browsers
// read them.
char32_t cp1252_to_unicode(unsigned char byte);

// Converts Windows-1252 text to UTF-8, for files meant for other tools (a
// graph for Graphviz, a web page).
std::string cp1252_to_utf8(std::string_view text);

// Appends the UTF-8 form of c.
void append_utf8(std::string& out, char32_t c);

// The length of the well-formed UTF-8 sequence at s[i] (i < s.size()), or
// 0: overlong forms, surrogates and code points above U+10FFFF are not.
size_t utf8_sequence(std::string_view s, size_t i);
bool is_valid_utf8(std::string_view s);

// Valid UTF-8 sequences as they are, every other byte read as
// Windows-1252: names given on the command line, paths and the messages
// that quote them, made fit for a file that must be UTF-8.
std::string lenient_utf8(std::string_view bytes);

// Why bytes are not text in the code page, or "" when they are: a NUL or
// another control character than tab, LF, CR and form feed, or a byte
// Windows-1252 leaves unused. (Text saved as UTF-8 is text; decode_text
// tells of it.)
std::string not_cp1252_text(std::string_view bytes);

}  // namespace tessela

#endif  // TESSELA_BASE_CODEPAGE_H_
