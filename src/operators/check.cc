#include "operators/check.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "base/codepage.h"
#include "base/strings.h"
#include "base/xml.h"
#include "corpus/corpus.h"
#include "operators/loader.h"
#include "operators/vocabulary.h"

namespace tessela {

namespace {

// --- The operators the file yields ----------------------------------------

// What a second operator of the same name does, by the name's meaning.
std::string what_a_second_one_does(const std::string& name) {
  if (name == kRedundancyOperator) return "both run after every preference";
  if (name == kGeneralOperator) return "the menu shows both, and either gives the general summary";
  return "the menu shows both, and choosing either runs the rules of both";
}

void check_list(const std::string& path, const OperatorList& list, bool whole_file,
                long document_line, std::vector<CheckProblem>& problems) {
  auto warn = [&](long line, std::string text) {
    problems.push_back({path, line, Severity::kWarning, std::move(text)});
  };
  bool has_redundancy = false;
  for (size_t k = 0; k < list.size(); ++k) {
    const Operator_CST& op = *list[k];
    const std::string name = in_quotes(op.name);
    if (op.name == kRedundancyOperator) has_redundancy = true;
    if (op.name == kGeneralOperator && !op.rules.empty()) {
      const std::string rules = op.rules.size() == 1
                                    ? std::string("its rule never runs")
                                    : "its " + count_of(op.rules.size(), "rule") + " never run";
      warn(op.line, "operator " + name +
                        " stands for the general summary, which no rule changes: " + rules);
    } else if (op.rules.empty() && op.name != kGeneralOperator) {
      warn(op.line, "operator " + name + " has no rule to run, so it changes nothing");
    }
    for (size_t j = 0; j < k; ++j) {
      if (list[j]->name != op.name) continue;
      if (list[j] == list[k]) {
        warn(op.line, "operator " + name + " is listed twice, by two OperatorID end tags: " +
                          (op.name == kRedundancyOperator
                               ? "it runs twice after every preference"
                               : "the menu shows it twice"));
        break;
      }
      warn(op.line, "operator " + name + " is defined again (first at line " +
                        std::to_string(list[j]->line) + "): " + what_a_second_one_does(op.name));
      break;
    }
  }
  // In a file that breaks off, the operator may lie past the break.
  if (whole_file && !has_redundancy) {
    warn(document_line, "no operator is named " + in_quotes(kRedundancyOperator) +
                            ", so no run removes redundant sentences");
  }
}

// --- The corpus -----------------------------------------------------------

// Collects the value of every TYPE attribute of an annotation file.
class TypeCollector {
 public:
  explicit TypeCollector(std::set<std::string>& types) : types_(types) {}

  void on_start(std::string_view, std::span<const XmlAttribute> attributes, long, bool) {
    for (const XmlAttribute& a : attributes) {
      if (a.name == "TYPE") types_.insert(utf8_to_cp1252(a.value));
    }
  }
  void on_end(std::string_view, long) {}
  void on_text(std::string_view, long) {}
  void on_problem(long, std::string_view) {}

