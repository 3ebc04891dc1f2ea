// Explicacao.json: the record as JSON, and back.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <type_traits>

#include "base/codepage.h"
#include "base/json.h"
#include "base/strings.h"
#include "corpus/run_record.h"
#include "explain/record.h"
#include "files/text_file.h"

namespace tessela {

namespace {

// The words the file uses for the kinds of action and the reasons a pair
// was never put to every rule.
constexpr std::pair<ActionKind, const char*> kKindWords[] = {
    {ActionKind::kMoveUp, "move_up"},
    {ActionKind::kExchange, "exchange"},
    {ActionKind::kRemove, "remove"},
};
// The order matters at both ends: word_of() gives the last word for a value it does not find, and
// Fields::word() returns the first value after a failure.
constexpr std::pair<NotTried, const char*> kReasonWords[] = {
    {NotTried::kSteppedOver, "stepped_over"},
    {NotTried::kRemoved, "removed"},
    {NotTried::kAnchorTookOver, "anchor_took_over"},
    {NotTried::kAnchorExchanged, "anchor_exchanged"},
    {NotTried::kMovedUp, "moved_up"},
    {NotTried::kPassedOver, "passed_over"},
    {NotTried::kOther, "other"},
};

// A value without a row gets the last word of the table, so a kind added to ActionKind needs a row
// of its own, or it would be written as "remove".
template <class T, size_t N>
const char* word_of(const std::pair<T, const char*> (&words)[N], T value) {
  for (const auto& [v, word] : words) {
    if (v == value) return word;
  }
  return words[N - 1].second;
}

// --- Writing -----------------------------------------------------------------

// Appends JSON to one string, with no string made for any value on the way:
// a record of a large cluster is megabytes of small values.
class JsonOut {
 public:
  explicit JsonOut(std::string& out) : out_(out) {}

  // Opens an object or a list: "{" or "[", the items after it on one line.
  void open(char bracket) {
    out_ += bracket;
    first_ = true;
  }
  void close(char bracket) {
    // The bracket just closed ends a value of the list or object around it, so the next item there
    // needs a comma.
    out_ += bracket;
    first_ = false;
  }
  // The next item of a list, or member of an object: "name": before its
  // value.
  void item() {
    if (!first_) out_ += ", ";
    first_ = false;
  }
  void key(std::string_view name) {
    item();
    out_ += '"';
    out_ += name;
    out_ += "\": ";
  }
  // The items of a list of records, each on a line of its own at indent.
  void line(std::string_view indent) {
    // Writes the comma itself and sets first_ again, so that the key() or item() that follows on
    // the new line does not add a second one.
    out_ += first_ ? "\n" : ",\n";
    out_ += indent;
    first_ = true;
  }
  void end_lines(std::string_view indent, char bracket, bool empty) {
    // The closing bracket stands two spaces to the left of the items: at an indent of 8 it goes to
    // 6. So indent needs at least two characters. An empty list closes on the line it opened on,
    // as [].
    if (!empty) {
      out_ += '\n';
      out_.append(indent.substr(0, indent.size() - 2));
    }
    close(bracket);
  }

