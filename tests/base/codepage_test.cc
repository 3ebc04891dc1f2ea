/*
 * Checks the conversions between UTF-8 and Windows-1252, the lenient reading of bytes whose
 * encoding is not known, and the function that tells text from other bytes. Both encodings are
 * spelled as escaped bytes, so the encoding of the source itself plays no part. In the first test
 * utf8 is the input and cp1252 the expected output; the lenient test feeds cp1252 in instead.
 */
#include "base/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace tessela;

struct CodePageCase {
  const char* name;
  std::string utf8;
  std::string cp1252;
};

TEST(CodePage, ConvertsUtf8ToWindows1252) {
  const CodePageCase cases[] = {
      {"ASCII", "Overlap <R> 05", "Overlap <R> 05"},
      {"Latin-1 letters", "Elabora\xc3\xa7\xc3\xa3o S\xc3\xa3o Jo\xc3\xa3o \xc3\x89",
       "Elabora\xe7\xe3o S\xe3o Jo\xe3o \xc9"},
      {"Latin-1 edges", "\xc2\xa0\xc3\xbf", "\xa0\xff"},
      {"curly quotes",
       "\xe2\x80\x9c"
       "a"
       "\xe2\x80\x9d \xe2\x80\x98"
       "b"
       "\xe2\x80\x99",
       "\x93"
       "a"
       "\x94 \x91"
       "b"
       "\x92"},
      {"dashes, euro, ellipsis", "\xe2\x80\x93\xe2\x80\x94\xe2\x82\xac\xe2\x80\xa6",
       "\x96\x97\x80\x85"},
      {"letters in 0x80-0x9F", "\xc5\xa0\xc5\x93\xc5\xb8", "\x8a\x9c\x9f"},
      {"outside the code page", "\xc4\x80|\xe4\xb8\xad|\xf0\x9f\x98\x80", "?|?|?"},
      {"C1 control characters are not Windows-1252", "\xc2\x81\xc2\x9d", "??"},
      {"malformed",
       "a\xff"
       "b\xc3",
       "a?b?"},
      {"overlong forms", "\xc0\xaf\xe0\x80\xae\xc0\x80", "???"},
      {"empty", "", ""},
  };
  for (const CodePageCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(utf8_to_cp1252(c.utf8), c.cp1252);
  }
}

TEST(CodePage, Windows1252ToUtf8RoundTripsEveryByteTheCodePageUses) {
  for (int b = 1; b < 256; ++b) {
    const char32_t c = cp1252_to_unicode(static_cast<unsigned char>(b));
    // A used byte in this range maps elsewhere, as 0x80 does to U+20AC, so getting its own value
    // back marks an unused one. It must be skipped, because utf8_to_cp1252 turns such a C1
    // character into '?'.
    if (b >= 0x80 && b < 0xA0 && c == static_cast<char32_t>(b)) continue;  // unused byte
    SCOPED_TRACE(b);
    const std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(utf8_to_cp1252(cp1252_to_utf8(byte)), byte);
  }
  // The round trip would also pass if both directions erred alike, so fixed bytes pin this one
  // down.
  EXPECT_EQ(cp1252_to_utf8("S\xe3o \x80 \x93x\x94"),
            "S\xc3\xa3o \xe2\x82\xac \xe2\x80\x9cx\xe2\x80\x9d");
}

}  // namespace

namespace {

TEST(CodePage, LenientUtf8KeepsUtf8AndReadsOtherBytesAsWindows1252) {
  const CodePageCase cases[] = {
      {"valid UTF-8 stays", "S\xc3\xa3o \xe2\x82\xac", "S\xc3\xa3o \xe2\x82\xac"},
      {"a lone Latin-1 byte", "S\xc3\xa3o \xe2\x82\xac", "S\xe3o \x80"},
      {"a cut sequence", "a\xc3", "a\xc3"},
      {"a surrogate in UTF-8 is no character", "\xed\xa0\x80", "\xed\xa0\x80"},
  };
  EXPECT_EQ(lenient_utf8(cases[0].cp1252), cases[0].utf8);
  EXPECT_EQ(lenient_utf8(cases[1].cp1252), cases[1].utf8);
  EXPECT_EQ(lenient_utf8(cases[2].cp1252), "a\xc3\x83");
  // No byte pairs up here, so each is read alone: 0xED becomes C3 AD, 0xA0 becomes C2 A0, and
  // 0x80, the euro sign, becomes E2 82 AC.
  EXPECT_EQ(lenient_utf8(cases[3].cp1252), "\xc3\xad\xc2\xa0\xe2\x82\xac");
  for (const CodePageCase& c : cases) EXPECT_TRUE(is_valid_utf8(lenient_utf8(c.cp1252)));
  EXPECT_FALSE(is_valid_utf8("\xed\xa0\x80"));
  EXPECT_FALSE(is_valid_utf8("\xc0\xaf"));
  EXPECT_TRUE(is_valid_utf8(""));
}

TEST(CodePage, TellsTextOfTheCodePageFromOtherBytes) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;  // "" for text
  };
  // The NUL row gives its length, since a string built from the bare literal would stop at "ab".
  const Case cases[] = {
      {"plain text with CR LF and tabs", "Chuva\tforte\r\nem S\xe3o Paulo\f\r\n", ""},
      {"empty", "", ""},
      {"a NUL", std::string("ab\0c", 4), "a NUL byte, at offset 2"},
      {"a control character", "ab\x1b[0m", "control character 0x1B, at offset 2"},
      {"DEL", "a\x7f", "control character 0x7F"},
      {"a byte the code page leaves unused", "a\x81", "the byte 0x81, which Windows-1252"},
      {"UTF-8 is text, which decode_text tells of", "S\xc3\xa3o Paulo", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string reason = not_cp1252_text(c.bytes);
    if (*c.reason == '\0') {
      EXPECT_EQ(reason, "");
    } else {
      // A row may hold just part of the reason, so it is searched for, not compared whole.
      EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
  }
}

}  // namespace
