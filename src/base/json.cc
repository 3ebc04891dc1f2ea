/*
 * Reads JSON text into a tree of JsonValue and writes strings as JSON. The parser goes down the
 * text once by recursion: value() picks a reader by the first character, and object() and array()
 * call value() again for what they hold. They all share the position at_, which moves only
 * forward, and line_, which skip_space() keeps in step with it. The first failed Status is passed
 * straight up through every level, so at_ still stands near the trouble when the message is made.
 */
#include "base/json.h"

#include <cstdio>
#include <string>
#include <unordered_set>

#include "base/codepage.h"

namespace tessela {

JsonValue::JsonValue() = default;
JsonValue::~JsonValue() = default;
JsonValue::JsonValue(const JsonValue&) = default;
JsonValue::JsonValue(JsonValue&&) noexcept = default;
JsonValue& JsonValue::operator=(const JsonValue&) = default;
JsonValue& JsonValue::operator=(JsonValue&&) noexcept = default;

namespace {

// Bounds the recursion of value(), and with it the stack that nested input can use. The outermost
// value has depth 0 and a plain value counts as a level: a number inside 63 arrays is read at
// depth 63, inside 64 arrays it is refused.
constexpr int kMaxDepth = 64;

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  Status document(JsonValue& out) {
    skip_space();
    if (Status s = value(out, 0); !s.ok()) return s;
    skip_space();
    if (at_ < text_.size()) return error("text after the value");
    return Status();
  }

