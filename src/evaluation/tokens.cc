#include "evaluation/tokens.h"

#include <libstemmer.h>

#include <numeric>

#include "base/codepage.h"
#include "base/strings.h"
#include "files/text_file.h"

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
    case 0x160:
    case 0x152:
    case 0x17D: return c + 1;  // Š Œ Ž
    case 0x161:
    case 0x153:
    case 0x17E:
    case 0x192:
    case 0x2C6: return c;
    case 0x178: return 0xFF;  // Ÿ
    default: return 0;
  }
}

// The UTF-8 of each byte's lower-case word character; empty for a
// separator. Built once: the split below then costs a table look-up a byte.
struct WordBytes {
  char utf8[256][4];
  unsigned char size[256];
};

const WordBytes& word_bytes() {
  static const WordBytes table = [] {
    WordBytes t{};
    for (int b = 0; b < 256; ++b) {
      std::string utf8;
      if (char32_t c = word_character(cp1252_to_unicode(static_cast<unsigned char>(b)))) {
        append_utf8(utf8, c);
      }
      t.size[b] = static_cast<unsigned char>(utf8.size());
      for (size_t k = 0; k < utf8.size(); ++k) t.utf8[b][k] = utf8[k];
    }
    return t;
  }();
  return table;
}

// Calls take(word) for each word of text, in order; word is a buffer the
// callee may change.
template <class Take>
void for_each_word(std::string_view cp1252, Take take) {
  const WordBytes& table = word_bytes();
  std::string word;
  for (char byte : cp1252) {
    const unsigned char b = static_cast<unsigned char>(byte);
    if (table.size[b] != 0) {
      word.append(table.utf8[b], table.size[b]);
    } else if (!word.empty()) {
      take(word);
      word.clear();
    }
  }
  if (!word.empty()) take(word);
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
  for_each_word(cp1252, [&words](std::string& w) { words.push_back(w); });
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

bool Tokenizer::final_form(std::string& w) {
  if (!stopwords_.empty() && stopwords_.count(w) != 0) return false;
  if (stemmer_) {
    const sb_symbol* stem = sb_stemmer_stem(
        stemmer_.get(), reinterpret_cast<const sb_symbol*>(w.data()), static_cast<int>(w.size()));
    if (stem != nullptr) {  // nullptr only when out of memory: keep the word
      w.assign(reinterpret_cast<const char*>(stem),
               static_cast<size_t>(sb_stemmer_length(stemmer_.get())));
    }
  }
  return true;
}

std::vector<std::string> Tokenizer::words(std::string_view cp1252) {
  std::vector<std::string> kept;
  for_each_word(cp1252, [&](std::string& w) {
    if (final_form(w)) kept.push_back(w);
  });
  return kept;
}

TokenText Tokenizer::tokens(std::string_view cp1252, Vocabulary& vocabulary) {
  TokenText text;
  TextLines lines{std::string(cp1252)};
  text.sentences.reserve(lines.count());
  for (size_t k = 0; k < lines.count(); ++k) {
    text.sentences.push_back(sentence(lines.line(k), vocabulary));
  }
  return text;
}

TokenSentence Tokenizer::sentence(std::string_view line, Vocabulary& vocabulary) {
  TokenSentence tokens;
  for_each_word(line, [&](std::string& w) {
    if (final_form(w)) tokens.push_back(vocabulary.id(w));
  });
  return tokens;
}

}  // namespace tessela
