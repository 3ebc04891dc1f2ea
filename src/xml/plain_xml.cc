#include "xml/plain_xml.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace tessela {

namespace {

// What reading a construct came to: it was read whole, the bytes so far
// end inside it, or it is outside the plain form.
enum class Read { kWhole, kMore, kOutside };

// Limits far below libxml2's own (10,000,000 bytes of a value, 50,000 of a
// name, 256 levels), so that a file near them is left to libxml2, whose
// messages name them.
constexpr size_t kMaxName = 1000;
constexpr size_t kMaxValue = 1000000;
constexpr size_t kMaxDepth = 200;
// A tag of more attributes is left to libxml2, whose look-up of repeated
// names does not grow with their square.
constexpr size_t kMaxAttributes = 64;
// Declarations of attributes are looked up one by one.
constexpr size_t kMaxDeclared = 1000;
// The largest construct held at once: a start tag of many long values.
constexpr size_t kMaxConstruct = size_t{64} << 20;
constexpr size_t kChunk = size_t{1} << 16;

// What a byte may be, by table: the reader's inner loops look up one byte
// at a time.
enum ByteKind : unsigned char {
  kNameStart = 1,   // begins a name
  kNameChar = 2,    // goes on in a name
  kPlainValue = 4,  // printable ASCII that a value holds as it is (no quote, '<', '&')
};

constexpr std::array<unsigned char, 256> kByteKinds = [] {
  std::array<unsigned char, 256> kinds{};
  for (int c = 0; c < 256; ++c) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    const bool digit = (c >= '0' && c <= '9') || c == '.' || c == '-';
    unsigned char k = 0;
    if (letter) k |= kNameStart | kNameChar;
    if (digit) k |= kNameChar;
    if (c >= 0x20 && c < 0x80 && c != '"' && c != '\'' && c != '<' && c != '&') k |= kPlainValue;
    kinds[static_cast<size_t>(c)] = k;
  }
  return kinds;
}();

bool is(unsigned char c, ByteKind kind) { return (kByteKinds[c] & kind) != 0; }
bool name_start(unsigned char c) { return is(c, kNameStart); }
bool name_char(unsigned char c) { return is(c, kNameChar); }
bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The bytes of one character of a text, a comment or a value at p, if it
// is one XML allows there: 0 when the bytes end before it could be told,
// -1 when it is outside the plain form (a control character, a CR that no
// LF follows, bytes that are not UTF-8 or not an XML character).
int character_at(const char* p, const char* end) {
  const auto c = static_cast<unsigned char>(*p);
  if (c >= 0x20 && c < 0x80) return 1;
  if (c == '\t' || c == '\n') return 1;
  if (c == '\r') {
    if (p + 1 == end) return 0;
    return p[1] == '\n' ? 1 : -1;
  }
  if (c < 0x80) return -1;
  int length;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return -1;
  }
  for (int i = 1; i < length; ++i) {
    if (p + i == end) return 0;
    const auto b = static_cast<unsigned char>(p[i]);
    if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF)) return -1;
  }
  // U+FFFE and U+FFFF are not characters.
  if (c == 0xEF && static_cast<unsigned char>(p[1]) == 0xBF &&
      static_cast<unsigned char>(p[2]) >= 0xBE) {
    return -1;
  }
  return length;
}

// The code point of the well-formed UTF-8 character of n bytes at p.
char32_t code_point(const char* p, int n) {
  const auto byte = [p](int i) { return static_cast<char32_t>(static_cast<unsigned char>(p[i])); };
  char32_t c = byte(0) & (0xFFu >> (n + 1));
  for (int i = 1; i < n; ++i) c = (c << 6) | (byte(i) & 0x3F);
  return c;
}

// Whether a character beyond ASCII goes on a name, as XML 1.0 (fifth
// edition) has it.
bool name_char_beyond_ascii(char32_t c) {
  static constexpr char32_t kRanges[][2] = {
      {0xB7, 0xB7},     {0xC0, 0xD6},     {0xD8, 0xF6},       {0xF8, 0x37D},    {0x37F, 0x1FFF},
      {0x200C, 0x200D}, {0x203F, 0x2040}, {0x2070, 0x218F},   {0x2C00, 0x2FEF}, {0x3001, 0xD7FF},
      {0xF900, 0xFDCF}, {0xFDF0, 0xFFFD}, {0x10000, 0xEFFFF},
  };
  for (const auto& r : kRanges) {
    if (c >= r[0] && c <= r[1]) return true;
  }
  return false;
}

