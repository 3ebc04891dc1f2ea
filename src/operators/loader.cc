#include "operators/loader.h"

#include <sys/stat.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/codepage.h"
#include "base/strings.h"
#include "base/xml.h"
#include "operators/vocabulary.h"

namespace tessela {

namespace {

enum class Mode { kNone, kCondition, kComparison, kAction };

bool is_operator_element(std::string_view name) {
  return name == "OperatorID" || name == "OperaratorID";
}

class Builder {
 public:
  Builder(OperatorList& list, OperatorFileReport& report) : list_(list), report_(report) {}

  void on_start(std::string_view name, std::span<const XmlAttribute> attributes, long line,
                bool empty) {
    if (report_.document_line == 0) report_.document_line = line;
    const bool lost_operator = empty && is_operator_element(name);
    const bool lost_rule = empty && name == "Rule";
    if (lost_operator) {
      note(line, Severity::kWarning, false,
           std::string(name) + " is written as an empty-element tag, so its operator is "
                               "never listed; give it an end tag");
    } else if (lost_rule) {
      note(line, Severity::kWarning, false,
           "Rule is written as an empty-element tag, so its rule is lost; give it an end tag");
    }
    for (const XmlAttribute& a : attributes) {
      if (a.name == "OID") {
        // An operator already told lost is not told again when it goes.
        if (operator_ && !operator_listed_ && !operator_told_lost_) {
          note(line, Severity::kWarning, false,
               "this OID discards operator " + in_quotes(operator_->name) + " (line " +
                   std::to_string(operator_->line) + "), which has not reached its end tag");
        }
        operator_ = std::make_shared<Operator_CST>();
        operator_->name = utf8_to_cp1252(a.value);
        operator_->line = line;
        operator_listed_ = false;
        operator_told_lost_ = lost_operator;
      } else if (a.name == "RUID") {
        if (rule_ && !rule_closed_ && !rule_told_lost_) {
          note(line, Severity::kWarning, false,
               "this RUID discards the rule of line " + std::to_string(rule_->line) +
                   ", which has not reached its end tag");
        }
        rule_ = std::make_shared<OperatorRule>();
        rule_->line = line;
        rule_closed_ = false;
        rule_told_lost_ = lost_rule;
      } else if (a.name == "CID") {
        mode_ = Mode::kCondition;
      } else if (a.name == "RID") {
        mode_ = Mode::kComparison;
      } else if (a.name == "AID") {
        mode_ = Mode::kAction;
      }
    }
  }

  // A keyword is the whole text of its node; anything else, white space
  // around a word included, leaves the open group waiting. A text before
  // any rule has begun is dropped and leaves the mode as it was.
  void on_text(std::string_view utf8, long line) {
    if (!rule_ || mode_ == Mode::kNone) return;
    const std::string word = utf8_to_cp1252(utf8);
    switch (mode_) {
      case Mode::kCondition:
        if (meaning_of(word, kDirectionWords)) {
          rule_->InsertRuleElement(kDirections, word);
        } else if (meaning_of(word, kConditionRelationWords)) {
          rule_->InsertRuleElement(kRelations, word);
          report_.relations.push_back({line, word});
          mode_ = Mode::kNone;
        } else {
          skipped(word, line, "a condition",
                  {words_of(kDirectionWords), words_of(kConditionRelationWords)});
        }
        break;
      case Mode::kComparison:
        if (meaning_of(word, kComparisonWords)) {
          rule_->InsertRuleElement(kComparisons, word);
          mode_ = Mode::kNone;
        } else {
          skipped(word, line, "a comparison", {words_of(kComparisonWords)});
        }
        break;
      case Mode::kAction:
        if (meaning_of(word, kActionWords)) {
          rule_->InsertRuleElement(kActions, word);
        } else if (meaning_of(word, kTargetWords)) {
          rule_->InsertRuleElement(kTargets, word);
          mode_ = Mode::kNone;
        } else {
          skipped(word, line, "an action", {words_of(kActionWords), words_of(kTargetWords)});
        }
        break;
      case Mode::kNone:
        break;
    }
  }

  void on_end(std::string_view name, long line) {
    if (name == "Rule") {
      if (!rule_ || !operator_) return;
      rule_closed_ = true;
      if (std::string why = misalignment(*rule_); !why.empty()) {
        note(rule_->line, Severity::kError, true,
             "operator " + in_quotes(operator_->name) + ": rule refused: " + why +
                 "; it never runs");
        return;
      }
      if (rule_->actions.empty()) {
        note(rule_->line, Severity::kWarning, false,
             "operator " + in_quotes(operator_->name) +
                 ": the rule has no action, so it changes nothing");
      }
      operator_->InsertRule(rule_);
    } else if (is_operator_element(name)) {
      if (!operator_) return;
      list_.push_back(operator_);
      operator_listed_ = true;
    }
    (void)line;
  }

  void on_problem(long line, std::string_view message) {
    note(line, Severity::kWarning, true, std::string(message));
  }