  void number(int64_t value) {
    // An int64_t takes at most 19 digits and a sign, so 24 bytes hold any value and to_chars
    // cannot run out of room.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out_.append(digits, end);
    first_ = false;
  }
  // Text that is JSON already.
  void raw(std::string_view json) {
    out_ += json;
    first_ = false;
  }
  void boolean(bool value) {
    out_ += value ? "true" : "false";
    first_ = false;
  }
  void null() {
    out_ += "null";
    first_ = false;
  }
  // Text in the code page, as a JSON string of its UTF-8.
  void text(std::string_view cp1252) {
    out_ += '"';
    for (const char c : cp1252) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte == '"' || byte == '\\') {
        out_ += '\\';
        out_ += c;
      } else if (byte < 0x20) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(byte));
        out_ += escaped;
      } else if (byte < 0x80) {
        out_ += c;
      } else {
        append_utf8(out_, cp1252_to_unicode(byte));
      }
    }
    out_ += '"';
    first_ = false;
  }
  // A member whose name is text in the code page.
  void text_key(std::string_view cp1252) {
    item();
    text(cp1252);
    out_ += ": ";
  }
  // An empty name is the record's way to say none. It is written as null, which
  // Fields::sentence_or_null() turns back into an empty name.
  void sentence_or_null(const std::string& name) {
    if (name.empty()) {
      null();
    } else {
      text(name);
    }
  }

  template <class T>
  void member(std::string_view name, const T& value) {
    key(name);
    // bool is tested first because it is an integral type too, and would otherwise be written as 1
    // or 0. What is neither must convert to a string_view.
    if constexpr (std::is_same_v<T, bool>) {
      boolean(value);
    } else if constexpr (std::is_integral_v<T>) {
      number(value);
    } else {
      text(value);
    }
  }

  // A list of strings on one line.
  void texts(std::string_view name, const std::vector<std::string>& items) {
    key(name);
    open('[');
    for (const std::string& s : items) {
      item();
      text(s);
    }
    close(']');
  }

  // A list of records, one a line at indent, each written by write(out, item).
  template <class T, class Write>
  void lines(std::string_view name, const std::vector<T>& items, std::string_view indent,
             Write write) {
    // write has to leave first_ false, as closing its own bracket does; if it did not, the next
    // line() would leave out the comma between two records.
    key(name);
    open('[');
    for (const T& x : items) {
      line(indent);
      write(*this, x);
    }
    end_lines(indent, ']', items.empty());
  }

 private:
  std::string& out_;
  // True when nothing stands yet before the next item at this place, so that it gets no comma. One
  // flag serves all depths: opening a bracket or starting a line sets it, and writing a value or
  // closing a bracket clears it.
  bool first_ = true;
};

void write_initial(JsonOut& j, const InitialEntry& e) {
  j.open('{');
  j.member("sentence", e.sentence);
  j.member("score", e.score);
  j.member("incoming", e.incoming);
  j.member("outgoing", e.outgoing);
  j.member("undirected", e.undirected);
  j.key("relations");
  j.open('{');
  // The types become member names, so each may come only once in an entry; by_type() in record.cc
  // groups them that way. Fields::counts() reads them back in the order written here.
  for (const RecordTypeCount& t : e.relations) {
    j.text_key(t.type);
    j.number(t.count);
  }
  j.close('}');
  j.member("opening", e.opening);
  j.member("cut", e.cut);
  j.close('}');
}

void write_action(JsonOut& j, const RecordAction& a) {
  // Actions stand on one line and are not written through lines(), so the separator has to be
  // asked for here.
  j.item();
  j.open('{');
  j.member("action", std::string_view(a.action));
  j.member("kind", std::string_view(word_of(kKindWords, a.kind)));
  j.member("sentence", std::string_view(a.sentence));
  j.member("from", a.from);
  j.member("to", a.to);
  j.key("other");
  j.sentence_or_null(a.other);
  j.close('}');
}

void write_firing(JsonOut& j, const RecordFiring& f) {
  j.open('{');
  j.member("rule", f.rule);
  j.member("anchor", f.anchor);
  j.member("anchor_at", f.anchor_at);
  j.member("partner", f.partner);
  j.member("partner_at", f.partner_at);
  j.key("actions");
  j.open('[');
  for (const RecordAction& a : f.actions) write_action(j, a);
  j.close(']');
  j.key("anchor_after");
  j.sentence_or_null(f.anchor_after);
  j.member("insertion_before", f.insertion_before);
  j.member("insertion_after", f.insertion_after);
  j.texts("removed", f.removed);
  j.close('}');
}

void write_rule(JsonOut& j, const RecordRule& r) {
  j.open('{');
  j.member("id", r.id);
  j.member("line", r.line);
  j.close('}');
}

void write_ranked(JsonOut& j, const RankedEntry& e) {
  j.open('{');
  j.member("sentence", e.sentence);
  j.member("removed", e.removed);
  j.close('}');
}

void write_untried(JsonOut& j, const RecordUntried& u) {
  j.open('{');
  j.member("higher", u.higher);
  j.member("lower", u.lower);
  j.member("reason", std::string_view(word_of(kReasonWords, u.reason)));
  j.close('}');
}