// A position in the bytes held, and the line ends passed on the way.
struct Cursor {
  const char* p;
  const char* end;
  long newlines = 0;

  bool at_end() const { return p == end; }
  bool starts(std::string_view s) const {
    return static_cast<size_t>(end - p) >= s.size() && std::memcmp(p, s.data(), s.size()) == 0;
  }
  // Whether the bytes held could still begin with s (they end first).
  bool could_start(std::string_view s) const {
    const size_t n = std::min(s.size(), static_cast<size_t>(end - p));
    return std::memcmp(p, s.data(), n) == 0;
  }
  // Passes over white space, and returns how much (at the end of the
  // bytes more may follow).
  size_t blanks() {
    const char* start = p;
    while (p < end && blank(*p)) {
      if (*p == '\n') ++newlines;
      if (*p == '\r' && (p + 1 == end || p[1] != '\n')) break;  // told by the caller
      ++p;
    }
    return static_cast<size_t>(p - start);
  }
  Read name(std::string_view& out) {
    const char* start = p;
    if (p == end) return Read::kMore;
    if (!name_start(static_cast<unsigned char>(*p))) return Read::kOutside;
    while (p < end && name_char(static_cast<unsigned char>(*p))) ++p;
    if (p == end) return Read::kMore;  // the name may go on
    // A name of other characters (a prefix, a letter beyond ASCII).
    const auto c = static_cast<unsigned char>(*p);
    if (c == ':' || c >= 0x80) return Read::kOutside;
    if (static_cast<size_t>(p - start) > kMaxName) return Read::kOutside;
    out = std::string_view(start, static_cast<size_t>(p - start));
    return Read::kWhole;
  }
  // A token of name characters (letters beyond ASCII among them), as an
  // enumeration lists its values.
  Read nmtoken(std::string_view& out) {
    const char* start = p;
    while (p < end) {
      const auto c = static_cast<unsigned char>(*p);
      if (c < 0x80) {
        if (!name_char(c) && c != ':') break;
        ++p;
        continue;
      }
      const int n = character_at(p, end);
      if (n == 0) return Read::kMore;
      if (n < 0 || !name_char_beyond_ascii(code_point(p, n))) return Read::kOutside;
      p += n;
    }
    if (p == end) return Read::kMore;
    if (p == start || static_cast<size_t>(p - start) > kMaxName) return Read::kOutside;
    out = std::string_view(start, static_cast<size_t>(p - start));
    return Read::kWhole;
  }
  // Passes over the keyword s (which must follow).
  Read keyword(std::string_view s) {
    if (starts(s)) {
      p += s.size();
      return Read::kWhole;
    }
    return could_start(s) ? Read::kMore : Read::kOutside;
  }
  // White space that must be there, and passes over it.
  Read required_blanks() {
    if (p == end) return Read::kMore;
    if (blanks() == 0) return Read::kOutside;
    return p == end ? Read::kMore : Read::kWhole;
  }
  // Characters up to the end mark (a comment's "--"), passed over; the
  // cursor stops at the mark.
  Read characters_until(char mark, std::string_view also_refused) {
    while (p < end) {
      if (*p == mark) return Read::kWhole;
      if (also_refused.find(*p) != std::string_view::npos) return Read::kOutside;
      const int n = character_at(p, end);
      if (n < 0) return Read::kOutside;
      if (n == 0) return Read::kMore;
      if (*p == '\n') ++newlines;
      p += n;
    }
    return Read::kMore;
  }
};

// Returns what reading a part came to from the reader of the construct,
// unless the part was read whole.
#define TAKE(expression)                                                   \
  do {                                                                     \
    if (Read taken_ = (expression); taken_ != Read::kWhole) return taken_; \
  } while (0)

class PlainReader {
 public:
  PlainReader(int fd, const XmlHandler& handler, const FileOps& files, uint64_t measured)
      : fd_(fd), handler_(handler), files_(files), measured_(measured) {}

