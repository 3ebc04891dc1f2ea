// JSON as the system writes it for other tools (UTF-8, RFC 8259) and reads
// it back from its own records, which a user may have edited.
//
// The reader is strict: one value and white space around it, no comments,
// no trailing commas, strings of valid UTF-8 (escapes included, surrogate
// pairs joined), no key twice in one object, at most 64 levels of nesting.
// What it refuses is never guessed at.
//
// Threads: plain values and functions of their arguments; safe from any
// thread.
#ifndef TESSELA_BASE_JSON_H_
#define TESSELA_BASE_JSON_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/status.h"

namespace tessela {

// utf8 (which must be valid UTF-8) as a JSON string, quotes included: " and
// \ escaped, control characters as \u00XX.
std::string json_quoted(std::string_view utf8);

struct JsonValue {
  enum class Type { kNull, kBool, kNumber, kString, kArray, kObject };
  Type type = Type::kNull;
  bool boolean = false;
  // A number as written ("0.25"), so that a reader can take it to the
  // precision it needs; a string's UTF-8 text.
  std::string text;
  std::vector<JsonValue> items;                            // an array's
  std::vector<std::pair<std::string, JsonValue>> members;  // an object's, in order
  // The line the value starts on, from 1, for a reader's messages about it.
  long line = 0;

  // Made where JsonValue is complete, as the members' pairs need it. The
  // copies (JsonValue(const JsonValue&), operator=) are for outside
  // callers: no program copies a JsonValue.
  JsonValue();
  ~JsonValue();
  JsonValue(const JsonValue&);
  JsonValue(JsonValue&&) noexcept;
  JsonValue& operator=(const JsonValue&);
  JsonValue& operator=(JsonValue&&) noexcept;

  // The member of an object named key, or nullptr.
  const JsonValue* find(std::string_view key) const;
};

// Parses the whole of text into out, each value with its line. Fails with
// the place (line and column) and what was wrong; out is then unspecified.
Status parse_json(std::string_view text, JsonValue& out);

}  // namespace tessela

#endif  // TESSELA_BASE_JSON_H_