 private:
  std::set<std::string>& types_;
};

// The cluster numbers of the folders "C<N>" in folder, in order; nullopt
// with the reason when the folder cannot be listed.
std::optional<std::vector<int32_t>> cluster_numbers(const std::string& folder,
                                                    std::string& reason) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) {
    reason = error.message();
    return std::nullopt;
  }
  std::vector<int32_t> numbers;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.size() < 2 || name[0] != 'C') continue;
    std::optional<int32_t> n = parse_int32(name.substr(1));
    // "C01" or "C+1" is not the folder of any cluster the system opens.
    if (!n || "C" + std::to_string(*n) != name) continue;
    std::error_code ignored;
    if (!it->is_directory(ignored)) continue;
    numbers.push_back(*n);
  }
  if (error) {
    reason = error.message();
    return std::nullopt;
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

void compare_with_corpus(const std::string& path, const OperatorFileReport& report,
                         std::vector<CheckProblem>& corpus_problems,
                         std::vector<CheckProblem>& problems) {
  CorpusRoot root;
  if (Status s = read_corpus_root(root); !s.ok()) {
    // The problem is listed under the file's name: the message is not to
    // name it again.
    corpus_problems.push_back({kCorpusRootFile, 0, Severity::kWarning,
                               s.what() + "; the relation names are not checked"});
    return;
  }
  CorpusRelationTypes corpus = read_corpus_relation_types(root.root);
  corpus_problems.insert(corpus_problems.end(), corpus.problems.begin(), corpus.problems.end());
  if (corpus.files_read == 0) return;
  const std::vector<std::string_view> known(corpus.types.begin(), corpus.types.end());
  for (const RelationUse& use : report.relations) {
    if (corpus.types.count(use.name)) continue;
    std::string text = "relation " + in_quotes(use.name) +
                       " is used by no annotation of the corpus, so this condition never holds";
    if (std::optional<std::string> near = nearest(use.name, known)) {
      text += "; the corpus writes " + in_quotes(*near);
    }
    problems.push_back({path, use.line, Severity::kWarning, std::move(text)});
  }
}

}  // namespace

int CheckReport::errors() const {
  return static_cast<int>(std::count_if(problems.begin(), problems.end(), [](const auto& p) {
    return p.severity == Severity::kError;
  }));
}

CorpusRelationTypes read_corpus_relation_types(const std::string& root) {
  CorpusRelationTypes corpus;
  const std::string folder = root + kCorpusFolder + "/";
  std::string reason;
  std::optional<std::vector<int32_t>> clusters = cluster_numbers(folder, reason);
  if (!clusters) {
    corpus.problems.push_back({folder, 0, Severity::kWarning,
                               "cannot list the corpus folder (named by " +
                                   quoted_path(kCorpusRootFile) + "): " + reason +
                                   "; the relation names are not checked"});
    return corpus;
  }
  if (clusters->empty()) {
    corpus.problems.push_back({folder, 0, Severity::kWarning,
                               "the corpus folder holds no cluster folder C<N>; the relation "
                               "names are not checked"});
    return corpus;
  }
  for (int32_t n : *clusters) {
    const std::string path = annotation_path(root, n);
    TypeCollector collector(corpus.types);
    Status s = read_xml(path, XmlParser::kStreaming, handler_for(collector));
    const bool opened = s.code() != StatusCode::kCannotOpen;
    if (opened) ++corpus.files_read;
    if (s.ok()) continue;
    std::string text = s.what();
    if (opened) text += "; the relation types after this line are not counted";
    corpus.problems.push_back({path, s.line().value_or(0), Severity::kWarning, std::move(text)});
  }
  return corpus;
}

CheckReport check_operator_file(const std::string& path, const CheckOptions& options) {
  CheckReport result;
  OperatorList list;
  OperatorFileReport report;
  const bool loaded = load_operator_file(path, list, report).ok();
  std::vector<CheckProblem> problems;
  for (const OperatorFinding& f : report.findings) {
    problems.push_back({path, f.line, f.severity, f.text});
  }
  check_list(path, list, loaded, report.document_line, problems);
  if (options.corpus) compare_with_corpus(path, report, result.problems, problems);
  std::stable_sort(problems.begin(), problems.end(),
                   [](const CheckProblem& a, const CheckProblem& b) { return a.line < b.line; });
  result.problems.insert(result.problems.end(), problems.begin(), problems.end());
  for (const auto& op : list) {
    result.operators.push_back(
        {op->name, op->line, op->rules.size(), op->name != kRedundancyOperator});
  }
  return result;
}

std::string format_problem(const CheckProblem& problem) {
  std::string line = problem.file;
  if (problem.line > 0) line += ":" + std::to_string(problem.line);
  line += ": ";
  line += severity_label(problem.severity);
  line += ": ";
  line += printable(problem.text);
  return line;
}

std::string format_summary(const OperatorSummary& summary) {
  return printable(summary.name) + ": " + count_of(summary.rules, "rule") +
         (summary.in_menu ? ", in the menu" : ", not in the menu (runs after every preference)");
}

}  // namespace tessela