  Status run() {
    if (handler_.text != nullptr) return outside();
    bytes_.resize(kChunk);
    for (;;) {
      Cursor at{bytes_.data() + begin_, bytes_.data() + visible_end()};
      const Read r = at.at_end() ? Read::kMore : next(at);
      if (r == Read::kOutside) return outside();
      if (r == Read::kWhole) {
        begin_ = static_cast<size_t>(at.p - bytes_.data());
        line_ += at.newlines;
        continue;
      }
      // The bytes end inside a construct (where the cursor stopped says
      // nothing then), or after the last.
      if (eof_) return begin_ == end_ && where_ == Where::kAfterRoot ? Status() : outside();
      if (Status s = fill(); !s.ok()) return s;
    }
  }

 private:
  enum class Where { kStart, kBeforeRoot, kInRoot, kAfterRoot };

  // The bytes read but a CR at their end, unless the file ends there: what
  // follows it (an LF or not) tells what it is.
  size_t visible_end() const {
    return !eof_ && end_ > begin_ && bytes_[end_ - 1] == '\r' ? end_ - 1 : end_;
  }

  static Status outside() {
    return Status::Error(StatusCode::kUnsupported, "not in the plain form");
  }

  // Keeps the bytes not yet read whole, and reads more after them.
  Status fill() {
    if (begin_ > 0) {
      std::memmove(bytes_.data(), bytes_.data() + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
    }
    if (end_ == bytes_.size()) {
      if (bytes_.size() >= kMaxConstruct) return outside();
      bytes_.resize(bytes_.size() * 2);
    }
    for (;;) {
      const size_t asked = bytes_.size() - end_;
      const ssize_t n = files_.read(fd_, bytes_.data() + end_, asked);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        return Status::Error(StatusCode::kCannotRead,
                             "cannot read: " + std::string(std::strerror(errno)));
      }
      end_ += static_cast<size_t>(n);
      given_ += static_cast<uint64_t>(n);
      eof_ = n == 0 || (given_ >= measured_ && static_cast<size_t>(n) < asked);
      return Status();
    }
  }

  // Reads the next construct: white space, text, a tag, a comment, the
  // declaration, the document type.
  Read next(Cursor& at) {
    if (where_ == Where::kStart) {
      // The declaration, read whole before anything else is, even when a
      // read ends inside it.
      const bool short_of_six = at.end - at.p < 6;
      if (at.could_start("<?xml") && !eof_ && short_of_six) return Read::kMore;
      if (!short_of_six && at.starts("<?xml") && blank(at.p[5])) {
        const Read r = declaration(at);
        if (r == Read::kWhole) where_ = Where::kBeforeRoot;
        return r;
      }
      where_ = Where::kBeforeRoot;
    }
    if (*at.p != '<') return where_ == Where::kInRoot ? text(at) : blanks_outside_root(at);
    if (at.end - at.p < 2) return Read::kMore;
    const char second = at.p[1];
    if (second == '/') return end_tag(at);
    if (second == '!') {
      if (at.could_start("<!--")) return at.end - at.p < 4 ? Read::kMore : comment(at);
      if (where_ == Where::kBeforeRoot && !seen_doctype_ && at.could_start("<!DOCTYPE")) {
        return document_type(at);
      }
      return Read::kOutside;
    }
    if (name_start(static_cast<unsigned char>(second)) && where_ != Where::kAfterRoot) {
      return start_tag(at);
    }
    return Read::kOutside;
  }

  static Read blanks_outside_root(Cursor& at) {
    return at.blanks() == 0 ? Read::kOutside : Read::kWhole;
  }

  // The text up to the next tag, or as much of it as the bytes hold (a
  // text read in part is taken so far, the rest read when more bytes come).
  static Read text(Cursor& at) {
    const char* start = at.p;
    while (at.p < at.end && *at.p != '<') {
      const char c = *at.p;
      if (c == '&') return Read::kOutside;
      int n;
      if (c == ']' && at.could_start("]]>")) {
        if (at.end - at.p >= 3) return Read::kOutside;
        n = 0;  // it may be the end of a CDATA section, which a text cannot hold
      } else {
        n = character_at(at.p, at.end);
      }
      if (n < 0) return Read::kOutside;
      if (n == 0) return at.p > start ? Read::kWhole : Read::kMore;
      if (c == '\n') ++at.newlines;
      at.p += n;
    }
    return Read::kWhole;
  }

