// The words ROUGE compares, read from Windows-1252 text.
//
// A word is a maximal run of letters (any Unicode L* character the code
// page holds) or ASCII digits, lower-cased; every other character separates
// words, line ends included. Words are kept as UTF-8 and, for scoring, as
// small integer ids handed out by a Vocabulary: two words get the same id
// exactly when their final forms (after stop words and stemming) are equal.
#ifndef TESSELA_EVALUATION_TOKENS_H_
#define TESSELA_EVALUATION_TOKENS_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/diagnostics.h"
#include "base/status.h"
#include "text/encoding.h"

struct sb_stemmer;

namespace tessela {

using Token = int32_t;
using TokenSentence = std::vector<Token>;

// A text as ROUGE sees it: one token list per line.
struct TokenText {
  std::vector<TokenSentence> sentences;

  size_t size() const;
  // Every token, line after line.
  std::vector<Token> flattened() const;
};

// Ids for words, in order of first sight.
class Vocabulary {
 public:
  Token id(const std::string& word);
  size_t size() const { return ids_.size(); }

 private:
  std::unordered_map<std::string, Token> ids_;
};

// The lower-cased UTF-8 words of a Windows-1252 text, in order.
std::vector<std::string> split_words(std::string_view cp1252);

// The words of a stop-word file (one word a line, split and lower-cased as
// text is), read in encoding (decode_text tells diagnostics what does not
// fit). Fails with the reason, naming the file.
Status read_stopwords(const std::string& path, uint64_t max_bytes, TextEncoding encoding,
                      Diagnostics& diagnostics, std::unordered_set<std::string>& words);
// The same for a list installed with the programs, whose lines that start
// with '#' are comments (its header names its sources); it is Windows-1252,
// whatever the encoding of the corpus.
Status read_stopword_list(const std::string& path, uint64_t max_bytes,
                          std::unordered_set<std::string>& words);

struct TokenizerOptions {
  std::unordered_set<std::string> stopwords;  // lower-cased UTF-8
  bool stem = false;                          // Snowball Portuguese stems, after the stop words go
};

// Turns text into tokens. Stemming keeps state in the stemmer, so a
// Tokenizer serves one thread at a time.
class Tokenizer {
 public:
  Tokenizer();  // no stop words, no stemming
  ~Tokenizer();
  Tokenizer(Tokenizer&&) noexcept;
  Tokenizer& operator=(Tokenizer&&) noexcept;

  // Fails when the stemmer cannot be made; out is then left as it was.
  static Status create(TokenizerOptions options, Tokenizer& out);

  // The final form of each word of text: stop words dropped, then stems.
  // For outside callers, as is moving a Tokenizer: the programs read words
  // through a TokenText.
  std::vector<std::string> words(std::string_view cp1252);
  // Each line of text (LF ends it; a CR is a separator like any other).
  TokenText tokens(std::string_view cp1252, Vocabulary& vocabulary);
  // The tokens of one line.
  TokenSentence sentence(std::string_view line, Vocabulary& vocabulary);

 private:
  // Turns a word into its final form; false for a stop word.
  bool final_form(std::string& word);

  struct StemmerDeleter {
    void operator()(sb_stemmer* stemmer) const;
  };

  std::unordered_set<std::string> stopwords_;
  std::unique_ptr<sb_stemmer, StemmerDeleter> stemmer_;
};

}  // namespace tessela

#endif  // TESSELA_EVALUATION_TOKENS_H_
