#include "annotate/splitter.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tessela {

namespace {

// Windows-1252 bytes the rules look at.
constexpr unsigned char kEllipsis = 0x85;
constexpr unsigned char kLeftSingle = 0x91;
constexpr unsigned char kRightSingle = 0x92;
constexpr unsigned char kLeftDouble = 0x93;
constexpr unsigned char kRightDouble = 0x94;
constexpr unsigned char kEnDash = 0x96;
constexpr unsigned char kEmDash = 0x97;
constexpr unsigned char kNoBreakSpace = 0xA0;
constexpr unsigned char kLeftGuillemet = 0xAB;
constexpr unsigned char kRightGuillemet = 0xBB;

// Words that a period follows without ending the sentence: titles and
// forms of address before a name, and the short forms of news text. Words
// that are also whole Portuguese words ("no", "mar", "dez", "set") are
// left out, as a sentence ends with them far more often.
constexpr std::array<std::string_view, 58> kAbbreviations = {
    "sr",    "sra",   "srs",   "sras", "srta", "dr",  "dra",  "drs", "dras", "prof",
    "profa", "profs", "eng",   "arq",  "gen",  "gal", "cel",  "ten", "cap",  "maj",
    "sgt",   "brig",  "alm",   "dep",  "deps", "sen", "pres", "gov", "min",  "des",
    "exmo",  "exma",  "sto",   "sta",  "pe",   "av",  "al",   "art", "arts", "inc",
    "pág",   "pag",   "pp",    "vol",  "ed",   "nº",  "núm",  "tel", "fig",  "cia",
    "ltda",  "jr",    "aprox", "apto", "jan",  "fev", "abr",  "ago"};

bool is_space(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' ||
         c == kNoBreakSpace;
}

bool is_upper(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || c == 0x8A ||
         c == 0x8C || c == 0x8E;
}

bool is_letter(unsigned char c) {
  return is_upper(c) || (c >= 'a' && c <= 'z') || (c >= 0xDF && c != 0xF7) || c == 0x9A ||
         c == 0x9C || c == 0x9E || c == 0xAA || c == 0xBA;
}

unsigned char lower(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c + ('a' - 'A');
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  return c;
}

bool is_terminator(unsigned char c) { return c == '.' || c == '!' || c == '?' || c == kEllipsis; }

bool is_closer(unsigned char c) {
  return c == '"' || c == '\'' || c == ')' || c == ']' || c == kRightDouble || c == kRightSingle ||
         c == kRightGuillemet;
}

bool is_opener(unsigned char c) {
  return c == '"' || c == '\'' || c == '(' || c == '[' || c == kLeftDouble || c == kLeftSingle ||
         c == kLeftGuillemet;
}

// Whether c can be the first character of a sentence.
bool starts_sentence(unsigned char c) {
  return is_upper(c) || (c >= '0' && c <= '9') || is_opener(c) || c == '-' || c == kEnDash ||
         c == kEmDash || c == kEllipsis;
}

std::string normalized(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool space = false;
  for (unsigned char c : text) {
    if (is_space(c)) {
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += static_cast<char>(c);
  }
  return out;
}

// Where quotations and parentheses stand at each byte, so that a period
// inside one that closes later in the paragraph is passed over.
struct Enclosures {
  // inside[i]: byte i lies inside a quotation or parentheses that a later
  // byte of the paragraph closes.
  std::vector<bool> inside;
};

// Straight double quotes alternate between opening and closing; an odd
// number of them in a paragraph says nothing reliable, and they are left
// out. Curly quotes, guillemets and parentheses nest.
Enclosures find_enclosures(std::string_view s) {
  Enclosures e;
  e.inside.assign(s.size(), false);
  const bool straight_pairs = std::count(s.begin(), s.end(), '"') % 2 == 0;
  std::vector<size_t> open;  // where each open enclosure started
  bool in_straight = false;
  size_t straight_start = 0;
  auto mark = [&](size_t from, size_t to) {
    for (size_t k = from; k < to; ++k) e.inside[k] = true;
  };
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = s[i];
    if (c == '"' && straight_pairs) {
      if (in_straight) mark(straight_start, i);
      in_straight = !in_straight;
      straight_start = i + 1;
    } else if (c == '(' || c == kLeftDouble || c == kLeftGuillemet) {
      open.push_back(i + 1);
    } else if ((c == ')' || c == kRightDouble || c == kRightGuillemet) && !open.empty()) {
      mark(open.back(), i);
      open.pop_back();
    }
  }
  return e;
}

// The word right before position end: back to a space, without the
// quotes and parentheses that open it.
std::string_view word_before(std::string_view s, size_t end) {
  size_t start = end;
  while (start > 0 && s[start - 1] != ' ') --start;
  while (start < end && is_opener(static_cast<unsigned char>(s[start]))) ++start;
  return s.substr(start, end - start);
}

bool is_abbreviation(std::string_view word) {
  if (word.empty()) return false;
  // An initial: one capital letter (J. K. Rowling).
  if (word.size() == 1 && is_upper(static_cast<unsigned char>(word[0]))) return true;
  // Letters with periods inside: S.A., a.C., U.S.
  if (word.find('.') != std::string_view::npos) {
    return std::all_of(word.begin(), word.end(),
                       [](char c) { return c == '.' || is_letter(static_cast<unsigned char>(c)); });
  }
  std::string folded;
  for (unsigned char c : word) folded += static_cast<char>(lower(c));
  return std::find(kAbbreviations.begin(), kAbbreviations.end(), folded) != kAbbreviations.end();
}

// Whether the terminator run s[start, end) (with its closers up to after)
// ends a sentence.
bool ends_sentence(std::string_view s, size_t start, size_t end, size_t after,
                   const Enclosures& enclosures) {
  if (after >= s.size() || s[after] != ' ' || after + 1 >= s.size()) return false;
  if (!starts_sentence(static_cast<unsigned char>(s[after + 1]))) return false;
  if (enclosures.inside[after]) return false;
  const bool single_period = end - start == 1 && s[start] == '.';
  return !single_period || !is_abbreviation(word_before(s, start));
}

// The line after lines[i], or an empty one.
std::string_view next_line(const std::vector<std::string_view>& lines, size_t i) {
  return i + 1 < lines.size() ? lines[i + 1] : std::string_view();
}

// Whether the first line of a block, held alone in so_far, is a heading (a
// title) and not the start of a paragraph wrapped over several lines: it
// ends without a terminator, a comma or the like, and the next line starts
// with a capital, as a new sentence does.
bool is_heading(const std::string& so_far, std::string_view line, std::string_view next) {
  if (so_far.size() != normalized(line).size() || so_far.empty()) return false;
  const std::string n = normalized(next);
  if (n.empty() || !is_upper(static_cast<unsigned char>(n[0]))) return false;
  const unsigned char last = static_cast<unsigned char>(so_far.back());
  return is_letter(last) || (last >= '0' && last <= '9') || is_closer(last);
}

}  // namespace

