/*
 * Turns an operator file, and optionally a corpus, into a list of problems and a count for each
 * rule. check_operator_file loads the file, lets check_list and idle_operators judge the
 * operators, and with a corpus adds compare_with_corpus and dry_run. That corpus is a
 * CorpusRelationTypes filled beforehand by read_corpus_relation_types, which streams the
 * annotation files through a TypeCollector each. Relation names are compared in the code page and
 * converted to UTF-8 for display. The format functions at the end turn the plain results into
 * lines to print.
 */
#include "operators/check.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/codepage.h"
#include "base/strings.h"
#include "corpus/annotation.h"
#include "corpus/corpus.h"
#include "operators/executor.h"
#include "operators/loader.h"
#include "operators/vocabulary.h"
#include "xml/xml.h"

namespace tessela {

namespace {

// The clusters are read as a run without --slots reads them.
constexpr int32_t kDryRunSlots = 5;

// --- The operators the file yields ----------------------------------------

// What a second operator of the same name does, by the name's meaning.
std::string what_a_second_one_does(const std::string& name) {
  // The redundancy operator is left out of the menu, so the wording about the menu would be wrong
  // for it.
  if (name == kRedundancyOperator) return "both run after every preference";
  if (name == kGeneralOperator) return "the menu shows both, and either gives the general summary";
  return "the menu shows both, and choosing either runs the rules of both";
}

// whole_file is false when the loading failed; document_line is where a missing redundancy
// operator is reported, as there is no operator to point at.
void check_list(const std::string& path, const OperatorList& list, bool whole_file,
                long document_line, std::vector<CheckProblem>& problems) {
  // The names in the texts are in the code page.
  auto warn = [&](long line, const std::string& text) {
    problems.push_back({path, line, Severity::kWarning, cp1252_to_utf8(text)});
  };
  bool has_redundancy = false;
  std::unordered_map<std::string_view, size_t> first_of_name;
  for (size_t k = 0; k < list.size(); ++k) {
    const Operator_CST& op = *list[k];
    const std::string name = in_quotes(op.name);
    if (op.name == kRedundancyOperator) has_redundancy = true;
    if (op.name == kGeneralOperator && !op.rules.empty()) {
      const std::string rules = op.rules.size() == 1
                                    ? std::string("its rule never runs")
                                    : "its " + count_of(op.rules.size(), "rule") + " never run";
      warn(op.line,
           "operator " + name + " stands for the general summary, which no rule changes: " + rules);
    } else if (op.rules.empty() && op.name != kGeneralOperator) {
      warn(op.line, "operator " + name + " has no rule to run, so it changes nothing");
    }
    // The first operator of the name, found in a map so that a file of
    // many operators is checked in time that grows with their number.
    const auto [first, is_first] = first_of_name.emplace(op.name, k);
    // emplace leaves an existing entry alone, so first stays at the earliest operator: of three
    // with one name, at 0, 4 and 7, those at 4 and 7 are both compared with 0.
    if (is_first) continue;
    const size_t j = first->second;
    // Compares pointers, not contents: the same object twice is one operator listed twice, while
    // two objects of equal name are two definitions.
    if (list[j] == list[k]) {
      warn(op.line, "operator " + name + " is listed twice, by two OperatorID end tags: " +
                        (op.name == kRedundancyOperator ? "it runs twice after every preference"
                                                        : "the menu shows it twice"));
      continue;
    }
    warn(op.line, "operator " + name + " is defined again (first at line " +
                      std::to_string(list[j]->line) + "): " + what_a_second_one_does(op.name));
  }
  // In a file that breaks off, the operator may lie past the break.
  if (whole_file && !has_redundancy) {
    warn(document_line, "no operator is named " + in_quotes(kRedundancyOperator) +
                            ", so no run removes redundant sentences");
  }
}

// An operator whose rules are all kept but none can change a ranking: a
// run that chooses it stops (one without rules is told so already).
void idle_operators(const std::string& path, const OperatorList& list,
                    const OperatorFileReport& report, std::vector<CheckProblem>& problems) {
  // The names with a rule that can run, found in one pass, so that a file
  // of many operators is not searched again for each of them.
  std::unordered_set<const OperatorRule*> idle;
  for (const IdleRule& i : report.idle) {
    if (i.rule) idle.insert(i.rule.get());
  }
  // Keyed by name, not by operator, because choosing a name runs the rules of all its operators:
  // one rule that can run in either of two definitions keeps the warning from both.
  std::unordered_set<std::string_view> can_run;
  for (const auto& op : list) {
    for (const auto& rule : op->rules) {
      if (!idle.count(rule.get())) can_run.insert(op->name);
    }
  }
  std::set<std::string> told;
  for (const auto& op : list) {
    // The name enters told last, after the other tests, so an earlier definition without rules
    // does not use up the one warning its name gets.
    if (op->rules.empty() || can_run.count(op->name) || !told.insert(op->name).second) continue;
    const Status s = check_chosen_operator(list, report, op->name)
                         .followed_by("a run that chooses it stops before any work");
    if (s.ok()) continue;
    problems.push_back({path, s.line().value_or(op->line), Severity::kWarning, s.detail()});
  }
}

// --- The corpus -----------------------------------------------------------

// Collects the value of every TYPE attribute of an annotation file, and
// counts the other spellings of the counted types.
class TypeCollector {
 public:
  // Keeps references to path and corpus, so both must outlive it. One collector serves one
  // cluster's file, and all of them add to the same corpus.
  TypeCollector(const std::string& path, int32_t cluster, CorpusRelationTypes& corpus)
      : path_(path), cluster_(cluster), corpus_(corpus) {}