  Read comment(Cursor& at) {
    at.p += 4;
    for (;;) {
      TAKE(at.characters_until('-', ""));
      if (at.end - at.p < 3) return Read::kMore;
      if (at.p[1] != '-') {
        ++at.p;
        continue;
      }
      if (at.p[2] != '>') return Read::kOutside;  // "--" within a comment
      at.p += 3;
      return Read::kWhole;
    }
  }

  Read declaration(Cursor& at) {
    at.p += 5;
    TAKE(pseudo_attribute(at, "version", [](std::string_view v) { return v == "1.0"; }));
    const char* before = at.p;
    TAKE(optional_blanks(at));
    if (at.could_start("encoding")) {
      if (at.p == before) return Read::kOutside;
      TAKE(pseudo_attribute_here(at, "encoding", [](std::string_view v) {
        return v.size() == 5 && (v[0] | 0x20) == 'u' && (v[1] | 0x20) == 't' &&
               (v[2] | 0x20) == 'f' && v[3] == '-' && v[4] == '8';
      }));
      before = at.p;
      TAKE(optional_blanks(at));
    }
    if (at.could_start("standalone")) {
      if (at.p == before) return Read::kOutside;
      TAKE(pseudo_attribute_here(at, "standalone",
                                 [](std::string_view v) { return v == "yes" || v == "no"; }));
      TAKE(optional_blanks(at));
    }
    return at.keyword("?>");
  }

  static Read optional_blanks(Cursor& at) {
    at.blanks();
    return at.at_end() ? Read::kMore : Read::kWhole;
  }

  template <class Accept>
  static Read pseudo_attribute(Cursor& at, std::string_view name, Accept accept) {
    TAKE(at.required_blanks());
    return pseudo_attribute_here(at, name, accept);
  }

  template <class Accept>
  static Read pseudo_attribute_here(Cursor& at, std::string_view name, Accept accept) {
    TAKE(at.keyword(name));
    TAKE(optional_blanks(at));
    TAKE(at.keyword("="));
    TAKE(optional_blanks(at));
    const char quote = *at.p;
    if (quote != '"' && quote != '\'') return Read::kOutside;
    const char* start = ++at.p;
    while (at.p < at.end && *at.p != quote) {
      if (at.p - start > 32) return Read::kOutside;
      ++at.p;
    }
    if (at.p == at.end) return Read::kMore;
    if (!accept(std::string_view(start, static_cast<size_t>(at.p - start)))) {
      return Read::kOutside;
    }
    ++at.p;
    return Read::kWhole;
  }

  // A declaration's keyword (which must follow), the white space after it
  // and the name it declares, passed over.
  static Read declaration_head(Cursor& at, std::string_view keyword) {
    TAKE(at.keyword(keyword));
    TAKE(at.required_blanks());
    std::string_view name;
    return at.name(name);
  }

  // <!DOCTYPE name [ declarations ]>: the name need not be the root's.
  Read document_type(Cursor& at) {
    // A document type the bytes ended inside is read again from its start
    // once more are read: what the reading before declared goes.
    declared_.clear();
    any_tokens_ = false;
    TAKE(declaration_head(at, "<!DOCTYPE"));
    TAKE(optional_blanks(at));
    if (*at.p == '[') {
      ++at.p;
      TAKE(internal_subset(at));
      TAKE(optional_blanks(at));
    }
    TAKE(at.keyword(">"));
    seen_doctype_ = true;
    return Read::kWhole;
  }

  Read internal_subset(Cursor& at) {
    for (;;) {
      TAKE(optional_blanks(at));
      if (*at.p == ']') {
        ++at.p;
        return Read::kWhole;
      }
      if (at.could_start("<!--")) {
        if (at.end - at.p < 4) return Read::kMore;
        TAKE(comment(at));
      } else if (at.could_start("<!ELEMENT")) {
        TAKE(element_declaration(at));
      } else if (at.could_start("<!ATTLIST")) {
        TAKE(attribute_list(at));
      } else {
        return Read::kOutside;
      }
    }
  }