std::vector<std::string> split_paragraph(std::string_view paragraph) {
  const std::string s = normalized(paragraph);
  const Enclosures enclosures = find_enclosures(s);
  std::vector<std::string> sentences;
  size_t sentence_start = 0;
  size_t i = 0;
  while (i < s.size()) {
    if (!is_terminator(static_cast<unsigned char>(s[i]))) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < s.size() && is_terminator(static_cast<unsigned char>(s[end]))) ++end;
    size_t after = end;
    while (after < s.size() && is_closer(static_cast<unsigned char>(s[after]))) ++after;
    if (ends_sentence(s, i, end, after, enclosures)) {
      sentences.push_back(s.substr(sentence_start, after - sentence_start));
      sentence_start = after + 1;
    }
    i = after;
  }
  if (sentence_start < s.size()) sentences.push_back(s.substr(sentence_start));
  return sentences;
}

// The text with every line end made LF: CR LF, and the lone CR of files
// saved on old Macs.
std::string with_lf_line_ends(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
    } else if (i + 1 == text.size() || text[i + 1] != '\n') {
      out += '\n';
    }
  }
  return out;
}

std::vector<std::string> split_paragraphs(std::string_view text) {
  const std::string lf_text = with_lf_line_ends(text);
  const std::string_view article = lf_text;
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start <= article.size()) {
    size_t end = article.find('\n', start);
    if (end == std::string_view::npos) end = article.size();
    lines.push_back(article.substr(start, end - start));
    start = end + 1;
  }
  auto blank = [](std::string_view line) {
    return std::all_of(line.begin(), line.end(),
                       [](char c) { return is_space(static_cast<unsigned char>(c)); });
  };
  // Blank lines at the ends of the file separate nothing.
  size_t first = 0;
  size_t last = lines.size();
  while (first < last && blank(lines[first])) ++first;
  while (last > first && blank(lines[last - 1])) --last;
  const bool blocks = std::any_of(lines.begin() + first, lines.begin() + last, blank);
  std::vector<std::string> paragraphs;
  std::string current;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (blank(line)) {
      if (!current.empty()) paragraphs.push_back(std::move(current));
      current.clear();
      continue;
    }
    if (!blocks) {
      paragraphs.push_back(normalized(line));
      continue;
    }
    if (!current.empty()) current += ' ';
    current += normalized(line);
    if (is_heading(current, line, next_line(lines, i))) {
      paragraphs.push_back(std::move(current));
      current.clear();
    }
  }
  if (!current.empty()) paragraphs.push_back(std::move(current));
  return paragraphs;
}

std::vector<std::string> split_article(std::string_view article) {
  std::vector<std::string> sentences;
  for (const std::string& paragraph : split_paragraphs(article)) {
    for (std::string& sentence : split_paragraph(paragraph))
      sentences.push_back(std::move(sentence));
  }
  return sentences;
}

}  // namespace tessela
