// The corpus's 8-bit code page: Windows-1252 (Latin-1 with curly quotes,
// dashes and a few letters in 0x80-0x9F).
#ifndef TESSELA_CORPUS_CODEPAGE_H_
#define TESSELA_CORPUS_CODEPAGE_H_

#include <string>
#include <string_view>

// Converts UTF-8 text (as the XML reader delivers it) to Windows-1252. A
// character the code page lacks, or a malformed sequence, becomes '?'.
std::string utf8_to_cp1252(std::string_view utf8);

#endif  // TESSELA_CORPUS_CODEPAGE_H_
