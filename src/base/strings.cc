/*
 * Quotes, escapes and shortens text for messages and shell commands, parses integers and suggests
 * corrections for typos. The functions keep no state and return new values; shown() chains several
 * of them, and the two escaping functions share append_escaped().
 */
#include "base/strings.h"

#include "base/codepage.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <vector>

namespace tessela {

std::string quoted_path(std::string_view path) {
  std::string q = "'";
  q += path;
  q += "'";
  return q;
}

std::string in_quotes(std::string_view value) {
  std::string q = "\"";
  q += value;
  q += "\"";
  return q;
}

std::string shell_quoted(std::string_view value) {
  std::string q = "'";
  for (char c : value) {
    if (c == '\'') {
      // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
      q += "'\\''";
    } else {
      q += c;
    }
  }
  return q + "'";
}

std::string abridged(std::string_view value, size_t max_bytes) {
  if (value.size() <= max_bytes) return std::string(value);
  // The cut counts bytes, so it can fall inside a UTF-8 character, and the dots come on top of
  // max_bytes.
  return std::string(value.substr(0, max_bytes)) + "...";
}

std::string shown(std::string_view value) {
  // Cutting comes first, so the limit applies to the value's own bytes and the later steps handle
  // only a short text.
  return in_quotes(lenient_utf8(printable(abridged(value))));
}

namespace {

// A byte no message shows as it is: "\n", "\t", "\r", or "\xHH".
void append_escaped(unsigned char byte, std::string& out) {
  static const char kDigits[] = "0123456789ABCDEF";
  if (byte == '\n') {
    out += "\\n";
  } else if (byte == '\t') {
    out += "\\t";
  } else if (byte == '\r') {
    out += "\\r";
  } else {
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
  }
}

}  // namespace

std::string escaped_message(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // Control bytes are valid UTF-8 by themselves, so they are singled out before the sequence
    // check; 0 sends the byte to be escaped.
    const size_t n = byte < 32 || byte == 127 ? 0 : utf8_sequence(text, i);
    if (n > 0) {
      out.append(text, i, n);
      i += n;
      continue;
    }
    append_escaped(byte, out);
    ++i;
  }
  return out;
}

bool has_control_characters(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    auto b = static_cast<unsigned char>(c);
    return b < 32 || b == 127;
  });
}

std::string printable(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    auto b = static_cast<unsigned char>(c);
    if (b < 32 || b == 127) c = '?';
  }
  return out;
}

std::string control_escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    // Bytes from 128 up pass unchanged, with no check that they form UTF-8.
    if (b >= 32 && b != 127) {
      out += c;
    } else {
      append_escaped(b, out);
    }
  }
  return out;
}

std::optional<int32_t> parse_int32(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Rejects an empty text and a lone sign.
  if (i == text.size()) return std::nullopt;
  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    magnitude = magnitude * 10 + (text[i] - '0');
    // Allows 2147483648, one above the maximum, because -2147483648 is valid; the positive case is
    // refused after the loop. Checking at each digit keeps a long text from overflowing magnitude.
    if (magnitude > int64_t{std::numeric_limits<int32_t>::max()} + 1) return std::nullopt;
  }
  int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(value);
}

namespace {

size_t edit_distance(std::string_view a, std::string_view b) {
  // One row of the edit-distance table is enough: before pass i, row[j] is the distance from the
  // first i - 1 letters of a to the first j of b.
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      // Saved before it is overwritten, since the next column needs it as its diagonal.
      size_t above = row[j];
      size_t substitute = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
      row[j] = std::min({above + 1, row[j - 1] + 1, substitute});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::optional<std::string> nearest(std::string_view word,
                                   std::span<const std::string_view> candidates) {
  // Words longer than any keyword are not typos of one; this also keeps
  // the table small whatever a file holds.
  // One edit in a word of two letters is half of it: no likely typo.
  if (word.size() < 3 || word.size() > 64) return std::nullopt;
  // Words of 3 to 5 letters may differ by one edit, those of 6 to 8 by two.
  const size_t allowed = word.size() / 3;
  std::optional<std::string> best;
  size_t best_distance = allowed + 1;
  for (std::string_view candidate : candidates) {
    size_t d = edit_distance(word, candidate);
    // Starting from allowed + 1 rules out anything farther, and the strict comparison lets the
    // earliest candidate win a tie.
    if (d < best_distance) {
      best_distance = d;
      best = std::string(candidate);
    }
  }
  return best;
}

std::string count_of(size_t n, std::string_view thing) {
  std::string s = std::to_string(n) + " " + std::string(thing);
  // Zero takes the plural too: "0 words".
  if (n != 1) s += "s";
  return s;
}

std::string shell_words(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) {
    if (!line.empty()) line += ' ';
    // An empty word must be quoted as '' or the shell would drop it. The cast matters because
    // isalnum is undefined for negative values other than EOF.
    const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) ||
             std::string_view("_./=:,+-@%").find(c) != std::string_view::npos;
    });
    if (plain) {
      line += word;
      continue;
    }
    line += '\'';
    for (char c : word) line += c == '\'' ? std::string("'\\''") : std::string(1, c);
    line += '\'';
  }
  return line;
}

}  // namespace tessela
