#include "operators/loader.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "base/codepage.h"
#include "base/strings.h"
#include "files/text_file.h"
#include "graph/graph.h"
#include "operators/action_order.h"
#include "operators/vocabulary.h"
#include "text/encoding.h"
#include "xml/xml.h"

namespace tessela {

namespace {

// The kind of group that still waits for a word. Builder's mode_ falls back to kNone once a group
// is complete, while group_.kind keeps the kind, so that a further word can be told from one that
// never had a group.
enum class Mode { kNone, kCondition, kComparison, kAction };

// Both spellings end an operator. Letter case counts: begin_operator tells of an element that
// differs from "OperatorID" in case alone, since its end tag would not pass this test.
bool is_operator_element(std::string_view name) {
  return name == "OperatorID" || name == "OperaratorID";
}

// Folds A to Z only and leaves other bytes as they are, so the result does not hang on the locale,
// and accented letters in UTF-8 or in the code page come through whole.
std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// False for equal texts: it singles out a name such as "rule", which resembles "Rule" but fails an
// exact comparison.
bool same_but_case(std::string_view a, std::string_view b) {
  return a != b && ascii_lower(a) == ascii_lower(b);
}

std::string trimmed(const std::string& word) {
  // A word of white space alone has no first letter; the early return gives an empty string and
  // keeps npos out of the arithmetic below.
  const size_t first = word.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  return word.substr(first, word.find_last_not_of(" \t\r\n") - first + 1);
}

bool one_of(std::string_view word, std::span<const std::string_view> words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// The word of candidates that word was most likely meant to be: the same
// in other letters, one a few edits away in any letters, the same letters
// in another order ("CDI" for "CID"), or one that word begins with
// ("Esquerda" for "Esq") or that begins with word.
std::optional<std::string> meant(std::string_view word,
                                 std::span<const std::string_view> candidates) {
  // The tests run from the strictest to the loosest and the first hit wins. All of them compare
  // lowered letters, but the answer is the candidate in its own spelling, ready to be shown to the
  // author.
  const std::string lower = ascii_lower(word);
  std::vector<std::string> lowered;
  for (std::string_view c : candidates) lowered.push_back(ascii_lower(c));
  for (size_t k = 0; k < candidates.size(); ++k) {
    if (lowered[k] == lower) return std::string(candidates[k]);
  }
  // The views point into lowered, which must not change while they are in use. nearest answers
  // with a lowered word, hence the search after it for the candidate it came from.
  std::vector<std::string_view> lowered_views(lowered.begin(), lowered.end());
  if (std::optional<std::string> near = nearest(lower, lowered_views)) {
    for (size_t k = 0; k < candidates.size(); ++k) {
      if (lowered[k] == *near) return std::string(candidates[k]);
    }
  }
  // Sorting takes the order of the letters out of the comparison: "cdi" and "cid" both become
  // "cdi".
  std::string sorted = lower;
  std::sort(sorted.begin(), sorted.end());
  for (size_t k = 0; k < candidates.size(); ++k) {
    std::string letters = lowered[k];
    std::sort(letters.begin(), letters.end());
    if (letters == sorted) return std::string(candidates[k]);
  }
  // Among the candidates that begin the word the longest wins, so a short one does not hide a
  // closer one. Candidates under three letters are left out, as they would begin too many words by
  // chance.
  std::optional<size_t> longest_start;
  for (size_t k = 0; k < candidates.size(); ++k) {
    if (lowered[k].size() >= 3 && lower.rfind(lowered[k], 0) == 0 &&
        (!longest_start || lowered[k].size() > lowered[*longest_start].size())) {
      longest_start = k;
    }
  }
  if (longest_start) return std::string(candidates[*longest_start]);
  // The other way round: the word is the beginning of a candidate, and the first in list order
  // wins. The floor of three letters matters here above all for an empty word, which begins every
  // candidate.
  if (lower.size() >= 3) {
    for (size_t k = 0; k < candidates.size(); ++k) {
      if (lowered[k].rfind(lower, 0) == 0) return std::string(candidates[k]);
    }
  }
  return std::nullopt;
}

// "A, B or C".
std::string either(std::span<const std::string_view> words) {
  // With three words the separators are ", " before the second and " or " before the third. One
  // word stands alone, and an empty list gives an empty text.
  std::string out;
  for (size_t k = 0; k < words.size(); ++k) {
    if (k > 0) out += k + 1 == words.size() ? " or " : ", ";
    out += words[k];
  }
  return out;
}

// How a group is named in a message, with the attribute that opens it.
const char* group_name(Mode mode) {
  switch (mode) {
    case Mode::kCondition: return "condition (CID)";
    case Mode::kComparison: return "comparison (RID)";
    case Mode::kAction: return "action (AID)";
    case Mode::kNone: break;
  }
  return "group";
}

// An element whose name says it holds prose for people (a description, a
// comment): its text is no word of the rule, and is not meant as one.
bool is_prose_element(std::string_view name) {
  static constexpr std::string_view kProse[] = {
      "desc", "coment", "comment", "note", "nota", "obs", "doc", "info", "explic", "remark",
  };
  const std::string lower = ascii_lower(name);
  for (std::string_view start : kProse) {
    if (lower.rfind(start, 0) == 0) return true;
  }
  return false;
}

// Whether word is, in any letter case, a word of some group or an
// attribute the loader reads.
bool is_keyword_in_any_case(std::string_view word) {
  const std::string lower = ascii_lower(word);
  auto in = [&](const auto& words) {
    for (const auto& w : words) {
      if (ascii_lower(w.word) == lower) return true;
    }
    return false;
  };
  return in(kDirectionWords) || in(kConditionRelationWords) || in(kComparisonWords) ||
         in(kActionWords) || in(kTargetWords) || in(kAttributeWords);
}

// A text of several words, none of them a keyword: a sentence for people.
bool reads_as_prose(std::string_view text) {
  size_t words = 0;
  size_t k = 0;
  while (k < text.size()) {
    const size_t start = text.find_first_not_of(" \t\r\n", k);
    if (start == std::string_view::npos) break;
    size_t end = text.find_first_of(" \t\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    if (is_keyword_in_any_case(text.substr(start, end - start))) return false;
    ++words;
    k = end;
  }
  return words >= 3;
}

// Whether name was probably meant to be "Redundancy": the same in other
// letters, a few letters off, or a word of the same stem ("Redundancia").
bool looks_like_redundancy(std::string_view name) {
  if (name == kRedundancyOperator) return false;
  const std::string lower = ascii_lower(name);
  const std::string meant_lower = ascii_lower(kRedundancyOperator);
  const std::string_view candidates[] = {meant_lower};
  return lower == meant_lower || lower.rfind("redund", 0) == 0 ||
         nearest(lower, candidates).has_value();
}

// libxml2's account of bytes that are not the encoding the file declares.
bool is_encoding_failure(std::string_view what) {
  return what.rfind("Input is not proper UTF-8", 0) == 0 ||
         what.rfind("Invalid bytes in character encoding", 0) == 0;
}

// The failure to read a file whose bytes are not UTF-8, as its declaration
// says, with the two ways out.
Status encoding_failure(const Status& s, const std::string& path) {
  std::string what = s.what();
  std::string bytes;
  if (size_t cut = what.find('\n'); cut != std::string::npos) {
    bytes = what.substr(cut + 1);
    what.resize(cut);
  }
  if (bytes.rfind("Bytes: ", 0) == 0) bytes = "bytes " + bytes.substr(7);
  std::string text =
      "the file is not UTF-8, the encoding its XML declaration names or, naming none, implies";
  if (!bytes.empty()) text += " (" + bytes + ")";
  text += ": it is probably Latin-1 or Windows-1252; convert it with " +
          iconv_to_utf8_command(path) +
          ", or name its encoding in the declaration: <?xml version=\"1.0\" "
          "encoding=\"windows-1252\"?>";
  return Status::ErrorAt(s.code(), s.line().value_or(0), text);
}

// The group a word of the file was read into: where it began, and what
// it has taken.
struct Group {
  // Stays set after the word that completes the group, until close_group clears it; second_word
  // needs it to say which group was already full.
  Mode kind = Mode::kNone;
  long line = 0;
  bool outside_rule = false;  // opened where no rule was open (and told so)
  // Words handed to the rule; skipped counts the refused ones. Either count above 0 keeps
  // close_group from calling the group empty.
  int stored = 0;
  int skipped = 0;
  std::string last_word;
};

// An element between its start and its end tag.
struct OpenElement {
  std::string name;
  long line = 0;
  // The flags below serve the findings alone: element_ended weighs them to tell whether the
  // element was of use, was told of already, or was passed over without a word.
  Mode group = Mode::kNone;  // the group its attribute opened
  bool in_rule = false;      // a rule was open where it starts
  bool in_group = false;     // it, or an element around it, opened a group
  bool structural = false;   // it carries OID or RUID
  bool ignored = false;      // it, or an element around it, carries an attribute told unknown
  bool holds_group = false;  // it or an element inside it opened a group
  bool told = false;         // a word of it was told of already
  bool read = false;         // a word of it was read into a group
};

class Builder {
 public:
  Builder(OperatorList& list, OperatorFileReport& report) : list_(list), report_(report) {}

  void on_start(std::string_view name, std::span<const XmlAttribute> attributes, long line,
                bool empty) {
    if (report_.document_line == 0) report_.document_line = line;
    last_line_ = line;
    OpenElement element;
    element.name = std::string(name);
    element.line = line;
    element.in_rule = rule_open();
    if (!open_.empty()) {
      element.in_group = open_.back().in_group;
      element.ignored = open_.back().ignored;
    }
    const bool lost_operator = empty && is_operator_element(name);
    const bool lost_rule = empty && name == "Rule";
    if (lost_operator) {
      note(line, Severity::kError, true,
           std::string(name) +
               " is written as an empty-element tag, so its operator is "
               "never listed; give it an end tag");
    } else if (lost_rule) {
      note(line, Severity::kError, true,
           "Rule is written as an empty-element tag, so its rule is lost; give it an end tag");
    }
    for (const XmlAttribute& a : attributes) {
      std::optional<Attribute> meaning = meaning_of(a.name, kAttributeWords);
      if (!meaning) {
        unknown_attribute(a.name, line);
        element.ignored = true;
        continue;
      }
      switch (*meaning) {
        case Attribute::kOperator:
          begin_operator(name, a.value, line, lost_operator);
          element.structural = true;
          break;
        case Attribute::kRule:
          begin_rule(name, a.value, line, lost_rule);
          element.structural = true;
          break;
        case Attribute::kCondition: open_group(Mode::kCondition, line, element); break;
        case Attribute::kComparison: open_group(Mode::kComparison, line, element); break;
        case Attribute::kAction: open_group(Mode::kAction, line, element); break;
      }
    }
    if (empty) {
      element_ended(element);
    } else {
      open_.push_back(std::move(element));
    }
  }

  // A keyword is the whole text of its node; anything else, white space
  // around a word included, leaves the open group waiting. A text before
  // any rule has begun is dropped and leaves the mode as it was.
  void on_text(std::string_view utf8, long line) {
    last_line_ = line;
    if (!rule_) return;
    const std::string word = utf8_to_cp1252(utf8);
    if (mode_ == Mode::kNone) {
      word_in_no_group(word, line);
      return;
    }
    if (rule_closed_ && !group_.outside_rule) {
      note(line, Severity::kError, true,
           in_quotes(abridged(word)) + " stands after the end of the rule of line " +
               std::to_string(rule_->line) + ", whose " + group_name(group_.kind) + " of line " +
               std::to_string(group_.line) +
               " was left waiting for it, and is taken into that rule; complete the group "
               "inside its rule");
    }
    switch (mode_) {
      case Mode::kCondition:
        if (meaning_of(word, kDirectionWords)) {
          store(kDirections, word, line);
        } else if (meaning_of(word, kConditionRelationWords)) {
          store(kRelations, word, line);
          report_.relations.push_back({line, word});
          mode_ = Mode::kNone;
        } else {
          skipped(word, line);
        }
        break;
      case Mode::kComparison:
        if (meaning_of(word, kComparisonWords)) {
          store(kComparisons, word, line);
          mode_ = Mode::kNone;
        } else {
          skipped(word, line);
        }
        break;
      case Mode::kAction:
        if (meaning_of(word, kActionWords)) {
          store(kActions, word, line);
        } else if (meaning_of(word, kTargetWords)) {
          store(kTargets, word, line);
          mode_ = Mode::kNone;
        } else {
          skipped(word, line);
        }
        break;
      case Mode::kNone: break;
    }
  }

  void on_end(std::string_view name, long line) {
    (void)line;
    // Popped by place, not by name; the test for an empty stack covers an end tag that comes with
    // nothing open.
    if (!open_.empty()) {
      OpenElement element = std::move(open_.back());
      open_.pop_back();
      element_ended(element);
    }
    // Only these names end anything, whatever attributes the element had. A rule that ends after
    // its operator was listed still joins it, since operator_ and the list share one object. With
    // no operator begun, the rule goes nowhere.
    if (name == "Rule") {
      if (!rule_ || !operator_) return;
      end_rule();
    } else if (is_operator_element(name)) {
      if (!operator_) return;
      list_.push_back(operator_);
      operator_listed_ = true;
    }
  }

  void on_problem(long line, std::string_view message) {
    tell(line, Severity::kWarning, true, std::string(message));
  }

  // The file broke off: no later word reaches the rule last closed.
  void judge_last_rule() { judge_rule(); }

  // The whole file has been read: what never reached its end tag is lost.
  void finish() {
    judge_rule();
    if (rule_ && !rule_closed_ && !rule_told_lost_) {
      note(rule_->line, Severity::kWarning, false,
           "the rule begun here never reaches a Rule end tag, so it is lost");
    }
    if (rule_ && !rule_closed_ && !rule_told_lost_) {
      idle_rule(rule_begun_in_, nullptr, "never reaches a Rule end tag");
    }
    if (operator_ && !operator_listed_ && !operator_told_lost_) {
      note(operator_->line, Severity::kWarning, false,
           "operator " + in_quotes(operator_->name) +
               " never reaches an OperatorID end tag, so it is never listed");
    }
  }

 private:
  bool rule_open() const { return rule_ && !rule_closed_; }
  bool operator_open() const { return operator_ && !operator_listed_; }

  void begin_operator(std::string_view element, std::string_view name, long line, bool lost) {
    // An operator already told lost is not told again when it goes.
    if (operator_ && !operator_listed_ && !operator_told_lost_) {
      note(line, Severity::kWarning, false,
           "this OID discards operator " + in_quotes(operator_->name) + " (line " +
               std::to_string(operator_->line) + "), which has not reached its end tag");
    }
    operator_ = std::make_shared<Operator_CST>();
    // Where an operator never listed lay before, if anywhere: its RUIDs go.
    rule_ids_.erase(operator_.get());
    operator_->name = utf8_to_cp1252(name);
    operator_->line = line;
    operator_listed_ = false;
    operator_told_lost_ = lost;
    if (looks_like_redundancy(operator_->name)) {
      note(line, Severity::kError, true,
           "operator " + in_quotes(operator_->name) + " is not " + in_quotes(kRedundancyOperator) +
               ", the one name that runs after every preference: written so, it is a preference "
               "of the menu and runs only when chosen, and no run removes redundant sentences "
               "with it; write OID=\"" +
               std::string(kRedundancyOperator) +
               "\" (a preference of its own takes a name unlike it)");
    }
    if (!lost && same_but_case(element, "OperatorID")) {
      note(line, Severity::kError, true,
           "<" + std::string(element) +
               "> is not <OperatorID>: end tags are compared with "
               "their letter case, so none lists the operator begun here; write "
               "<OperatorID OID=\"...\"> ... </OperatorID>");
      operator_told_lost_ = true;
    }
  }

  void begin_rule(std::string_view element, std::string_view id, long line, bool lost) {
    if (rule_ && !rule_closed_ && !rule_told_lost_) {
      note(line, Severity::kWarning, false,
           "this RUID discards the rule of line " + std::to_string(rule_->line) +
               ", which has not reached its end tag");
    }
    if (rule_ && !rule_closed_ && !rule_told_lost_) {
      idle_rule(rule_begun_in_, nullptr, "is discarded by a later RUID");
    }
    close_group();
    judge_rule();
    stray_before_ = stray_;
    stray_ = Stray{};
    rule_ = std::make_shared<OperatorRule>();
    action_lines_.clear();
    relation_lines_.clear();
    rule_in_.clear();
    rule_judged_ = false;
    rule_begun_in_ = operator_open() ? operator_ : nullptr;
    rule_->line = line;
    rule_->id = utf8_to_cp1252(id);
    rule_closed_ = false;
    rule_told_lost_ = lost;
    rule_opened_condition_ = false;
    if (!operator_open()) {
      std::string where =
          operator_ ? "its end tag adds it to operator " + in_quotes(operator_->name) + " (line " +
                          std::to_string(operator_->line) +
                          "), which has ended; put it inside the OperatorID element it belongs to"
                    : std::string("it is lost; put it inside an <OperatorID OID=\"...\"> element");
      note(line, Severity::kError, true, "a rule (RUID) outside any operator: " + where);
      if (!operator_) rule_told_lost_ = true;
    }
    if (!lost && same_but_case(element, "Rule")) {
      note(line, Severity::kError, true,
           "<" + std::string(element) +
               "> is not <Rule>: end tags are compared with their "
               "letter case, so none closes the rule begun here and it is lost; write "
               "<Rule RUID=\"...\"> ... </Rule>");
      rule_told_lost_ = true;
    }
    if (lost) {
      idle_rule(rule_begun_in_, nullptr, "is written as an empty-element tag");
    } else if (rule_told_lost_) {
      idle_rule(rule_begun_in_, nullptr, "never reaches a Rule end tag");
    }
  }

  void open_group(Mode kind, long line, OpenElement& element) {
    close_group();
    mode_ = kind;
    group_ = Group{kind, line, false, 0, 0, ""};
    element.group = kind;
    element.in_group = true;
    element.holds_group = true;
    for (OpenElement& around : open_) around.holds_group = true;
    if (rule_open()) {
      if (kind == Mode::kCondition) rule_opened_condition_ = true;
      return;
    }
    group_.outside_rule = true;
    if (rule_) stray_ = Stray{kind, line, rule_->line};
    // Just after a rule's end tag, within the same operator: the rule it
    // follows takes its words, and was probably the one it was meant for.
    const bool after_own_rule = rule_ && operator_open() && rule_operator_ == operator_;
    std::string where =
        after_own_rule
            ? "it stands after the end tag of the rule of line " + std::to_string(rule_->line) +
                  ", which takes its words all the same; move it inside that rule, before its "
                  "</Rule>, or into the rule it is meant for"
        : rule_ ? "its words go to the rule of line " + std::to_string(rule_->line) + " of " +
                      (rule_owner_.empty() ? std::string("no operator")
                                           : "operator " + in_quotes(rule_owner_)) +
                      ", which has ended; put it inside the Rule element it belongs to"
                : std::string("its words are dropped; put it inside a <Rule RUID=\"...\"> element");
    note(line, Severity::kError, true,
         std::string(kind == Mode::kAction ? "an " : "a ") + group_name(kind) +
             " outside any rule: " + where);
  }

  // The group in progress gives way to another, or its rule ends: a group
  // that took no word, and was told of no skipped one, tests or does
  // nothing.
  void close_group() {
    if (group_.kind == Mode::kNone) return;
    // Copied and cleared before the tests, so a group is judged once, whether another group, a new
    // rule or the rule's end tag closes it.
    const Group done = group_;
    group_ = Group{};
    if (done.stored > 0 || done.skipped > 0 || done.outside_rule || !rule_) return;
    std::string what;
    switch (done.kind) {
      case Mode::kCondition: what = "so it tests nothing"; break;
      case Mode::kComparison: what = "so the rule has no length test"; break;
      case Mode::kAction: what = "so it does nothing"; break;
      case Mode::kNone: return;
    }
    note(done.line, Severity::kError, true,
         std::string("this ") + group_name(done.kind) + " holds no word, " + what);
  }

  void store(int32_t list, const std::string& word, long line) {
    if (!open_.empty()) open_.back().read = true;
    rule_->InsertRuleElement(list, word);
    if (list == kActions) action_lines_.push_back(line);
    if (list == kRelations) relation_lines_.push_back(line);
    ++group_.stored;
    group_.last_word = word;
  }

  void element_ended(const OpenElement& e) {
    if (!e.in_rule || e.in_group || e.structural || e.holds_group || e.told || e.read ||
        e.ignored) {
      return;
    }
    if (is_operator_element(e.name) || e.name == "Rule" || !rule_) return;
    if (is_prose_element(e.name)) {
      note(e.line, Severity::kNote, false, prose_note(e.name));
      return;
    }
    note(e.line, Severity::kError, true,
         "element <" + e.name + "> in the rule of line " + std::to_string(rule_->line) +
             " carries no CID, RID or AID, so it is ignored; a rule reads only its "
             "conditions, comparisons and actions");
  }

  void end_rule() {
    close_group();
    const bool first_end = !rule_closed_;
    rule_closed_ = true;
    rule_owner_ = operator_->name;
    if (first_end) {
      rule_operator_ = operator_;
      // Told at the rule's last line, after what inside it led there.
      rule_end_line_ = std::max(last_line_, rule_->line);
      same_id_as_before();
    }
    operator_->InsertRule(rule_);
    rule_in_.push_back(operator_);
  }

  // Two rules of one operator named alike are told apart in explanations
  // by their lines alone.
  void same_id_as_before() {
    const auto [first, added] = rule_ids_[operator_.get()].emplace(rule_->id, rule_->line);
    if (added) return;
    note(rule_->line, Severity::kWarning, true,
         "RUID " + in_quotes(rule_->id) + " is the RUID of the rule of line " +
             std::to_string(first->second) + " of operator " + in_quotes(operator_->name) +
             " too: Explicacao.txt names a rule by its RUID, so give each rule of an operator a "
             "RUID of its own");
  }

  void idle_rule(const std::shared_ptr<Operator_CST>& owner,
                 const std::shared_ptr<OperatorRule>& kept, std::string why) {
    report_.idle.push_back({owner, kept, rule_->line, std::move(why)});
  }

  // The verdict on the rule last closed, once no later word can reach it:
  // whether it is refused, and what it does that its author may not
  // expect. A refused rule leaves its operator.
  void judge_rule() {
    if (!rule_ || !rule_closed_ || rule_judged_) return;
    rule_judged_ = true;
    const std::string rule = "operator " + in_quotes(rule_operator_->name) + ": the rule of line " +
                             std::to_string(rule_->line);
    const long at = rule_end_line_;
    if (std::string why = misalignment(*rule_); !why.empty()) {
      note(at, Severity::kError, true, rule + " is refused: " + why + "; it never runs");
      // Judged before any other rule joins its operators: it stands last in
      // each (an end tag with no RUID before it may list it in another, or
      // twice), as no rule but it can join one before the next RUID.
      for (const auto& op : rule_in_) {
        while (!op->rules.empty() && op->rules.back() == rule_) op->rules.pop_back();
      }
      idle_rule(rule_operator_, nullptr, "is refused: " + why);
      return;
    }
    // The general summary's rules never run (the checker says so): what
    // they would do is no matter.
    if (rule_operator_->name == kGeneralOperator) return;
    const bool never_holds = undirected_conditions();
    if (rule_->relations.empty()) no_condition(rule, at);
    if (rule_->actions.empty()) {
      note(at, Severity::kError, true, rule + " has no action, so it changes nothing");
      idle_rule(rule_operator_, rule_, "has no action");
      return;
    }
    for (const ActionNote& n : check_action_order(*rule_, action_lines_)) {
      note(n.action < action_lines_.size() ? action_lines_[n.action] : at, n.severity, true,
           n.text);
    }
    if (!has_effective_action(*rule_)) {
      idle_rule(rule_operator_, rule_, "has no action that does anything (a SOME None does not)");
    } else if (never_holds) {
      idle_rule(rule_operator_, rule_, "has a condition that never holds");
    }
  }

  // Tells each condition whose direction word asks for a source of a
  // relation that has none; true when there is one.
  bool undirected_conditions() {
    bool any = false;
    const OperatorRule& r = *rule_;
    for (size_t c = 0; c < r.relations.size() && c < r.directions.size(); ++c) {
      const std::optional<Direction> d = meaning_of(r.directions[c], kDirectionWords);
      if (!d || *d == Direction::kEitherWay || !is_undirected_type(r.relations[c])) continue;
      any = true;
      note(c < relation_lines_.size() ? relation_lines_[c] : rule_end_line_, Severity::kError, true,
           in_quotes(r.directions[c]) + " never holds for " + r.relations[c] +
               ", which is undirected (neither sentence is its source or its target), so this "
               "condition never holds and its rule never fires; write None");
    }
    return any;
  }

  // A rule without a condition acts on pairs whatever their relations.
  void no_condition(const std::string& rule, long at) {
    std::string actions;
    for (size_t a = 0; a < rule_->actions.size(); ++a) {
      if (!actions.empty()) actions += ", ";
      actions += rule_->actions[a];
      if (meaning_of(rule_->actions[a], kActionWords) == ActionKind::kRemove &&
          a < rule_->targets.size()) {
        actions += " " + rule_->targets[a];
      }
    }
    if (actions.empty()) return;  // it does nothing at all: told as having no action
    const bool compared = !rule_->comparisons.empty();
    const std::string pairs =
        compared ? "every pair whose word counts compare so" : "every pair the scan reaches";
    if (compared && !rule_opened_condition_) {
      // Written so: a test of length alone. Only the checker mentions it.
      note(at, Severity::kWarning, false,
           rule + " has no condition, only a comparison, so its actions (" + actions + ") run on " +
               pairs + ", related or not");
      return;
    }
    std::string text = rule +
                       (rule_opened_condition_ ? " is left with no condition (no word of its "
                                                 "conditions was taken)"
                                               : " has no condition") +
                       ", so its actions (" + actions + ") run on " + pairs + ", related or not";
    if (stray_before_.kind == Mode::kCondition) {
      text += "; the condition (CID) of line " + std::to_string(stray_before_.line) +
              ", before this rule's RUID, went to the rule of line " +
              std::to_string(stray_before_.rule_line) + ": move it inside this rule";
    }
    note(at, Severity::kError, true, text);
  }

  // Why the paired lists of a rule do not pair up; empty when they do.
  static std::string misalignment(const OperatorRule& r) {
    // Weighs the totals of the whole rule, not each group. Two action words with one target make a
    // mismatch; so do two directions with one relation, and when both occur the text joins them
    // with ", and ".
    std::string why;
    if (r.directions.size() != r.relations.size()) {
      why = count_of(r.directions.size(), "direction word") + " for " +
            count_of(r.relations.size(), "relation name");
    }
    if (r.actions.size() != r.targets.size()) {
      if (!why.empty()) why += ", and ";
      why += count_of(r.actions.size(), "action word") + " for " +
             count_of(r.targets.size(), "target word");
    }
    return why;
  }

  void unknown_attribute(std::string_view name, long line) {
    const std::vector<std::string_view> known = words_of(kAttributeWords);
    std::string text = "attribute " + in_quotes(abridged(name)) + " is none of " + either(known) +
                       ", so it is ignored";
    if (std::optional<std::string> near = meant(name, known)) {
      text += "; did you mean " + in_quotes(*near) + "?";
    } else {
      text +=
          "; the loader reads no other attribute, and no element name but Rule's and "
          "OperatorID's end tags";
    }
    note(line, Severity::kError, true, text);
  }

  // A text of a rule while no group waits for a word.
  void word_in_no_group(const std::string& word, long line) {
    if (!rule_open() || open_.empty()) return;
    OpenElement& holder = open_.back();
    if (holder.ignored || holder.told) return;
    holder.told = true;
    const std::string shown_word = in_quotes(abridged(word));
    if (holder.in_group && group_.kind != Mode::kNone) {
      note(line, Severity::kError, true, second_word(shown_word));
      return;
    }
    if (!holder.in_group &&
        ((is_prose_element(holder.name) && !is_keyword_in_any_case(trimmed(word))) ||
         reads_as_prose(word))) {
      note(line, Severity::kNote, false, prose_note(holder.name));
      return;
    }
    note(line, Severity::kError, true,
         shown_word + " (in <" + holder.name +
             ">) is in no condition, comparison or action, "
             "so it is dropped; a rule reads words only after a CID, RID or AID attribute, and "
             "tests only the relations of the two sentences and their word counts");
  }

  std::string prose_note(const std::string& element) const {
    return "<" + element + "> in the rule of line " + std::to_string(rule_->line) +
           " is read as a note for people: a rule reads words only after a CID, RID or AID "
           "attribute, so its text changes nothing";
  }

  // A word after the one that completed the group of the element it is in.
  std::string second_word(const std::string& word) const {
    const std::string after = " follows " + in_quotes(group_.last_word) + " in the " +
                              group_name(group_.kind) + " of line " + std::to_string(group_.line) +
                              " and is dropped; ";
    switch (group_.kind) {
      case Mode::kCondition:
        return "a condition names one relation: " + word + after +
               "for both relations to hold, give each a condition of its own (a CID each); "
               "for either, write two rules";
      case Mode::kComparison:
        return "a comparison holds one word: " + word + after +
               "it sets the word counts of the two sentences against each other, never "
               "against a number";
      case Mode::kAction:
        return "an action holds one action word and one target: " + word + after +
               "give each action an AID of its own";
      case Mode::kNone: break;
    }
    return word + after;
  }

  // A word the open group has no place for.
  void skipped(const std::string& word, long line) {
    ++group_.skipped;
    if (!open_.empty()) open_.back().read = true;
    std::vector<std::string_view> all;  // older spellings included
    std::vector<std::string_view> listed;
    std::string valid;
    std::string text = in_quotes(abridged(word));
    switch (mode_) {
      case Mode::kCondition:
        all = words_of(kDirectionWords);
        for (std::string_view r : words_of(kConditionRelationWords)) all.push_back(r);
        listed = listed_words_of(kDirectionWords);
        for (std::string_view r : listed_words_of(kConditionRelationWords)) listed.push_back(r);
        text += " is not a word of a condition and is skipped";
        valid = "a condition is a direction (" + either(listed_words_of(kDirectionWords)) +
                "), then a relation (" + either(listed_words_of(kConditionRelationWords)) + ")";
        break;
      case Mode::kComparison:
        all = words_of(kComparisonWords);
        listed = listed_words_of(kComparisonWords);
        text += " is not a comparison word and is skipped: the comparison (RID) of line " +
                std::to_string(group_.line) + " tests nothing";
        valid = "a comparison is " + either(listed) +
                ": the words of sentence 1 against those of sentence 2, never a number";
        break;
      case Mode::kAction:
        all = words_of(kActionWords);
        for (std::string_view t : words_of(kTargetWords)) all.push_back(t);
        listed = listed_words_of(kActionWords);
        for (std::string_view t : listed_words_of(kTargetWords)) listed.push_back(t);
        text += " is not a word of an action and is skipped";
        valid = "an action is " + either(listed_words_of(kActionWords)) + ", then a target (" +
                either(listed_words_of(kTargetWords)) + ")";
        break;
      case Mode::kNone: return;
    }
    const std::string inner = trimmed(word);
    if (inner != word && one_of(inner, all)) {
      text += "; write " + in_quotes(inner) + " without the white space around it";
    } else if (std::optional<std::string> near = meant(inner, listed)) {
      text += inner != word ? "; write " + in_quotes(*near) + " without the white space around it"
                            : "; did you mean " + in_quotes(*near) + "?";
    } else {
      text += "; " + valid;
    }
    note(line, Severity::kError, true, text);
  }

  // text as the loader composes it, of the file's words in Windows-1252;
  // the finding keeps it in UTF-8, as every message is kept until printed.
  void note(long line, Severity severity, bool in_runs, std::string_view text) {
    tell(line, severity, in_runs, cp1252_to_utf8(text));
  }
  void tell(long line, Severity severity, bool in_runs, std::string utf8) {
    report_.findings.push_back({line, severity, std::move(utf8), in_runs});
  }

  OperatorList& list_;
  OperatorFileReport& report_;
  std::shared_ptr<Operator_CST> operator_;
  bool operator_listed_ = false;
  bool operator_told_lost_ = false;  // opened by an empty-element tag, and told so
  std::shared_ptr<OperatorRule> rule_;
  bool rule_closed_ = false;
  bool rule_told_lost_ = false;
  bool rule_opened_condition_ = false;           // a CID was read inside the current rule
  bool rule_judged_ = false;                     // judge_rule() has given its verdict
  long rule_end_line_ = 0;                       // the last line of the rule at its first end tag
  std::shared_ptr<Operator_CST> rule_begun_in_;  // the operator open at its RUID, if any
  std::shared_ptr<Operator_CST> rule_operator_;  // the operator its end tag added it to
  std::vector<std::shared_ptr<Operator_CST>> rule_in_;  // each operator an end tag added it to
  std::vector<long> action_lines_;                      // where each action word of it stands
  std::vector<long> relation_lines_;                    // where each relation name of it stands
  // The RUIDs of each operator's rules so far, with the line of the first.
  std::unordered_map<const Operator_CST*, std::unordered_map<std::string, long>> rule_ids_;
  // A group opened outside any rule, whose words went to the rule before.
  struct Stray {
    Mode kind = Mode::kNone;
    long line = 0;
    long rule_line = 0;  // the rule that took its words
  };
  Stray stray_;             // since the current rule began
  Stray stray_before_;      // before the current rule began
  std::string rule_owner_;  // the operator the last rule closed went to
  Mode mode_ = Mode::kNone;
  Group group_;
  std::vector<OpenElement> open_;
  long last_line_ = 0;
};

// One pass over the file at path, or over bytes when they are given.
Status run_pass(XmlParser parser, const std::string& path, const std::string_view* bytes,
                OperatorList& list, OperatorFileReport& report) {
  Builder builder(list, report);
  Status s = bytes ? read_xml_bytes(*bytes, parser, handler_for(builder))
                   : read_xml(path, parser, handler_for(builder));
  if (s.ok()) {
    builder.finish();
  } else {
    // The operators closed before the break stand as a run would use them.
    builder.judge_last_rule();
  }
  return s;
}

Status load_operators(const std::string& path, const std::string_view* bytes, OperatorList& list,
                      OperatorFileReport& report) {
  // What each parser's pass built; only the pass that holds is kept.
  OperatorList built[2];
  OperatorFileReport noticed[2];
  XmlParser kept;
  Status s = read_xml_with_fallback(
      [&](XmlParser parser) {
        const size_t i = pass_index(parser);
        return run_pass(parser, path, bytes, built[i], noticed[i]);
      },
      kept);
  OperatorList& held = built[pass_index(kept)];
  OperatorFileReport& held_report = noticed[pass_index(kept)];
  // A rule's own findings are noticed once no later word can reach it: in
  // line order, they stand where they are told.
  std::stable_sort(
      held_report.findings.begin(), held_report.findings.end(),
      [](const OperatorFinding& a, const OperatorFinding& b) { return a.line < b.line; });
  if (!s.ok() && s.line() && is_encoding_failure(s.what())) s = encoding_failure(s, path);
  if (!s.ok()) {
    // The checker lists the failure among the findings, at its line.
    held_report.findings.push_back({s.line().value_or(0), Severity::kError, s.what(), false});
  }
  list.insert(list.end(), held.begin(), held.end());
  report.findings.insert(report.findings.end(), held_report.findings.begin(),
                         held_report.findings.end());
  report.relations.insert(report.relations.end(), held_report.relations.begin(),
                          held_report.relations.end());
  report.idle.insert(report.idle.end(), held_report.idle.begin(), held_report.idle.end());
  if (report.document_line == 0) report.document_line = held_report.document_line;
  return s.in_file(path);
}

}  // namespace

Status load_operator_file(const std::string& path, OperatorList& list, OperatorFileReport& report) {
  return load_operators(path, nullptr, list, report);
}

Status load_operator_text(const std::string& path, std::string_view bytes, OperatorList& list,
                          OperatorFileReport& report) {
  return load_operators(path, &bytes, list, report);
}

Status load_operator_file(const std::string& path, OperatorList& list,
                          std::vector<OperatorFinding>* findings) {
  // The full report is built even when findings is null; its relations and document line are
  // dropped here.
  OperatorFileReport report;
  Status s = load_operator_file(path, list, report);
  if (findings) {
    findings->insert(findings->end(), report.findings.begin(), report.findings.end());
  }
  return s;
}

namespace {

// The findings a run is told, once each.
void tell_run(const std::string& path, const std::vector<OperatorFinding>& findings,
              Diagnostics& diagnostics) {
  for (const OperatorFinding& f : findings) {
    if (f.in_runs) {
      diagnostics.warn_once({path, f.line}, f.text);
    }
  }
}

}  // namespace

Status load_operators_for_run(const std::string& path, OperatorList& list, Diagnostics& diagnostics,
                              OperatorFileReport* report) {
  OperatorFileReport own;
  OperatorFileReport& filled = report ? *report : own;
  const size_t from = filled.findings.size();
  Status s = load_operator_file(path, list, filled);
  tell_run(path,
           std::vector<OperatorFinding>(filled.findings.begin() + from, filled.findings.end()),
           diagnostics);
  return s;
}

Status check_chosen_operator(const OperatorList& list, const OperatorFileReport& report,
                             const std::string& name) {
  if (name == kGeneralOperator) return Status();
  std::unordered_set<const OperatorRule*> idle;
  for (const IdleRule& i : report.idle) {
    if (i.rule) idle.insert(i.rule.get());
  }
  const Operator_CST* first = nullptr;
  for (const auto& op : list) {
    if (op->name != name) continue;
    if (!first) first = op.get();
    for (const auto& rule : op->rules) {
      if (!idle.count(rule.get())) return Status();
    }
  }
  if (!first) return Status();
  std::string why;
  for (const IdleRule& i : report.idle) {
    if (!i.owner || i.owner->name != name) continue;
    why += (why.empty() ? ": " : "; ") + std::string("the rule of line ") + std::to_string(i.line) +
           " " + i.why;
  }
  if (why.empty()) why = ": it has none";
  return Status::ErrorAt(
      StatusCode::kFailed, first->line,
      cp1252_to_utf8("operator " + in_quotes(first->name) + " has no rule that can run" + why +
                     "; a run with it would give the general summary"));
}

Status OperatorLoader(OperatorList& operators, Diagnostics& diagnostics) {
  return load_operators_for_run(kOperatorFile, operators, diagnostics);
}

Status OperatorFileSnapshot::read(const std::string& path, uint64_t max_bytes,
                                  const FileOps& files) {
  path_ = path;
  bytes_.clear();
  operators_.clear();
  report_ = OperatorFileReport();
  if (Status s = read_file(path, max_bytes, bytes_, files); !s.ok()) {
    const StatusCode code = s.code() == StatusCode::kCannotOpen ? StatusCode::kCannotOpen
                            : s.code() == StatusCode::kMachine  ? StatusCode::kMachine
                                                                : StatusCode::kCannotRead;
    status_ =
        Status::Error(
            code, (code == StatusCode::kCannotOpen ? "cannot open: " : "cannot read: ") + s.what())
            .in_file(path);
    report_.findings.push_back({0, Severity::kError, status_.what(), false});
    return status_;
  }
  status_ = load_operator_text(path, bytes_, operators_, report_);
  return status_;
}

Status OperatorFileSnapshot::load(OperatorList& list, Diagnostics& diagnostics) const {
  tell_run(path_, report_.findings, diagnostics);
  list.insert(list.end(), operators_.begin(), operators_.end());
  return status_;
}

}  // namespace tessela
