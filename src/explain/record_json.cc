// Explicacao.json: the record as JSON, and back.
#include <cerrno>
#include <cstdlib>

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
constexpr std::pair<NotTried, const char*> kReasonWords[] = {
    {NotTried::kSteppedOver, "stepped_over"},
    {NotTried::kRemoved, "removed"},
    {NotTried::kAnchorTookOver, "anchor_took_over"},
    {NotTried::kAnchorExchanged, "anchor_exchanged"},
    {NotTried::kMovedUp, "moved_up"},
    {NotTried::kPassedOver, "passed_over"},
    {NotTried::kOther, "other"},
};

template <class T, size_t N>
const char* word_of(const std::pair<T, const char*> (&words)[N], T value) {
  for (const auto& [v, word] : words) {
    if (v == value) return word;
  }
  return words[N - 1].second;
}

// --- Writing -----------------------------------------------------------------

// Text in the code page as a JSON string.
std::string quoted(std::string_view cp1252) { return json_quoted(cp1252_to_utf8(cp1252)); }

std::string boolean(bool value) { return value ? "true" : "false"; }

// "{"a": 1, "b": 2}" from the members' names and values, in order.
std::string object(std::initializer_list<std::pair<const char*, std::string>> members) {
  std::string out = "{";
  for (const auto& [name, value] : members) {
    if (out.size() > 1) out += ", ";
    out += '"';
    out += name;
    out += "\": ";
    out += value;
  }
  return out + "}";
}

// Items on one line: ["a", "b"].
std::string inline_list(const std::vector<std::string>& items) {
  std::string out = "[";
  for (size_t k = 0; k < items.size(); ++k) out += (k == 0 ? "" : ", ") + items[k];
  return out + "]";
}

// Items an entry a line, indented for the level of the list.
template <class T, class Item>
std::string list(const std::vector<T>& items, const std::string& indent, Item item) {
  if (items.empty()) return "[]";
  std::string out = "[";
  for (size_t k = 0; k < items.size(); ++k) {
    out += (k == 0 ? "\n" : ",\n") + indent + "  ";
    out += item(items[k]);
  }
  return out + "\n" + indent + "]";
}

std::vector<std::string> quoted_all(const std::vector<std::string>& items) {
  std::vector<std::string> out;
  out.reserve(items.size());
  for (const std::string& s : items) out.push_back(quoted(s));
  return out;
}

std::string sentence_or_null(const std::string& name) {
  return name.empty() ? "null" : quoted(name);
}

std::string initial_json(const InitialEntry& e) {
  std::vector<std::string> types;
  for (const RecordTypeCount& t : e.relations) {
    types.push_back(object({{"type", quoted(t.type)}, {"count", std::to_string(t.count)}}));
  }
  return object({{"sentence", quoted(e.sentence)},
                 {"score", std::to_string(e.score)},
                 {"incoming", std::to_string(e.incoming)},
                 {"outgoing", std::to_string(e.outgoing)},
                 {"undirected", std::to_string(e.undirected)},
                 {"relations", inline_list(types)},
                 {"opening", quoted(e.opening)},
                 {"cut", boolean(e.cut)}});
}

std::string action_json(const RecordAction& a) {
  return object({{"action", quoted(a.action)},
                 {"kind", quoted(word_of(kKindWords, a.kind))},
                 {"sentence", quoted(a.sentence)},
                 {"from", std::to_string(a.from)},
                 {"to", std::to_string(a.to)},
                 {"other", sentence_or_null(a.other)}});
}

std::string firing_json(const RecordFiring& f) {
  std::vector<std::string> actions;
  for (const RecordAction& a : f.actions) actions.push_back(action_json(a));
  return object({{"rule", std::to_string(f.rule)},
                 {"rule_id", quoted(f.rule_id)},
                 {"rule_line", std::to_string(f.rule_line)},
                 {"anchor", quoted(f.anchor)},
                 {"anchor_at", std::to_string(f.anchor_at)},
                 {"partner", quoted(f.partner)},
                 {"partner_at", std::to_string(f.partner_at)},
                 {"actions", inline_list(actions)},
                 {"anchor_after", sentence_or_null(f.anchor_after)},
                 {"insertion_before", std::to_string(f.insertion_before)},
                 {"insertion_after", std::to_string(f.insertion_after)},
                 {"removed", inline_list(quoted_all(f.removed))}});
}

std::string ranked_json(const RankedEntry& e) {
  return object({{"sentence", quoted(e.sentence)}, {"removed", boolean(e.removed)}});
}

std::string pairs_json(const RecordPairs& p, const std::string& indent) {
  return "{\"pairs\": " + std::to_string(p.pairs) + ", \"every_pair\": " + boolean(p.every_pair) +
         ", \"relations\": " + inline_list(quoted_all(p.relations)) + ", \"untried\": " +
         list(p.untried, indent,
              [](const RecordUntried& u) {
                return object({{"higher", quoted(u.higher)},
                               {"lower", quoted(u.lower)},
                               {"reason", quoted(word_of(kReasonWords, u.reason))}});
              }) +
         "}";
}

std::string step_json(const OperatorStep& s) {
  const std::string in = "      ";
  return "{\n" + in + "\"name\": " + quoted(s.name) + ",\n" + in +
         "\"line\": " + std::to_string(s.line) + ",\n" + in +
         "\"firings\": " + list(s.firings, in, firing_json) + ",\n" + in +
         "\"ranking_after\": " + list(s.ranking_after, in, ranked_json) + ",\n" + in +
         "\"pairs\": " + pairs_json(s.pairs, in) + "\n    }";
}