 private:
  Status error(const std::string& what) const {
    size_t line = 1, column = 1;
    for (size_t k = 0; k < at_ && k < text_.size(); ++k) {
      if (text_[k] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    return Status::ErrorAt(StatusCode::kMalformed, static_cast<long>(line),
                           "column " + std::to_string(column) + ": " + what);
  }

  bool done() const { return at_ >= text_.size(); }
  char peek() const { return text_[at_]; }

  // Only white space holds line ends: a string holds no control character.
  void skip_space() {
    while (!done() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) {
      if (peek() == '\n') ++line_;
      ++at_;
    }
  }

  // Moves at_ only when the whole word matches. As at_ never passes the end of the text, substr()
  // cannot throw, and a text that is too short simply compares unequal.
  bool take(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  Status value(JsonValue& out, int depth) {
    if (done()) return error("a value is missing");
    if (depth >= kMaxDepth) return error("more than " + std::to_string(kMaxDepth) + " levels");
    // Starts from a fresh value, whose type is kNull; this is why the case for "null" below sets
    // nothing.
    out = JsonValue();
    out.line = line_;
    switch (peek()) {
      case '{': return object(out, depth);
      case '[': return array(out, depth);
      case '"': out.type = JsonValue::Type::kString; return string(out.text);
      case 't':
      case 'f':
        out.type = JsonValue::Type::kBool;
        out.boolean = peek() == 't';
        if (take(out.boolean ? "true" : "false")) return Status();
        return error("not a value");
      case 'n':
        if (take("null")) return Status();
        return error("not a value");
      // Whatever starts no other value ends up here, and number() refuses it unless it begins with
      // a minus or a digit.
      default: return number(out);
    }
  }

  Status object(JsonValue& out, int depth) {
    out.type = JsonValue::Type::kObject;
    ++at_;
    skip_space();
    if (!done() && peek() == '}') {
      ++at_;
      return Status();
    }
    // The names seen, so that an object of many members is read in time
    // that grows with its size, not with its square.
    std::unordered_set<std::string> seen;
    for (;;) {
      skip_space();
      if (done() || peek() != '"') return error("a member name is missing");
      std::string key;
      if (Status s = string(key); !s.ok()) return s;
      if (!seen.insert(key).second) return error("the member \"" + key + "\" is given twice");
      skip_space();
      if (done() || peek() != ':') return error("':' is missing after a member name");
      ++at_;
      skip_space();
      JsonValue member;
      if (Status s = value(member, depth + 1); !s.ok()) return s;
      out.members.emplace_back(std::move(key), std::move(member));
      skip_space();
      if (done()) return error("'}' is missing");
      if (peek() == '}') {
        ++at_;
        return Status();
      }
      // After a comma the loop asks for another name, so a comma before '}' fails as a missing
      // member name.
      if (peek() != ',') return error("',' or '}' is missing");
      ++at_;
    }
  }

  Status array(JsonValue& out, int depth) {
    out.type = JsonValue::Type::kArray;
    ++at_;
    skip_space();
    if (!done() && peek() == ']') {
      ++at_;
      return Status();
    }
    for (;;) {
      skip_space();
      JsonValue item;
      // After a comma a value must follow: for "[1,]" value() meets the ']' and number() refuses
      // it.
      if (Status s = value(item, depth + 1); !s.ok()) return s;
      out.items.push_back(std::move(item));
      skip_space();
      if (done()) return error("']' is missing");
      if (peek() == ']') {
        ++at_;
        return Status();
      }
      if (peek() != ',') return error("',' or ']' is missing");
      ++at_;
    }
  }

  bool digits() {
    size_t start = at_;
    while (!done() && peek() >= '0' && peek() <= '9') ++at_;
    return at_ > start;
  }

  Status number(JsonValue& out) {
    const size_t start = at_;
    if (!done() && peek() == '-') ++at_;
    // A leading 0 ends the whole part. Of "01" only the 0 is taken, and the caller then refuses
    // the 1 as text it did not expect.
    if (!done() && peek() == '0') {
      ++at_;
    } else if (!digits()) {
      return error("not a value");
    }
    if (!done() && peek() == '.') {
      ++at_;
      if (!digits()) return error("a digit is missing after '.'");
    }
    if (!done() && (peek() == 'e' || peek() == 'E')) {
      ++at_;
      if (!done() && (peek() == '+' || peek() == '-')) ++at_;
      if (!digits()) return error("a digit is missing in the exponent");
    }
    out.type = JsonValue::Type::kNumber;
    // The number stays as it was written, with no conversion here, so neither range nor precision
    // can be lost.
    out.text = std::string(text_.substr(start, at_ - start));
    return Status();
  }

  // Four hexadecimal digits after "\u".
  bool hex4(char32_t& unit) {
    if (text_.size() - at_ < 4) return false;
    unit = 0;
    for (int k = 0; k < 4; ++k) {
      char c = text_[at_++];
      int v = c >= '0' && c <= '9'   ? c - '0'
              : c >= 'a' && c <= 'f' ? c - 'a' + 10
              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                     : -1;
      if (v < 0) return false;
      // Each digit shifts the earlier ones up by four bits: "00e9" runs through 0, 0, 0xE and ends
      // as 0xE9.
      unit = unit << 4 | static_cast<char32_t>(v);
    }
    return true;
  }

  Status escape(std::string& out) {
    if (done()) return error("the string is not closed");
    char c = text_[at_++];
    switch (c) {
      case '"': out += '"'; return Status();
      case '\\': out += '\\'; return Status();
      case '/': out += '/'; return Status();
      case 'b': out += '\b'; return Status();
      case 'f': out += '\f'; return Status();
      case 'n': out += '\n'; return Status();
      case 'r': out += '\r'; return Status();
      case 't': out += '\t'; return Status();
      case 'u': break;
      default: return error("an unknown escape in a string");
    }
    char32_t unit;
    if (!hex4(unit)) return error("a bad \\u escape");
    if (unit >= 0xDC00 && unit <= 0xDFFF) return error("a lone low surrogate");
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      char32_t low;
      if (!take("\\u") || !hex4(low) || low < 0xDC00 || low > 0xDFFF) {
        return error("a high surrogate without its low one");
      }
      unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
    append_utf8(out, unit);
    return Status();
  }

  // Appends the decoded text to out, so callers pass an empty string. at_ must stand on the
  // opening quote.
  Status string(std::string& out) {
    ++at_;  // the opening quote
    for (;;) {
      if (done()) return error("the string is not closed");
      const unsigned char c = static_cast<unsigned char>(peek());
      if (c == '"') {
        ++at_;
        return Status();
      }
      if (c < 0x20) return error("a control character in a string");
      if (c == '\\') {
        ++at_;
        if (Status s = escape(out); !s.ok()) return s;
        continue;
      }
      // Takes one whole UTF-8 sequence at a time; a length of 0 means the bytes at at_ do not form
      // one.
      size_t n = utf8_sequence(text_, at_);
      if (n == 0) return error("bytes that are not UTF-8 in a string");
      out.append(text_, at_, n);
      at_ += n;
    }
  }

  std::string_view text_;
  size_t at_ = 0;
  long line_ = 1;
};

}  // namespace

std::string json_quoted(std::string_view utf8) {
  std::string out = "\"";
  for (char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      // The cast matters where char is signed: without it the bytes of a multibyte character would
      // be negative and would be taken for control characters.
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Searches the members in order, in time that grows with their number. For a value that
// parse_json() made and that is no object, members is empty and the result is nullptr.
const JsonValue* JsonValue::find(std::string_view key) const {
  for (const auto& [name, value] : members) {
    if (name == key) return &value;
  }
  return nullptr;
}

Status parse_json(std::string_view text, JsonValue& out) { return Parser(text).document(out); }

}  // namespace tessela