void write_step(JsonOut& j, const OperatorStep& s) {
  // record_json() puts each operator at an indent of 4; its members stand at 6 and the items of
  // their lists at 8. The indents have to keep these steps of two, because end_lines() takes two
  // off to place a closing bracket.
  constexpr std::string_view in = "      ";
  j.open('{');
  j.line(in);
  j.member("name", s.name);
  j.line(in);
  j.member("line", s.line);
  j.line(in);
  j.lines("rules", s.rules, "        ", write_rule);
  j.line(in);
  j.lines("firings", s.firings, "        ", write_firing);
  j.line(in);
  j.lines("ranking_after", s.ranking_after, "        ", write_ranked);
  j.line(in);
  j.key("pairs");
  j.open('{');
  j.member("count", s.pairs.pairs);
  j.member("every_pair", s.pairs.every_pair);
  j.texts("relations", s.pairs.relations);
  j.lines("untried", s.pairs.untried, "        ", write_untried);
  j.close('}');
  // The object has members in every case, so it is not empty and its brace gets a line of its own.
  j.end_lines(in, '}', false);
}

void write_window(JsonOut& j, const std::optional<RecordWindow>& w) {
  // Written as null and not left out: the reader fails on a missing summary, but takes null to
  // mean that there was none.
  if (!w) {
    j.null();
    return;
  }
  j.open('{');
  j.member("budget", w->budget);
  j.member("longest_document", w->longest_document);
  j.member("longest_document_words", w->longest_document_words);
  j.member("threshold", w->threshold);
  j.member("window_end", w->window_end);
  j.close('}');
}

void write_final(JsonOut& j, const FinalEntry& e) {
  j.open('{');
  j.member("sentence", e.sentence);
  j.member("words", e.words);
  j.member("removed", e.removed);
  j.close('}');
}

// --- Reading -----------------------------------------------------------------

// The largest whole number a record holds: counts and places of a graph,
// line numbers of a file.
constexpr int64_t kMaxWhole = INT32_MAX;

// The UTF-8 of a string back into the code page: the inverse of
// cp1252_to_utf8, so that the five bytes the code page leaves unused come
// back as they were too.
std::string cp1252_of(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const size_t n = utf8_sequence(utf8, i);
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (n == 0) {  // not UTF-8, which the JSON reader never gives
      out += '?';
      ++i;
      continue;
    }
    // Only sequences of one and two bytes are decoded here: C2 81 gives 0x02 << 6 | 0x01, which is
    // 0x81. For a longer one c is just the lead byte, 0xE0 or more, which the next test does not
    // match, and utf8_to_cp1252() converts the whole sequence.
    const char32_t c =
        n == 2 ? (lead & 0x1Fu) << 6 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) : lead;
    // A code point from 0x80 to 0x9F stands for an unused byte only if the code page maps that
    // byte to itself. 0x80 does not count, being the euro sign there.
    const bool unused_byte = c >= 0x80 && c < 0xA0 && cp1252_to_unicode(c & 0xFF) == c;
    if (n == 1 || unused_byte) {
      out += static_cast<char>(c);
    } else {
      out += utf8_to_cp1252(utf8.substr(i, n));
    }
    i += n;
  }
  return out;
}

bool is_sentence_name(std::string_view name) {
  // Moves i past a run of digits. The run must not be empty and must fit an int32, so
  // D99999999999_S1 is refused; as only digits are taken, a sign or a space is refused too.
  auto number = [&name](size_t& i) {
    const size_t start = i;
    while (i < name.size() && name[i] >= '0' && name[i] <= '9') ++i;
    return i > start && parse_int32(name.substr(start, i - start)).has_value();
  };
  size_t i = 1;
  // The tests depend on their order: i moves on only as each part matches. For D2_S14 it goes from
  // 1 to 2, over "_S" to 4, and over 14 to 6, the length of the name; anything left after the
  // second number fails the last test.
  return name.starts_with("D") && number(i) && name.substr(i, 2) == "_S" && number(i += 2) &&
         i == name.size();
}

