/*
 * Checks decoding by a table of byte strings, and the encoding names, the output conversion and
 * the suggested shell command by single calls. Each case is decoded in place, and both the text
 * and all the messages gathered are compared. The text expected is in Windows-1252 whichever
 * encoding is asked for, since that is the form decode_text leaves.
 */
#include "text/encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "base/diagnostics.h"

namespace {

using namespace tessela;

TEST(DecodeText, KeepsTheCodePageAndConvertsUtf8) {
  struct Case {
    const char* what;
    std::string bytes;
    TextEncoding encoding;
    std::string text;      // what the run reads
    std::string messages;  // what it is told, "" for nothing
  };
  const std::string w = "t.txt:";
  // A valid character the code page lacks costs one '?' whatever its length (\xF0\x9F\x98\x80
  // gives one), while bytes outside any sequence cost one each (\xC0\xAF gives two). Some literals
  // are split before an "a" because a hex escape takes in every hex digit that follows: \x9Ca
  // would be read as one escape.
  const Case cases[] = {
      {"ASCII", "Chuva forte.\r\n", TextEncoding::kWindows1252, "Chuva forte.\r\n", ""},
      {"Windows-1252 accents", "a\xE7\xE3o\r\n", TextEncoding::kWindows1252, "a\xE7\xE3o\r\n", ""},
      {"bytes that are UTF-8 only in part", "\xC3\xA7 e \xE9\n", TextEncoding::kWindows1252,
       "\xC3\xA7 e \xE9\n", ""},
      {"UTF-8 read as the code page", "Chuva.\nN\xC3\xA3o.\n", TextEncoding::kWindows1252,
       "Chuva.\nN\xC3\xA3o.\n",
       w + "2: warning: the text is UTF-8, not Windows-1252: from this line on each accented "
           "letter is read as two characters; convert it with f='t.txt'; iconv -f UTF-8 -t "
           "WINDOWS-1252 \"$f\" > \"$f.cp1252\" && mv \"$f.cp1252\" \"$f\", or read the texts "
           "as UTF-8 with --encoding utf-8\n"},
      {"UTF-8 read as UTF-8",
       "N\xC3\xA3o \xE2\x80\x9C"
       "a\xE2\x80\x9D \xE2\x82\xAC\r\n",
       TextEncoding::kUtf8,
       "N\xE3o \x93"
       "a\x94 \x80\r\n",
       ""},
      {"a byte-order mark", "\xEF\xBB\xBFSim", TextEncoding::kUtf8, "Sim", ""},
      {"characters the code page lacks", "a\n\xC5\x91 \xE2\x86\x92 \xF0\x9F\x98\x80\n",
       TextEncoding::kUtf8, "a\n? ? ?\n",
       w + "2: warning: 3 characters that Windows-1252 lacks are read as '?' (the first on "
           "this line)\n"},
      {"Windows-1252 read as UTF-8", "ok\na\xE7\xE3o\n", TextEncoding::kUtf8, "ok\na??o\n",
       w + "2: warning: the text is not UTF-8: 2 bytes outside any UTF-8 sequence are read as "
           "'?' (the first on this line); without --encoding utf-8 texts are read as "
           "Windows-1252\n"},
      {"an overlong form is no UTF-8", "\xC0\xAF", TextEncoding::kUtf8, "??",
       w + "1: warning: the text is not UTF-8: 2 bytes outside any UTF-8 sequence are read as "
           "'?' (the first on this line); without --encoding utf-8 texts are read as "
           "Windows-1252\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = c.bytes;
    // New for each case: the messages add up in it, so a shared one would carry one case's warning
    // into the next.
    Diagnostics diagnostics;
    decode_text(text, c.encoding, "t.txt", diagnostics);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(diagnostics.text(), c.messages);
    // Once per file: the same text read again says nothing more.
    text = c.bytes;
    decode_text(text, c.encoding, "t.txt", diagnostics);
    EXPECT_EQ(diagnostics.text(), c.messages);
  }
}

TEST(TextEncoding, NamesAndTheOutputs) {
  EXPECT_EQ(encoding_named("UTF-8"), TextEncoding::kUtf8);
  EXPECT_EQ(encoding_named("utf8"), TextEncoding::kUtf8);
  EXPECT_EQ(encoding_named("CP1252"), TextEncoding::kWindows1252);
  EXPECT_EQ(encoding_named("latin1"), std::nullopt);
  EXPECT_EQ(encoding_name(encoding_named("windows-1252").value()), std::string("windows-1252"));
  // The way back from the code page: \x80 is the euro sign there, three bytes in UTF-8.
  EXPECT_EQ(encoded_text("a\xE7\xE3o \x80", TextEncoding::kUtf8),
            "a\xC3\xA7\xC3\xA3o \xE2\x82\xAC");
  EXPECT_EQ(encoded_text("a\xE7\xE3o", TextEncoding::kWindows1252), "a\xE7\xE3o");
  // A single quote cannot stand inside single quotes in a shell, so the string is closed, an
  // escaped quote added, and the string opened again.
  EXPECT_EQ(iconv_command("it's.txt"),
            "f='it'\\''s.txt'; iconv -f UTF-8 -t WINDOWS-1252 \"$f\" > \"$f.cp1252\" && mv "
            "\"$f.cp1252\" \"$f\"");
}

}  // namespace
