/*
 * Checks the string helpers: shell quoting, strict parsing of integers, the nearest match for a
 * mistyped word, and the masking and shortening of text for messages. Shell quoting is tried on a
 * real shell, through popen.
 */
#include "base/strings.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

using namespace tessela;

// What sh makes of the word: printf %s of it, read back.
std::string as_sh_reads(const std::string& word) {
  // The word is put into the command as it is, so it must already carry its quoting. printf %s
  // adds no line end, so the output is exactly the value the shell saw.
  std::string out;
  FILE* pipe = ::popen(("printf %s " + word).c_str(), "r");
  if (pipe == nullptr) return "(no shell)";
  char buffer[256];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

// The shell reads each value back whole, whatever it holds.
TEST(ShellQuoted, TheShellReadsTheValueBackWhole) {
  // A quote cannot stand inside single quotes, so the string is closed, an escaped quote added,
  // and the string opened again.
  EXPECT_EQ(shell_quoted("it's"), "'it'\\''s'");
  for (const std::string value : {"", "a b", "it's", "''", "$HOME `id` \"x\" \\ *", "-n\tx;y|z"}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(as_sh_reads(shell_quoted(value)), value);
  }
}

TEST(ParseInt32, TakesWholeDecimalNumbersOf32BitsOnly) {
  struct Case {
    const char* text;
    std::optional<int32_t> value;
  };
  // Both ends of the range are taken and one past the upper end is refused; the last row would not
  // fit in 64 bits either.
  const Case cases[] = {
      {"0", 0},
      {"+7", 7},
      {"-12", -12},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"12a", std::nullopt},
      {" 1", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_int32(c.text), c.value);
  }
}

TEST(Nearest, FindsALikelyTypoAndNothingFarOff) {
  const std::array<std::string_view, 4> words = {"Contradiction", "Elaboration", "Overlap", "None"};
  EXPECT_EQ(nearest("Contradicton", words), "Contradiction");
  EXPECT_EQ(nearest("overlap", words), "Overlap");
  EXPECT_EQ(nearest("Nome", words), "None");
  EXPECT_EQ(nearest("Banana", words), std::nullopt);
  // Empty input gets no suggestion, though "None" is only four letters long.
  EXPECT_EQ(nearest("", words), std::nullopt);
}

TEST(Printable, ControlCharactersBecomeQuestionMarks) {
  // The length 7 counts bytes, and the literal is cut because c would join the escape \x7f. The
  // byte 0xE9 is no control character and stays.
  EXPECT_EQ(printable(std::string("a\nb\x01\x7f"
                                  "c\xe9",
                                  7)),
            "a?b??c\xe9");
  EXPECT_TRUE(has_control_characters(std::string("x\0y", 3)));
  EXPECT_FALSE(has_control_characters("Contradi\xe7\xe3o"));
}

TEST(Abridged, CutsLongValuesWithAnEllipsis) {
  EXPECT_EQ(abridged("abc", 3), "abc");
  EXPECT_EQ(abridged("abcd", 3), "abc...");
  // With no limit given, 80 characters are kept and three dots added.
  EXPECT_EQ(abridged(std::string(100000, 'x')).size(), 83u);
}

}  // namespace