// Reads the members of one object, each by name, into fields; the first
// failure of a record's reading is kept in status, at the line of the value
// that is wrong (of the object, for a member that is missing), and every
// reading after it does nothing.
class Fields {
 public:
  // status and object are held by reference and must outlive the reader. Readers of nested objects
  // share the one status, so a failure deep inside stops the outer ones as well. where is the path
  // put before member names in messages, such as operators[1].pairs; it is empty for the top
  // object.
  Fields(Status& status, const JsonValue& object, std::string where)
      : status_(status), object_(object), where_(std::move(where)) {}

  bool ok() const { return status_.ok(); }

  int64_t whole(const char* name, int64_t low = 0, int64_t high = kMaxWhole) {
    const JsonValue* v = get(name, JsonValue::Type::kNumber, "a whole number");
    // A failure gives 0 even where low is above 0. The same holds for the other readers and their
    // empty values: only the status tells a failure from a value that was read.
    return v == nullptr ? 0 : whole_in(*v, place(name), low, high);
  }

  // An object of whole numbers from 1, in its order: {"Overlap": 2}.
  std::vector<RecordTypeCount> counts(const char* name) {
    std::vector<RecordTypeCount> out;
    const JsonValue* v = get(name, JsonValue::Type::kObject, "an object");
    if (v == nullptr) return out;
    for (const auto& [key, count] : v->members) {
      const std::string at = place(name) + "." + key;
      if (count.type != JsonValue::Type::kNumber) {
        fail(count, at + " is not a whole number");
        break;
      }
      // A count of 0 is refused, as a type is listed only for an entry that has relations of it.
      out.push_back({cp1252_of(key), whole_in(count, at, 1, kMaxWhole)});
      if (!status_.ok()) break;
    }
    return out;
  }

  // Fails at the member name of item k of the list.
  void fail_at(const char* list, size_t k, const char* name, const std::string& what) {
    // Neither lookup is tested, so this may be called only once objects() has read the list
    // without a failure: then the list, item k and its member are known to be there, as long as
    // the item's reader asks for that member.
    const JsonValue& item = object_.find(list)->items[k];
    const JsonValue& v = *item.find(name);
    fail(v, place(list) + "[" + std::to_string(k) + "]." + name + " " + what + ": " + v.text);
  }

  bool flag(const char* name) {
    const JsonValue* v = get(name, JsonValue::Type::kBool, "true or false");
    return v != nullptr && v->boolean;
  }

  std::string text(const char* name) {
    const JsonValue* v = get(name, JsonValue::Type::kString, "a string");
    return v == nullptr ? std::string() : cp1252_of(v->text);
  }

  std::string sentence(const char* name) { return sentence_in(get_sentence(name, false)); }
  // A sentence, or null for none.
  std::string sentence_or_null(const char* name) { return sentence_in(get_sentence(name, true)); }

  float rate(const char* name) {
    const JsonValue* v = get(name, JsonValue::Type::kNumber, "a number");
    if (v == nullptr) return 0;
    char* end = nullptr;
    const float rate = std::strtof(v->text.c_str(), &end);
    // The number must use up the whole text. The range is tested as a negation so that a value
    // that compares false with everything fails too: 0.3 and 1 pass, 0 and 1.5 do not.
    if (end != v->text.c_str() + v->text.size() || !(rate > 0 && rate <= 1)) {
      fail(*v, place(name) + " is not a number above 0 and at most 1: " + v->text);
    }
    return rate;
  }

  // One of the words of table, as its value.
  template <class T, size_t N>
  T word(const char* name, const std::pair<T, const char*> (&table)[N]) {
    const JsonValue* v = get(name, JsonValue::Type::kString, "a string");
    if (v == nullptr) return table[0].first;
    // Gathers the words that did not match, so that after the last row it holds the whole table
    // for the message.
    std::string words;
    for (const auto& [value, w] : table) {
      if (v->text == w) return value;
      words += std::string(words.empty() ? "" : ", ") + "\"" + w + "\"";
    }
    fail(*v, place(name) + " is none of " + words + ": " + shown(v->text));
    return table[0].first;
  }

  const JsonValue* object(const char* name) {
    return get(name, JsonValue::Type::kObject, "an object");
  }