std::string window_json(const std::optional<RecordWindow>& w) {
  if (!w) return "null";
  return object({{"budget", std::to_string(w->budget)},
                 {"longest_document", std::to_string(w->longest_document)},
                 {"longest_document_words", std::to_string(w->longest_document_words)},
                 {"threshold", std::to_string(w->threshold)},
                 {"window_end", std::to_string(w->window_end)}});
}

std::string final_json(const FinalEntry& e) {
  return object({{"sentence", quoted(e.sentence)},
                 {"words", std::to_string(e.words)},
                 {"removed", boolean(e.removed)}});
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
    char32_t c = lead;
    if (n == 2) c = (lead & 0x1F) << 6 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F);
    const bool unused =
        c >= 0x80 && c < 0xA0 && cp1252_to_unicode(static_cast<unsigned char>(c)) == c;
    if (n == 0) {  // not UTF-8, which the JSON reader never gives
      out += '?';
      ++i;
      continue;
    }
    if (n == 1 || unused) {
      out += static_cast<char>(c);
      i += n;
      continue;
    }
    out += utf8_to_cp1252(utf8.substr(i, n));
    i += n;
  }
  return out;
}

bool is_sentence_name(std::string_view name) {
  auto number = [&name](size_t& i) {
    const size_t start = i;
    while (i < name.size() && name[i] >= '0' && name[i] <= '9') ++i;
    return i > start && parse_int32(name.substr(start, i - start)).has_value();
  };
  size_t i = 1;
  return name.starts_with("D") && number(i) && name.substr(i, 2) == "_S" && number(i += 2) &&
         i == name.size();
}

// Reads the members of one object, each by name, into fields; the first
// failure of a record's reading is kept in status, at the line of the value
// that is wrong (of the object, for a member that is missing), and every
// reading after it does nothing.
class Fields {
 public:
  Fields(Status& status, const JsonValue& object, std::string where)
      : status_(status), object_(object), where_(std::move(where)) {}

  int64_t whole(const char* name, int64_t low = 0, int64_t high = kMaxWhole) {
    const JsonValue* v = get(name, JsonValue::Type::kNumber, "a whole number");
    if (v == nullptr) return 0;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(v->text.c_str(), &end, 10);
    if (errno != 0 || end != v->text.c_str() + v->text.size() || value < low || value > high) {
      fail(*v, place(name) + " is not a whole number from " + std::to_string(low) + " to " +
                   std::to_string(high) + ": " + v->text);
      return 0;
    }
    return value;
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
    if (status_.ok()) status_ = Status::ErrorAt(StatusCode::kMalformed, at.line, std::move(what));
  }

 private:
  std::string place(const char* name) const {
    return where_.empty() ? std::string(name) : where_ + "." + name;
  }

  const JsonValue* find(const char* name) {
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

  static std::string sentence_in(const JsonValue* v) { return v == nullptr ? "" : v->text; }

  Status& status_;
  const JsonValue& object_;
  std::string where_;
};

void read_initial(Fields& f, InitialEntry& e) {
  e.sentence = f.sentence("sentence");
  e.score = f.whole("score", INT32_MIN, INT32_MAX);
  e.incoming = f.whole("incoming");
  e.outgoing = f.whole("outgoing");
  e.undirected = f.whole("undirected");
  f.objects("relations", e.relations, [](Fields& t, RecordTypeCount& c) {
    c.type = t.text("type");
    c.count = t.whole("count", 1);
  });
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
  r.rule = f.whole("rule", 1);
  r.rule_id = f.text("rule_id");
  r.rule_line = f.whole("rule_line");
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
  f.objects("firings", s.firings, read_firing);
  f.objects("ranking_after", s.ranking_after, [](Fields& e, RankedEntry& r) {
    r.sentence = e.sentence("sentence");
    r.removed = e.flag("removed");
  });
  const JsonValue* pairs = f.object("pairs");
  if (pairs == nullptr) return;
  Fields p = f.fields(*pairs, "pairs");
  s.pairs.pairs = p.whole("pairs");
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
  w.threshold = f.whole("threshold", 0, kMaxWhole + 10);
  w.window_end = f.whole("window_end");
}

void read_members(Status& status, const JsonValue& top, ExplanationRecord& r) {
  Fields f(status, top, "");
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
  if (status.ok() && r.summary &&
      r.summary->window_end > static_cast<int64_t>(r.final_ranking.size())) {
    f.fail(*top.find("summary"), "summary.window_end is past the end of the final ranking: " +
                                     std::to_string(r.summary->window_end));
  }
}

}  // namespace

std::string record_json(const ExplanationRecord& r) {
  std::string out = "{\n";
  auto member = [&out](const char* name, const std::string& value, bool last = false) {
    out += "  \"" + std::string(name) + "\": " + value + (last ? "\n" : ",\n");
  };
  member("format", json_quoted(kRecordFormat));
  member("version", std::to_string(kRecordVersion));
  member("cluster", std::to_string(r.cluster));
  member("rate", rate_decimal(r.rate));
  member("fill_budget", boolean(r.fill_budget));
  member("summary", window_json(r.summary));
  member("initial_ranking", list(r.initial, "  ", initial_json));
  member("operators", list(r.operators, "  ", step_json));
  member("final_ranking", list(r.final_ranking, "  ", final_json), true);
  return out + "}\n";
}

Status parse_record(std::string_view json, ExplanationRecord& record) {
  JsonValue value;
  if (Status s = parse_json(json, value); !s.ok()) return s.context("not JSON");
  if (value.type != JsonValue::Type::kObject) {
    return Status::ErrorAt(StatusCode::kMalformed, value.line, "it is not a JSON object");
  }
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