  // Looks at the TYPE attribute of every element, whatever the element's name, and stores the
  // value in the code page, the form in which compare_with_corpus looks up the names of the
  // conditions.
  void on_start(std::string_view, std::span<const XmlAttribute> attributes, long line, bool) {
    for (const XmlAttribute& a : attributes) {
      if (a.name != "TYPE") continue;
      std::string type = utf8_to_cp1252(a.value);
      if (std::optional<size_t> counted = resembled_counted_type(type)) {
        count_other_spelling(type, *counted, line);
      }
      corpus_.types.insert(std::move(type));
    }
  }
  void on_end(std::string_view, long) {}
  void on_text(std::string_view, long) {}
  // Damage is not handled here: read_corpus_relation_types reports it from the status of read_xml.
  void on_problem(long, std::string_view) {}

 private:
  void count_other_spelling(const std::string& type, size_t counted, long line) {
    std::vector<OtherSpelling>& all = corpus_.other_spellings;
    // all is kept sorted by spelling, so the binary search finds either the entry or the place to
    // insert it. File and line are set on insertion alone and so stay those of the first meeting.
    auto it =
        std::lower_bound(all.begin(), all.end(), type,
                         [](const OtherSpelling& o, const std::string& t) { return o.type < t; });
    if (it == all.end() || it->type != type) it = all.insert(it, {type, counted, path_, line, {}});
    // Clusters are read in order: a cluster's count is the last one.
    if (it->clusters.empty() || it->clusters.back().first != cluster_) {
      it->clusters.emplace_back(cluster_, 0);
    }
    ++it->clusters.back().second;
  }