  // The member, an object or null.
  const JsonValue* object_or_null(const char* name) {
    const JsonValue* v = find(name);
    // nullptr stands both for null and for a failure; the caller skips the object in either case,
    // and the status tells which it was.
    if (v == nullptr || v->type == JsonValue::Type::kNull) return nullptr;
    if (v->type != JsonValue::Type::kObject) kind_wrong(*v, name, "an object or null");
    return status_.ok() ? v : nullptr;
  }

  Fields fields(const JsonValue& object, const char* name) {
    return Fields(status_, object, place(name));
  }

  // Each item of the list, an object, read by read(Fields&) into out.
  template <class T, class Read>
  void objects(const char* name, std::vector<T>& out, Read read) {
    const JsonValue* v = get(name, JsonValue::Type::kArray, "a list");
    if (v == nullptr) return;
    // Made to full length at once, so that read fills each item in place. When an item fails, the
    // loop stops and the rest keep their default values; parse_record() then drops the whole
    // record.
    out.resize(v->items.size());
    for (size_t k = 0; k < v->items.size() && status_.ok(); ++k) {
      const JsonValue& item = v->items[k];
      const std::string at = place(name) + "[" + std::to_string(k) + "]";
      if (item.type != JsonValue::Type::kObject) {
        fail(item, at + " is not an object");
        return;
      }
      Fields f(status_, item, at);
      read(f, out[k]);
    }
  }

  // A list of strings; of sentence names when sentences.
  std::vector<std::string> strings(const char* name, bool sentences) {
    std::vector<std::string> out;
    const JsonValue* v = get(name, JsonValue::Type::kArray, "a list");
    if (v == nullptr) return out;
    // A failure below ends the loop through this condition, so a wrong item is followed by no
    // further reading.
    for (size_t k = 0; k < v->items.size() && status_.ok(); ++k) {
      const JsonValue& item = v->items[k];
      const std::string at = place(name) + "[" + std::to_string(k) + "]";
      if (item.type != JsonValue::Type::kString) {
        fail(item, at + " is not a string");
      } else if (sentences && !is_sentence_name(item.text)) {
        fail(item, at + " is not a sentence name (D<d>_S<s>): " + shown(item.text));
      } else {
        out.push_back(cp1252_of(item.text));
      }
    }
    return out;
  }

  void fail(const JsonValue& at, std::string what) {
    // Only the first failure is kept, so callers can read one member after another and look at the
    // status once at the end.
    if (status_.ok()) status_ = Status::ErrorAt(StatusCode::kMalformed, at.line, std::move(what));
  }

 private:
  int64_t whole_in(const JsonValue& v, const std::string& at, int64_t low, int64_t high) {
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it, so an earlier error would be taken for
    // one of this number.
    errno = 0;
    const long long value = std::strtoll(v.text.c_str(), &end, 10);
    // The test of end refuses 2.0 and 1e3, which are numbers in JSON: strtoll stops at the point
    // or the e and leaves text over.
    if (errno != 0 || end != v.text.c_str() + v.text.size() || value < low || value > high) {
      fail(v, at + " is not a whole number from " + std::to_string(low) + " to " +
                  std::to_string(high) + ": " + v.text);
      return 0;
    }
    return value;
  }

  std::string place(const char* name) const {
    return where_.empty() ? std::string(name) : where_ + "." + name;
  }

  const JsonValue* find(const char* name) {
    // This is what makes readings after a failure do nothing: the methods that read a member by
    // name look it up here.
    if (!status_.ok()) return nullptr;
    const JsonValue* v = object_.find(name);
    if (v == nullptr) fail(object_, place(name) + " is missing");
    return v;
  }

  const JsonValue* get(const char* name, JsonValue::Type type, const char* kind) {
    const JsonValue* v = find(name);
    if (v != nullptr && v->type != type) {
      kind_wrong(*v, name, kind);
      return nullptr;
    }
    return v;
  }

  void kind_wrong(const JsonValue& v, const char* name, const char* kind) {
    fail(v, place(name) + " is not " + kind);
  }

  const JsonValue* get_sentence(const char* name, bool nullable) {
    const JsonValue* v = find(name);
    // nullptr means a failure or a null that is allowed; sentence_in() makes an empty name of
    // both.
    if (v == nullptr || (nullable && v->type == JsonValue::Type::kNull)) return nullptr;
    if (v->type != JsonValue::Type::kString) {
      kind_wrong(*v, name, nullable ? "a sentence name or null" : "a sentence name");
      return nullptr;
    }
    if (!is_sentence_name(v->text)) {
      fail(*v, place(name) + " is not a sentence name (D<d>_S<s>): " + shown(v->text));
      return nullptr;
    }
    return v;
  }