 private:
  // Why the paired lists of a rule do not pair up; empty when they do.
  static std::string misalignment(const OperatorRule& r) {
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

  // valid: the words of the groups the word could have belonged to.
  void skipped(const std::string& word, long line, const char* group,
               std::initializer_list<std::vector<std::string_view>> valid) {
    std::vector<std::string_view> candidates;
    for (const std::vector<std::string_view>& words : valid) {
      candidates.insert(candidates.end(), words.begin(), words.end());
    }
    std::string text = in_quotes(printable(abridged(word))) + " is not a word of " + group +
                       " and is skipped";
    const size_t first = word.find_first_not_of(" \t\r\n");
    const size_t last = word.find_last_not_of(" \t\r\n");
    const std::string inner =
        first == std::string::npos ? std::string() : word.substr(first, last - first + 1);
    if (inner != word && one_of_any(inner, candidates)) {
      text += "; write " + in_quotes(inner) + " without the white space around it";
    } else if (std::optional<std::string> near = nearest(word, candidates)) {
      text += "; did you mean " + in_quotes(*near) + "?";
    }
    note(line, Severity::kWarning, true, text);
  }

  static bool one_of_any(std::string_view word, const std::vector<std::string_view>& words) {
    for (std::string_view w : words) {
      if (word == w) return true;
    }
    return false;
  }

  void note(long line, Severity severity, bool in_runs, std::string text) {
    report_.findings.push_back({line, severity, std::move(text), in_runs});
  }

  OperatorList& list_;
  OperatorFileReport& report_;
  std::shared_ptr<Operator_CST> operator_;
  bool operator_listed_ = false;
  bool operator_told_lost_ = false;  // opened by an empty-element tag, and told so
  std::shared_ptr<OperatorRule> rule_;
  bool rule_closed_ = false;
  bool rule_told_lost_ = false;
  Mode mode_ = Mode::kNone;
};

Status run_pass(XmlParser parser, const std::string& path, OperatorList& list,
                OperatorFileReport& report) {
  Builder builder(list, report);
  return read_xml(path, parser, handler_for(builder));
}

}  // namespace

Status load_operator_file(const std::string& path, OperatorList& list,
                          OperatorFileReport& report) {
  // What each parser's pass built; only the pass that holds is kept.
  OperatorList built[2];
  OperatorFileReport noticed[2];
  XmlParser kept;
  Status s = read_xml_with_fallback(
      [&](XmlParser parser) {
        const size_t i = pass_index(parser);
        return run_pass(parser, path, built[i], noticed[i]);
      },
      kept);
  OperatorList& held = built[pass_index(kept)];
  OperatorFileReport& held_report = noticed[pass_index(kept)];
  if (!s.ok()) {
    // The checker lists the failure among the findings, at its line.
    held_report.findings.push_back({s.line().value_or(0), Severity::kError, s.what(), false});
  }
  list.insert(list.end(), held.begin(), held.end());
  report.findings.insert(report.findings.end(), held_report.findings.begin(),
                         held_report.findings.end());
  report.relations.insert(report.relations.end(), held_report.relations.begin(),
                          held_report.relations.end());
  if (report.document_line == 0) report.document_line = held_report.document_line;
  return s.in_file(path);
}

Status load_operator_file(const std::string& path, OperatorList& list,
                          std::vector<OperatorFinding>* findings) {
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

Status load_operators_for_run(const std::string& path, OperatorList& list,
                              Diagnostics& diagnostics) {
  std::vector<OperatorFinding> findings;
  Status s = load_operator_file(path, list, &findings);
  tell_run(path, findings, diagnostics);
  return s;
}

Status OperatorLoader(OperatorList& operators, Diagnostics& diagnostics) {
  return load_operators_for_run(kOperatorFile, operators, diagnostics);
}

namespace {

// What tells one state of the file from another.
std::optional<std::array<int64_t, 6>> stamp_of(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return std::array<int64_t, 6>{static_cast<int64_t>(info.st_dev),
                                static_cast<int64_t>(info.st_ino),
                                static_cast<int64_t>(info.st_size),
                                static_cast<int64_t>(info.st_mtim.tv_sec),
                                static_cast<int64_t>(info.st_mtim.tv_nsec),
                                static_cast<int64_t>(info.st_ctim.tv_nsec)};
}

}  // namespace

Status OperatorFileCache::load(OperatorList& list, Diagnostics& diagnostics) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::optional<std::array<int64_t, 6>> stamp = stamp_of(path_);
  if (!loaded_ || !stamp || *stamp != stamp_) {
    operators_.clear();
    OperatorFileReport report;
    status_ = load_operator_file(path_, operators_, report);
    findings_ = std::move(report.findings);
    loaded_ = stamp.has_value();
    if (stamp) stamp_ = *stamp;
  }
  tell_run(path_, findings_, diagnostics);
  list.insert(list.end(), operators_.begin(), operators_.end());
  return status_;
}

}  // namespace tessela