  // <!ELEMENT name EMPTY|ANY|(content)>, a content of names without
  // groups inside.
  static Read element_declaration(Cursor& at) {
    TAKE(declaration_head(at, "<!ELEMENT"));
    TAKE(at.required_blanks());
    if (*at.p == '(') {
      ++at.p;
      TAKE(content_model(at));
    } else if (at.could_start("EMPTY") || at.could_start("ANY")) {
      TAKE(at.keyword(*at.p == 'E' ? "EMPTY" : "ANY"));
    } else {
      return Read::kOutside;
    }
    TAKE(optional_blanks(at));
    return at.keyword(">");
  }

  // After "(": "#PCDATA)", "#PCDATA)*", "#PCDATA | a | b)*", or names
  // with occurrence marks joined by one of ',' and '|', then ")" and a mark.
  static Read content_model(Cursor& at) {
    TAKE(optional_blanks(at));
    const bool mixed = at.could_start("#PCDATA");
    if (mixed) {
      TAKE(at.keyword("#PCDATA"));
    } else {
      TAKE(content_name(at));
    }
    char separator = 0;
    size_t names = 0;
    for (;;) {
      TAKE(optional_blanks(at));
      const char c = *at.p;
      if (c == ')') break;
      if ((c != '|' && c != ',') || (separator != 0 && c != separator) || (mixed && c != '|')) {
        return Read::kOutside;
      }
      separator = c;
      ++at.p;
      TAKE(optional_blanks(at));
      if (mixed) {
        std::string_view name;
        TAKE(at.name(name));
      } else {
        TAKE(content_name(at));
      }
      ++names;
    }
    ++at.p;
    if (at.at_end()) return Read::kMore;
    if (mixed) {
      if (*at.p == '*') {
        ++at.p;
      } else if (names > 0) {
        return Read::kOutside;
      }
      return Read::kWhole;
    }
    if (*at.p == '?' || *at.p == '*' || *at.p == '+') ++at.p;
    return Read::kWhole;
  }

  static Read content_name(Cursor& at) {
    std::string_view name;
    TAKE(at.name(name));
    if (*at.p == '?' || *at.p == '*' || *at.p == '+') ++at.p;
    return Read::kWhole;
  }

  // <!ATTLIST element (name type default)*>, of any type and default. An
  // attribute's first declaration is the one that holds; where it gives a
  // type other than CDATA, the attribute's values are normalized.
  Read attribute_list(Cursor& at) {
    TAKE(at.keyword("<!ATTLIST"));
    TAKE(at.required_blanks());
    std::string_view element;
    TAKE(at.name(element));
    for (;;) {
      const size_t spaces = at.blanks();
      if (at.at_end()) return Read::kMore;
      if (*at.p == '>') {
        ++at.p;
        return Read::kWhole;
      }
      if (spaces == 0) return Read::kOutside;
      std::string_view name;
      TAKE(at.name(name));
      // A default namespace declared for the element changes its names.
      if (name == "xmlns") return Read::kOutside;
      TAKE(at.required_blanks());
      bool tokens = false;
      TAKE(attribute_type(at, tokens));
      TAKE(at.required_blanks());
      TAKE(default_declaration(at));
      if (at.at_end()) return Read::kMore;
      if (!blank(*at.p) && *at.p != '>') return Read::kOutside;
      TAKE(declare(element, name, tokens));
    }
  }

  // CDATA, ID, IDREF(S), ENTITY, ENTITIES, NMTOKEN(S), NOTATION (names)
  // or (tokens); tokens: any but CDATA.
  Read attribute_type(Cursor& at, bool& tokens) {
    tokens = true;
    if (at.at_end()) return Read::kMore;
    if (*at.p == '(') return enumeration(at, /*names=*/false);
    std::string_view type;
    TAKE(at.name(type));
    if (type == "NOTATION") {
      TAKE(at.required_blanks());
      if (*at.p != '(') return Read::kOutside;
      return enumeration(at, /*names=*/true);
    }
    static constexpr std::string_view kTypes[] = {"CDATA",  "ID",       "IDREF",   "IDREFS",
                                                  "ENTITY", "ENTITIES", "NMTOKEN", "NMTOKENS"};
    if (std::find(std::begin(kTypes), std::end(kTypes), type) == std::end(kTypes)) {
      return Read::kOutside;
    }
    tokens = type != "CDATA";
    return Read::kWhole;
  }