  // Needs no conversion to the code page: a name that passed is_sentence_name() is plain ASCII.
  static std::string sentence_in(const JsonValue* v) { return v == nullptr ? "" : v->text; }

  Status& status_;
  const JsonValue& object_;
  std::string where_;
};

void read_initial(Fields& f, InitialEntry& e) {
  e.sentence = f.sentence("sentence");
  // The score may be below 0; the counts after it may not.
  e.score = f.whole("score", INT32_MIN, INT32_MAX);
  e.incoming = f.whole("incoming");
  e.outgoing = f.whole("outgoing");
  e.undirected = f.whole("undirected");
  e.relations = f.counts("relations");
  e.opening = f.text("opening");
  e.cut = f.flag("cut");
}

void read_action(Fields& f, RecordAction& a) {
  a.action = f.text("action");
  a.kind = f.word("kind", kKindWords);
  a.sentence = f.sentence("sentence");
  a.from = f.whole("from");
  a.to = f.whole("to");
  a.other = f.sentence_or_null("other");
}

void read_firing(Fields& f, RecordFiring& r) {
  // The lowest rule number is 1. The highest depends on the operator's rules, which this function
  // does not see, so read_step() tests it.
  r.rule = f.whole("rule", 1);
  r.anchor = f.sentence("anchor");
  r.anchor_at = f.whole("anchor_at");
  r.partner = f.sentence("partner");
  r.partner_at = f.whole("partner_at");
  f.objects("actions", r.actions, read_action);
  r.anchor_after = f.sentence_or_null("anchor_after");
  r.insertion_before = f.whole("insertion_before");
  r.insertion_after = f.whole("insertion_after");
  r.removed = f.strings("removed", true);
}

void read_step(Fields& f, OperatorStep& s) {
  s.name = f.text("name");
  s.line = f.whole("line");
  f.objects("rules", s.rules, [](Fields& rule, RecordRule& r) {
    r.id = rule.text("id");
    r.line = rule.whole("line");
  });
  f.objects("firings", s.firings, read_firing);
  // Runs after both lists are read, as a firing is tested against the number of rules: with 3
  // rules, rule 3 passes and rule 4 fails. explain.cc relies on this when it uses the rule's
  // number, less 1, as an index.
  for (size_t k = 0; k < s.firings.size() && f.ok(); ++k) {
    if (s.firings[k].rule > static_cast<int64_t>(s.rules.size())) {
      f.fail_at("firings", k, "rule",
                "is not the number of one of the operator's " + count_of(s.rules.size(), "rule"));
    }
  }
  f.objects("ranking_after", s.ranking_after, [](Fields& e, RankedEntry& r) {
    r.sentence = e.sentence("sentence");
    r.removed = e.flag("removed");
  });
  const JsonValue* pairs = f.object("pairs");
  if (pairs == nullptr) return;
  Fields p = f.fields(*pairs, "pairs");
  s.pairs.pairs = p.whole("count");
  s.pairs.every_pair = p.flag("every_pair");
  s.pairs.relations = p.strings("relations", false);
  p.objects("untried", s.pairs.untried, [](Fields& u, RecordUntried& r) {
    r.higher = u.sentence("higher");
    r.lower = u.sentence("lower");
    r.reason = u.word("reason", kReasonWords);
  });
}

void read_window(Fields& f, RecordWindow& w) {
  w.budget = f.whole("budget");
  w.longest_document = f.whole("longest_document");
  w.longest_document_words = f.whole("longest_document_words");
  // The threshold is the budget + 10, so its limit lies 10 above the budget's. The sum is made in
  // int64_t and does not overflow.
  w.threshold = f.whole("threshold", 0, kMaxWhole + 10);
  w.window_end = f.whole("window_end");
}

