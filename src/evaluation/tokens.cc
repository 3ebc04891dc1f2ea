#include "evaluation/tokens.h"

#include <libstemmer.h>

#include <numeric>

#include "base/codepage.h"
#include "base/strings.h"
#include "base/text_file.h"

namespace tessela {

namespace {

// The lower-case form of c when it is a word character, 0 otherwise. Only
// the characters Windows-1252 can hold are classed: ASCII letters and
// digits, the Latin-1 letters (ª µ º among them, × ÷ not), and the letters
// of 0x80-0x9F (Š Œ Ž š œ ž Ÿ ƒ, and the modifier letter ˆ).
char32_t word_character(char32_t c) {
  if ((c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9')) return c;
  if (c >= U'A' && c <= U'Z') return c + 0x20;
  if (c == 0xAA || c == 0xB5 || c == 0xBA) return c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  if (c >= 0xDF && c <= 0xFF && c != 0xF7) return c;
  switch (c) {
    case 0x160: case 0x152: case 0x17D: return c + 1;  // Š Œ Ž
    case 0x161: case 0x153: case 0x17E: case 0x192: case 0x2C6: return c;
    case 0x178: return 0xFF;  // Ÿ
    default: return 0;
  }
}

}  // namespace

size_t TokenText::size() const {
  return std::accumulate(sentences.begin(), sentences.end(), size_t{0},
                         [](size_t n, const TokenSentence& s) { return n + s.size(); });
}

std::vector<Token> TokenText::flattened() const {
  std::vector<Token> all;
  all.reserve(size());
  for (const TokenSentence& s : sentences) all.insert(all.end(), s.begin(), s.end());
  return all;
}

Token Vocabulary::id(const std::string& word) {
  return ids_.try_emplace(word, static_cast<Token>(ids_.size())).first->second;
}

std::vector<std::string> split_words(std::string_view cp1252) {
  std::vector<std::string> words;
  std::string word;
  for (char byte : cp1252) {
    char32_t c = word_character(cp1252_to_unicode(static_cast<unsigned char>(byte)));
    if (c != 0) {
      append_utf8(word, c);
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

Status read_stopwords(const std::string& path, uint64_t max_bytes, TextEncoding encoding,
                      Diagnostics& diagnostics, std::unordered_set<std::string>& words) {
  std::string bytes;
  if (Status s = read_text(path, max_bytes, encoding, diagnostics, bytes); !s.ok()) {
    return s.context("cannot read the stop words").in_file(path);
  }
  for (std::string& w : split_words(bytes)) words.insert(std::move(w));
  return Status();
}

Status read_stopword_list(const std::string& path, uint64_t max_bytes,
                          std::unordered_set<std::string>& words) {
  std::string bytes;
  if (Status s = read_file(path, max_bytes, bytes); !s.ok()) {
    return s.context(quoted_path(path) + ": cannot read the stop words");
  }
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    if (bytes[start] != '#') {
      for (std::string& w : split_words(std::string_view(bytes).substr(start, end - start))) {
        words.insert(std::move(w));
      }
    }
    start = end + 1;
  }
  return Status();
}

void Tokenizer::StemmerDeleter::operator()(sb_stemmer* stemmer) const {
  sb_stemmer_delete(stemmer);
}

Tokenizer::Tokenizer() = default;
Tokenizer::~Tokenizer() = default;
Tokenizer::Tokenizer(Tokenizer&&) noexcept = default;
Tokenizer& Tokenizer::operator=(Tokenizer&&) noexcept = default;

Status Tokenizer::create(TokenizerOptions options, Tokenizer& out) {
  Tokenizer made;
  made.stopwords_ = std::move(options.stopwords);
  if (options.stem) {
    made.stemmer_.reset(sb_stemmer_new("portuguese", "UTF_8"));
    if (!made.stemmer_) return Status::Error("the Portuguese stemmer cannot be made");
  }
  out = std::move(made);
  return Status();
}

std::vector<std::string> Tokenizer::words(std::string_view cp1252) {
  std::vector<std::string> kept;
  for (std::string& w : split_words(cp1252)) {
    if (stopwords_.count(w) != 0) continue;
    if (stemmer_) {
      const sb_symbol* stem = sb_stemmer_stem(
          stemmer_.get(), reinterpret_cast<const sb_symbol*>(w.data()), static_cast<int>(w.size()));
      if (stem != nullptr) {  // nullptr only when out of memory: keep the word
        w.assign(reinterpret_cast<const char*>(stem),
                 static_cast<size_t>(sb_stemmer_length(stemmer_.get())));
      }
    }
    kept.push_back(std::move(w));
  }
  return kept;
}

TokenText Tokenizer::tokens(std::string_view cp1252, Vocabulary& vocabulary) {
  TokenText text;
  TextLines lines{std::string(cp1252)};
  text.sentences.reserve(lines.count());
  for (size_t k = 0; k < lines.count(); ++k) {
    TokenSentence& sentence = text.sentences.emplace_back();
    for (const std::string& w : words(lines.line(k))) sentence.push_back(vocabulary.id(w));
  }
  return text;
}

}  // namespace tessela