  // "(a | b | c)" from its "(": tokens, or names for a notation; a token
  // given twice is left to libxml2, which reports it.
  Read enumeration(Cursor& at, bool names) {
    ++at.p;
    tokens_.clear();
    for (;;) {
      TAKE(optional_blanks(at));
      std::string_view token;
      TAKE(names ? at.name(token) : at.nmtoken(token));
      tokens_.push_back(token);
      TAKE(optional_blanks(at));
      if (*at.p == ')') break;
      if (*at.p != '|') return Read::kOutside;
      ++at.p;
    }
    ++at.p;
    std::sort(tokens_.begin(), tokens_.end());
    if (std::adjacent_find(tokens_.begin(), tokens_.end()) != tokens_.end()) return Read::kOutside;
    return Read::kWhole;
  }

  // #REQUIRED, #IMPLIED, or a default value after an optional #FIXED. A
  // default is never given as an attribute (the streaming parser does not
  // take them either), so only its form matters.
  static Read default_declaration(Cursor& at) {
    if (at.at_end()) return Read::kMore;
    if (*at.p == '#') {
      if (at.could_start("#REQUIRED")) return at.keyword("#REQUIRED");
      if (at.could_start("#IMPLIED")) return at.keyword("#IMPLIED");
      TAKE(at.keyword("#FIXED"));
      TAKE(at.required_blanks());
    }
    std::string_view value;
    return quoted_value(at, value);
  }

  // Records an attribute's declaration unless an earlier one holds.
  Read declare(std::string_view element, std::string_view name, bool tokens) {
    for (const Declared& d : declared_) {
      if (d.element == element && d.name == name) return Read::kWhole;
    }
    if (declared_.size() == kMaxDeclared) return Read::kOutside;
    declared_.push_back({std::string(element), std::string(name), tokens});
    if (tokens) any_tokens_ = true;
    return Read::kWhole;
  }

  // Whether values of the attribute name of element are normalized.
  bool tokenized(std::string_view element, std::string_view name) const {
    for (const Declared& d : declared_) {
      if (d.element == element && d.name == name) return d.tokens;
    }
    return false;
  }

  Read start_tag(Cursor& at) {
    ++at.p;
    std::string_view name;
    TAKE(at.name(name));
    attributes_.clear();
    bool empty = false;
    for (;;) {
      const size_t spaces = at.blanks();
      if (at.at_end()) return Read::kMore;
      if (*at.p == '>') {
        break;
      }
      if (*at.p == '/') {
        if (at.end - at.p < 2) return Read::kMore;
        if (at.p[1] != '>') return Read::kOutside;
        empty = true;
        break;
      }
      if (spaces == 0 || attributes_.size() == kMaxAttributes) return Read::kOutside;
      TAKE(attribute(at));
    }
    const long line = line_ + at.newlines;
    at.p += empty ? 2 : 1;
    if (where_ == Where::kBeforeRoot) where_ = Where::kInRoot;
    if (empty) {
      if (depth_ == 0) where_ = Where::kAfterRoot;
    } else {
      if (depth_ == kMaxDepth) return Read::kOutside;
      // Each level's name is kept in a string of its own, reused from
      // element to element.
      if (depth_ == open_.size()) open_.emplace_back();
      open_[depth_].name.assign(name);
      open_[depth_].line = line;
      ++depth_;
    }
    if (any_tokens_) normalize(name);
    if (handler_.start) handler_.start(handler_.self, name, attributes_, line, empty);
    return Read::kWhole;
  }

  Read attribute(Cursor& at) {
    XmlAttribute a;
    TAKE(at.name(a.name));
    // A namespace declaration is not an attribute to libxml2.
    if (a.name == "xmlns") return Read::kOutside;
    TAKE(optional_blanks(at));
    TAKE(at.keyword("="));
    TAKE(optional_blanks(at));
    TAKE(quoted_value(at, a.value));
    for (const XmlAttribute& b : attributes_) {
      if (b.name == a.name) return Read::kOutside;
    }
    attributes_.push_back(a);
    return Read::kWhole;
  }

