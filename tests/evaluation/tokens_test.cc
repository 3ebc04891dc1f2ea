/*
 * Checks how Windows-1252 text becomes UTF-8 words, and those words numbered tokens. Word lists
 * are joined with spaces, so one string comparison covers boundaries, case and order. Stop words
 * read from a file go into Tokenizer::create, while the Vocabulary passed to tokens() supplies the
 * ids.
 */
#include "evaluation/tokens.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "files/text_file.h"
#include "test_util.h"

namespace {

using namespace tessela;

std::string joined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

TEST(SplitWords, KeepsRunsOfLettersAndDigitsLowerCased) {
  struct Case {
    const char* text;   // Windows-1252
    const char* words;  // UTF-8, one space apart
  };
  // A hex escape takes in every hex digit after it, so a literal is split where the next character
  // is one: "\xDC" "ber" keeps the b out of the escape.
  const Case cases[] = {
      {"N\xE3o \xE9 guarda-chuva.", "não é guarda chuva"},
      {"A\xC7\xC3O \xDC"
       "ber \xD1"
       "ANDU \xDE\xD0\xDF",
       "ação über ñandu þðß"},
      {"R$ 40,5 milh\xF5"
       "es em 2.500 casas (12%)",
       "r 40 5 milhões em 2 500 casas 12"},
      {"3\xD7"
       "4\xF7"
       "2",
       "3 4 2"},                                     // × and ÷ separate
      {"1\xAA 2\xBA 5\xB5m", "1ª 2º 5µm"},           // ª º µ are letters
      {"\x8A\x8C\x8E\x9F \x83 \x88x", "šœžÿ ƒ ˆx"},  // letters of 0x80-0x9F
      {"\x93"
       "aspas\x94 \x97 \x91sim\x92\x85 x\xB2 \x80"
       "5",
       "aspas sim x 5"},
      {"a\tb\r\nc\x81"
       "d\xA0"
       "e",
       "a b c d e"},                                // unused byte, no-break space
      {"rock'n'roll \xB9\xB2\xB3", "rock n roll"},  // superscript digits separate
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    EXPECT_EQ(joined(split_words(c.text)), c.words);
  }
}

TEST(Tokenizer, DropsStopWordsBeforeStemming) {
  test::TempDir dir;
  // Neither the CR LF ends nor the capitals may keep an entry from matching: both expected results
  // lack all three words.
  test::write_file("stop.txt", "Os\r\nDE\r\nmeninos\r\n");
  std::unordered_set<std::string> stopwords;
  Diagnostics diagnostics;
  ASSERT_TRUE(read_stopwords("stop.txt", kDefaultMaxInputBytes, TextEncoding::kWindows1252,
                             diagnostics, stopwords)
                  .ok());
  struct Case {
    bool stem;
    const char* words;
  };
  // "meninos" is a stop word and "menino" is not, though both stem to "menin".
  const Case cases[] = {{false, "lisboa e o menino"}, {true, "lisbo e o menin"}};
  for (const Case& c : cases) {
    Tokenizer tokenizer;
    ASSERT_TRUE(Tokenizer::create({stopwords, c.stem}, tokenizer).ok());
    // Were stop words matched after stemming, "meninos" would survive as "menin", or, with a
    // stemmed list, "menino" would go too.
    EXPECT_EQ(joined(tokenizer.words("Os meninos DE Lisboa e o menino")), c.words);
  }
}

TEST(Tokenizer, GivesEachLineItsSentenceAndEqualWordsOneId) {
  Tokenizer tokenizer;
  Vocabulary vocabulary;
  TokenText text = tokenizer.tokens("Chuva forte\r\n\r\nchuva, CHUVA", vocabulary);
  ASSERT_EQ(text.sentences.size(), 3u);
  // Ids count from 0 by first appearance: chuva is 0, forte 1. The blank line keeps its empty
  // sentence, and size() adds up tokens, 2 + 0 + 2 = 4.
  EXPECT_EQ(text.sentences[0], (TokenSentence{0, 1}));
  EXPECT_TRUE(text.sentences[1].empty());
  EXPECT_EQ(text.sentences[2], (TokenSentence{0, 0}));
  EXPECT_EQ(text.size(), 4u);
}

TEST(ReadStopwords, NamesTheFileItCannotRead) {
  test::TempDir dir;
  std::unordered_set<std::string> stopwords;
  Diagnostics diagnostics;
  Status s = read_stopwords("missing.txt", kDefaultMaxInputBytes, TextEncoding::kWindows1252,
                            diagnostics, stopwords);
  ASSERT_FALSE(s.ok());
  // The quotes are searched for too, so the message must give the path exactly as passed.
  EXPECT_NE(s.message().find("'missing.txt'"), std::string::npos) << s.message();
}

}  // namespace