void read_members(Status& status, const JsonValue& top, ExplanationRecord& r) {
  Fields f(status, top, "");
  // Format and version are read before anything else, so that another kind of file is reported as
  // that and not by the first member it lacks. Using top.find() without a test is sound here, as
  // an ok status means that the member was found.
  if (const std::string format = f.text("format"); status.ok() && format != kRecordFormat) {
    f.fail(*top.find("format"), "it is not a record of a run's explanation: its format is " +
                                    shown(format) + ", not \"" + kRecordFormat + "\"");
  }
  if (const int64_t version = f.whole("version", 1, INT32_MAX);
      status.ok() && version != kRecordVersion) {
    f.fail(*top.find("version"), "version " + std::to_string(version) +
                                     " of the record, which this program does not read (it "
                                     "reads version " +
                                     std::to_string(kRecordVersion) + ")");
  }
  r.cluster = f.whole("cluster", 1);
  r.rate = f.rate("rate");
  r.fill_budget = f.flag("fill_budget");
  // The window is created only when the member is an object; after null r.summary stays empty,
  // which the rest of the program reads as re-ranking mode.
  if (const JsonValue* w = f.object_or_null("summary")) {
    Fields window = f.fields(*w, "summary");
    read_window(window, r.summary.emplace());
  }
  f.objects("initial_ranking", r.initial, read_initial);
  f.objects("operators", r.operators, read_step);
  f.objects("final_ranking", r.final_ranking, [](Fields& e, FinalEntry& entry) {
    entry.sentence = e.sentence("sentence");
    entry.words = e.whole("words");
    entry.removed = e.flag("removed");
  });
  // Comes last because it compares two members. An end equal to the size is allowed, as the end is
  // exclusive: 12 in a ranking of 12 entries takes in all of them.
  if (status.ok() && r.summary &&
      r.summary->window_end > static_cast<int64_t>(r.final_ranking.size())) {
    f.fail(*top.find("summary"), "summary.window_end is past the end of the final ranking: " +
                                     std::to_string(r.summary->window_end));
  }
}

}  // namespace

// The member names must match those that read_members() and its helpers ask for, because a missing
// one makes the reading fail. Their order does not matter to the reader, which finds each by name.
std::string record_json(const ExplanationRecord& r) {
  std::string out;
  // About the size it will have: some 200 bytes a sentence of each ranking.
  out.reserve(1024 + 200 * r.initial.size() * (2 + r.operators.size()));
  JsonOut j(out);
  constexpr std::string_view in = "  ";
  j.open('{');
  j.line(in);
  j.member("format", std::string_view(kRecordFormat));
  j.line(in);
  j.member("version", kRecordVersion);
  j.line(in);
  j.member("cluster", r.cluster);
  j.line(in);
  j.key("rate");
  // The rate is put in as bare digits. Written as text it would be a JSON string, which
  // Fields::rate() refuses.
  j.raw(rate_decimal(r.rate));
  j.line(in);
  j.member("fill_budget", r.fill_budget);
  j.line(in);
  j.key("summary");
  write_window(j, r.summary);
  j.line(in);
  j.lines("initial_ranking", r.initial, "    ", write_initial);
  j.line(in);
  j.lines("operators", r.operators, "    ", write_step);
  j.line(in);
  j.lines("final_ranking", r.final_ranking, "    ", write_final);
  j.end_lines(in, '}', false);
  out += '\n';
  return out;
}

Status parse_record(std::string_view json, ExplanationRecord& record) {
  JsonValue value;
  if (Status s = parse_json(json, value); !s.ok()) return s.context("not JSON");
  if (value.type != JsonValue::Type::kObject) {
    return Status::ErrorAt(StatusCode::kMalformed, value.line, "it is not a JSON object");
  }
  // Reading can stop half way, so it goes into a local record, and only a complete one is moved to
  // the caller's.
  ExplanationRecord read;
  Status status;
  read_members(status, value, read);
  if (!status.ok()) return status;
  record = std::move(read);
  return Status();
}

Status read_record(const std::string& path, ExplanationRecord& record) {
  std::string bytes;
  if (Status s = read_file(path, kDefaultMaxInputBytes, bytes); !s.ok()) {
    return s.context("cannot read the record of a run's explanation").in_file(path);
  }
  return parse_record(bytes, record).in_file(path);
}

}  // namespace tessela