  // A value in quotes, passed over; value: what it holds.
  static Read quoted_value(Cursor& at, std::string_view& value) {
    if (at.at_end()) return Read::kMore;
    const char quote = *at.p;
    if (quote != '"' && quote != '\'') return Read::kOutside;
    const char* start = ++at.p;
    for (;;) {
      // The usual value: printable ASCII up to the quote.
      while (at.p < at.end && is(static_cast<unsigned char>(*at.p), kPlainValue)) ++at.p;
      if (at.p == at.end) return Read::kMore;
      const auto c = static_cast<unsigned char>(*at.p);
      if (c == static_cast<unsigned char>(quote)) break;
      if (c == '"' || c == '\'') {  // the other quote
        ++at.p;
        continue;
      }
      if (c < 0x80) return Read::kOutside;  // a reference, '<', a control character
      const int n = character_at(at.p, at.end);
      if (n < 0) return Read::kOutside;
      if (n == 0) return Read::kMore;
      at.p += n;
    }
    if (static_cast<size_t>(at.p - start) > kMaxValue) return Read::kOutside;
    value = std::string_view(start, static_cast<size_t>(at.p - start));
    ++at.p;
    return Read::kWhole;
  }

  // Normalizes the values of the attributes declared with a type other
  // than CDATA, as XML has them: no space at either end, one between
  // tokens. (Tabs and line ends in a value are left to libxml2.)
  void normalize(std::string_view element) {
    // Made as large as needed first: a value made is a view into its string.
    if (normalized_.size() < attributes_.size()) normalized_.resize(attributes_.size());
    for (size_t i = 0; i < attributes_.size(); ++i) {
      std::string_view& value = attributes_[i].value;
      if (value.find(' ') == std::string_view::npos) continue;
      if (!tokenized(element, attributes_[i].name)) continue;
      std::string& out = normalized_[i];
      out.clear();
      for (size_t k = 0; k < value.size(); ++k) {
        if (value[k] != ' ') {
          out += value[k];
        } else if (!out.empty() && out.back() != ' ') {
          out += ' ';
        }
      }
      if (!out.empty() && out.back() == ' ') out.pop_back();
      value = out;
    }
  }

  Read end_tag(Cursor& at) {
    at.p += 2;
    std::string_view name;
    TAKE(at.name(name));
    TAKE(optional_blanks(at));
    TAKE(at.keyword(">"));
    if (depth_ == 0 || open_[depth_ - 1].name != name) return Read::kOutside;
    const long line = open_[depth_ - 1].line;
    --depth_;
    if (depth_ == 0) where_ = Where::kAfterRoot;
    if (handler_.end) handler_.end(handler_.self, name, line);
    return Read::kWhole;
  }

  struct Open {
    std::string name;
    long line;
  };

  // An attribute's declaration; tokens: of a type other than CDATA.
  struct Declared {
    std::string element, name;
    bool tokens;
  };

  const int fd_;
  const XmlHandler& handler_;
  const FileOps& files_;
  const uint64_t measured_;
  uint64_t given_ = 0;  // bytes the reads have given
  std::vector<char> bytes_;
  size_t begin_ = 0, end_ = 0;
  bool eof_ = false;
  long line_ = 1;
  Where where_ = Where::kStart;
  bool seen_doctype_ = false;
  std::vector<Open> open_;  // the first depth_ are the elements open
  size_t depth_ = 0;
  std::vector<XmlAttribute> attributes_;
  std::vector<Declared> declared_;
  bool any_tokens_ = false;               // some declared_ has tokens
  std::vector<std::string> normalized_;   // the values normalize() made, by attribute
  std::vector<std::string_view> tokens_;  // those of the enumeration being read
};

#undef TAKE

}  // namespace

Status read_plain_xml(int fd, const XmlHandler& handler, const FileOps& files, uint64_t measured) {
  return PlainReader(fd, handler, files, measured).run();
}

}  // namespace tessela