  const std::string& path_;
  int32_t cluster_;
  CorpusRelationTypes& corpus_;
};

// The cluster numbers of the folders "C<N>" in folder, in order; nullopt
// with the reason when the folder cannot be listed whole.
std::optional<std::vector<int32_t>> cluster_numbers(const std::string& folder, const FileOps& files,
                                                    std::string& reason) {
  std::vector<FolderEntry> entries;
  if (list_folder_at(AT_FDCWD, folder.c_str(), files, entries) != 0) {
    // errno has to be read at once, before another call can change it.
    reason = std::strerror(errno);
    return std::nullopt;
  }
  std::vector<int32_t> numbers;
  for (const FolderEntry& entry : entries) {
    const std::string& name = entry.name;
    if (name.size() < 2 || name[0] != 'C') continue;
    std::optional<int32_t> n = parse_int32(name.substr(1));
    // "C01" or "C+1" is not the folder of any cluster the system opens.
    if (!n || "C" + std::to_string(*n) != name) continue;
    // A link is followed to what it names.
    bool folder_entry = entry.type == DT_DIR;
    if (entry.type == DT_LNK || entry.type == DT_UNKNOWN) {
      // Some file systems give no entry type, and a link's type says nothing of its target, so
      // stat decides. An entry it fails on is left out, like one that is no folder.
      struct stat info;
      folder_entry =
          files.stat(AT_FDCWD, (folder + name).c_str(), &info, 0) == 0 && S_ISDIR(info.st_mode);
    }
    if (folder_entry) numbers.push_back(*n);
  }
  // Sorted as numbers, so C2 comes before C12, which an order by name would reverse.
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

// "13 relations of 2 clusters (C2: 9, C12: 4)".
std::string where_used(const OtherSpelling& o) {
  int64_t relations = 0;
  std::string list;
  for (const auto& [cluster, n] : o.clusters) {
    relations += n;
    list += (list.empty() ? "C" : ", C") + std::to_string(cluster) + ": " + std::to_string(n);
  }
  return count_of(static_cast<size_t>(relations), "relation") + " of " +
         count_of(o.clusters.size(), "cluster") + " (" + list + ")";
}

void list_other_spellings(const CorpusRelationTypes& corpus, std::vector<CheckProblem>& problems) {
  for (const OtherSpelling& o : corpus.other_spellings) {
    const std::string counted = in_quotes(kCountedRelationTypes[o.counted]);
    problems.push_back({o.file, o.line, Severity::kWarning,
                        "TYPE " + shown(o.type) + " is spelt otherwise than the counted type " +
                            counted + " in " + where_used(o) + ": rules naming " + counted +
                            " do not match it and xrel.txt does not count it; tessela-batch "
                            "--canonical-types reads it as " +
                            counted});
  }
}

// Problems of the corpus go to corpus_problems and those of the operator file to problems, because
// check_operator_file sorts only the second by line.
void compare_with_corpus(const std::string& path, const OperatorFileReport& report,
                         const CorpusRelationTypes& corpus,
                         std::vector<CheckProblem>& corpus_problems,
                         std::vector<CheckProblem>& problems) {
  corpus_problems.insert(corpus_problems.end(), corpus.problems.begin(), corpus.problems.end());
  list_other_spellings(corpus, corpus_problems);
  // With no file read, corpus.types is empty, and every condition would be reported as one that
  // never holds.
  if (corpus.files_read == 0) return;
  const std::vector<std::string_view> known(corpus.types.begin(), corpus.types.end());
  for (const RelationUse& use : report.relations) {
    if (corpus.types.count(use.name)) continue;
    std::string text = "relation " + in_quotes(use.name) +
                       " is used by no annotation of the corpus, so this condition never holds";
    if (std::optional<std::string> near = nearest(use.name, known)) {
      text += "; the corpus writes " + in_quotes(*near);
    }
    problems.push_back({path, use.line, Severity::kWarning, cp1252_to_utf8(text)});
  }
}

// --- The dry run ----------------------------------------------------------

// The related pairs of G, sentence 1 the higher in the general ranking.
std::vector<std::pair<NodeId, NodeId>> related_pairs(GrafoCST& G) {
  // Has to run first: the loops below read the general ranking from ranque.
  G.operador_geral();
  // -1 marks a node that is not in ranque. It is smaller than every index, so such a partner is
  // not taken for a lower sentence.
  std::vector<int32_t> position(G.node_count(), -1);
  for (size_t i = 0; i < G.ranque.size(); ++i) position[G.ranque[i]] = static_cast<int32_t>(i);
  std::vector<std::pair<NodeId, NodeId>> pairs;
  for (size_t i = 0; i < G.ranque.size(); ++i) {
    const NodeId higher = G.ranque[i];
    std::vector<NodeId> lower;
    for (const Link& link : G.links(higher)) {
      // Takes a pair from the side of its higher sentence only, so it is counted once. With ranque
      // 4, 2, 7 and links 4-7 twice and 4-2, node 4 puts 7, 7 and 2 in lower, which sort and then
      // unique (it drops only neighbours) make 2, 7: the pairs (4, 2) and (4, 7).
      if (position[link.partner] > static_cast<int32_t>(i)) lower.push_back(link.partner);
    }
    std::sort(lower.begin(), lower.end());
    lower.erase(std::unique(lower.begin(), lower.end()), lower.end());
    for (NodeId l : lower) pairs.emplace_back(higher, l);
  }
  return pairs;
}

// left_out: a problem for each cluster that could not be read, unless the
// reading of the corpus's types has named its annotation file already.
void dry_run(const OperatorList& list, const CorpusRelationTypes& corpus, CheckReport& result,
             std::vector<CheckProblem>& left_out) {
  CorpusPairs total;
  for (const auto& op : list) {
    // The address of op inside list gives its index, which is also that of its summary:
    // check_operator_file fills operators with one entry per operator, in the order of list.
    OperatorSummary& summary = result.operators[&op - list.data()];
    // counts stays empty here, so the counting loop below passes over this operator.
    if (op->name == kGeneralOperator) continue;
    for (size_t k = 0; k < op->rules.size(); ++k) {
      const OperatorRule& rule = *op->rules[k];
      // Entry k of counts belongs to rule k, which the counting loop relies on. Its number is k +
      // 1, and holds starts at 0.
      summary.counts.push_back({rule.id, k + 1, rule.line, !rule.relations.empty(), 0});
    }
  }
  for (int32_t n : corpus.clusters) {
    GrafoCST graph(n, kDryRunSlots);
    RelationCounts counts{};
    Diagnostics quiet;  // the corpus's own problems are listed apart
    const std::string path = annotation_path(corpus.root, n);
    const bool told = std::any_of(corpus.problems.begin(), corpus.problems.end(),
                                  [&](const CheckProblem& p) { return p.file == path; });
    Status s = load_annotations(path, segmented_texts_folder(corpus.root, n), graph, counts, quiet);
    if (!s.ok()) {
      // The cluster is left out of the counts either way; told only saves a second warning about
      // the same file.
      if (told) continue;
      left_out.push_back({path, 0, Severity::kWarning,
                          "cluster " + std::to_string(n) +
                              " is left out of the counts of related pairs: " + s.message()});
      continue;
    }
    // Found once for the cluster and used for all rules, so that each count refers to the same
    // pairs and can be compared with total.pairs.
    const std::vector<std::pair<NodeId, NodeId>> pairs = related_pairs(graph);
    ++total.clusters;
    total.pairs += static_cast<int64_t>(pairs.size());
    for (size_t o = 0; o < list.size(); ++o) {
      OperatorSummary& summary = result.operators[o];
      for (size_t k = 0; k < summary.counts.size(); ++k) {
        summary.counts[k].holds +=
            static_cast<int64_t>(pairs_rule_holds_for(*list[o]->rules[k], graph, pairs));
      }
    }
  }
  // Set even when no cluster could be loaded; pairs is then 0, a case format_rule_count words on
  // its own.
  result.corpus_pairs = total;
}

}  // namespace

int CheckReport::errors() const {
  return static_cast<int>(std::count_if(problems.begin(), problems.end(), [](const auto& p) {
    return p.severity == Severity::kError;
  }));
}

Status read_corpus_relation_types(const std::string& root, CorpusRelationTypes& corpus,
                                  const FileOps& files) {
  corpus = CorpusRelationTypes();
  const std::string folder = root + kCorpusFolder + "/";
  std::string reason;
  std::optional<std::vector<int32_t>> clusters = cluster_numbers(folder, files, reason);
  if (!clusters) {
    return Status::Error(StatusCode::kCannotOpen,
                         "cannot list the corpus folder " + quoted_path(folder) + ": " + reason);
  }
  if (clusters->empty()) {
    return Status::Error("the corpus folder " + quoted_path(folder) +
                         " holds no cluster folder C<N>");
  }
  corpus.root = root;
  corpus.clusters = *clusters;
  for (int32_t n : *clusters) {
    const std::string path = annotation_path(root, n);
    TypeCollector collector(path, n, corpus);
    Status s = read_xml(path, XmlParser::kStreaming, handler_for(collector));
    // Any failure but kCannotOpen is taken as damage met while reading: the types found before it
    // stay in corpus, and the file counts as read.
    const bool opened = s.code() != StatusCode::kCannotOpen;
    if (opened) ++corpus.files_read;
    if (s.ok()) continue;
    std::string text = s.what();
    if (opened) text += "; the relation types after this line are not counted";
    corpus.problems.push_back({path, s.line().value_or(0), Severity::kWarning, std::move(text)});
  }
  return Status();
}

CheckReport check_operator_file(const std::string& path, const CheckOptions& options) {
  CheckReport result;
  OperatorList list;
  OperatorFileReport report;
  // A failed load does not end the check: the operators and findings it did yield are still
  // judged, and loaded only mutes the warning about a missing redundancy operator.
  const bool loaded = load_operator_file(path, list, report).ok();
  for (const auto& op : list) {
    // One entry per operator, repeated ones included, because dry_run finds an entry by the
    // operator's index in list.
    result.operators.push_back(
        {op->name, op->line, op->rules.size(), op->name != kRedundancyOperator, {}});
  }
  std::vector<CheckProblem> problems;
  for (const OperatorFinding& f : report.findings) {
    problems.push_back({path, f.line, f.severity, f.text});
  }
  check_list(path, list, loaded, report.document_line, problems);
  idle_operators(path, list, report, problems);
  if (options.corpus != nullptr) {
    compare_with_corpus(path, report, *options.corpus, result.problems, problems);
    // Runs after the comparison, so that its warnings follow those of corpus.problems; both end up
    // in result.problems ahead of the operator file's.
    if (!options.corpus->clusters.empty()) dry_run(list, *options.corpus, result, result.problems);
  }
  std::stable_sort(problems.begin(), problems.end(),
                   [](const CheckProblem& a, const CheckProblem& b) { return a.line < b.line; });
  result.problems.insert(result.problems.end(), problems.begin(), problems.end());
  return result;
}

std::string format_problem(const CheckProblem& problem) {
  std::string line = problem.file;
  if (problem.line > 0) line += ":" + std::to_string(problem.line);
  line += ": ";
  line += severity_label(problem.severity);
  line += ": ";
  line += problem.text;
  // Escaped as every message of every program is, once, as it is printed.
  return escaped_message(line);
}

std::string format_corpus_pairs(const CorpusPairs& pairs) {
  return "Related pairs of the corpus: " + std::to_string(pairs.pairs) + ", in " +
         count_of(pairs.clusters, "cluster") +
         " (two sentences linked by a relation; sentence 1 the higher in the general ranking)";
}

std::string format_rule_count(const RuleCount& count, const CorpusPairs& pairs) {
  // A rule with an empty id is named by its place in its operator, counted from 1: the second rule
  // is then "rule number 2".
  const std::string rule =
      "  rule " +
      (count.id.empty() ? "number " + std::to_string(count.number)
                        : in_quotes(control_escaped(cp1252_to_utf8(count.id)))) +
      " (line " + std::to_string(count.line) + "): ";
  const std::string all = std::to_string(pairs.pairs);
  std::string text;
  // Tested first: with no pairs, holds is 0 and also equals pairs.pairs, so the next two branches
  // would speak of pairs that do not exist.
  if (pairs.pairs == 0) {
    text = "the corpus has no related pair to count";
  } else if (count.holds == 0) {
    text = "holds for none of the " + all +
           " related pairs: in the order of the general ranking, it never fires";
  } else if (count.holds == pairs.pairs) {
    text = "holds for every one of the " + all + " related pairs";
  } else {
    text = "holds for " + std::to_string(count.holds) + " of the " + all + " related pairs";
  }
  // The dry run looks at related pairs only, so for a rule that asks for no relation the count
  // alone would not tell how widely it applies.
  if (!count.has_condition) text += ", and, having no condition, as well for pairs not related";
  return rule + text;
}

std::string format_summary(const OperatorSummary& summary) {
  return control_escaped(cp1252_to_utf8(summary.name)) + ": " + count_of(summary.rules, "rule") +
         (summary.in_menu ? ", in the menu" : ", not in the menu (runs after every preference)");
}

}  // namespace tessela
