// Checking an operator file, as tessela-check does: everything the loader
// notices, what the operators it yields would do that their author may not
// expect, and, against a corpus, the conditions that name a relation no
// annotation uses (such a condition never holds on that corpus) and a dry
// run: how many related pairs of the corpus each rule's tests hold for, so
// that a rule that can never fire, or fires on every pair, stands out.
//
// The check only reads files, never writes one, and tells nothing through
// diagnostics: its results are plain values that the caller prints. Paths
// are taken as they stand, relative ones from the working folder; each
// problem names its file as the check was given it.
//
// Threads: functions of their arguments and the file system (and the XML
// reader, once init_xml() has run); safe from any thread.
#ifndef TESSELA_OPERATORS_CHECK_H_
#define TESSELA_OPERATORS_CHECK_H_

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "base/status.h"
#include "files/files.h"

namespace tessela {

struct CheckProblem {
  std::string file;  // the operator file, or a file of the corpus
  long line = 0;     // 0: the file as a whole
  Severity severity = Severity::kWarning;
  std::string text;  // UTF-8
};

// How often one rule's tests hold over the related pairs of a corpus.
struct RuleCount {
  std::string id;     // its RUID, in the code page
  size_t number = 0;  // from 1, in its operator
  long line = 0;
  bool has_condition = true;
  int64_t holds = 0;  // the related pairs its conditions and comparisons hold for
};

struct OperatorSummary {
  std::string name;
  long line = 0;
  size_t rules = 0;  // the rules it keeps (a refused rule is not one)
  bool in_menu = true;
  // With a corpus, each rule that runs ("General"'s never do), in order.
  std::vector<RuleCount> counts;
};

// The pairs the rules are counted over: every two sentences of a cluster
// linked by at least one relation, sentence 1 the higher of the two in the
// cluster's general ranking, as the first operator of a run finds them.
struct CorpusPairs {
  size_t clusters = 0;  // the clusters read
  int64_t pairs = 0;
};

struct CheckReport {
  // The problems of the corpus's files first, then those of the operator
  // file in line order (in the order found within a line).
  std::vector<CheckProblem> problems;
  // Every operator the file yields, in file order.
  std::vector<OperatorSummary> operators;
  // With a corpus: what the rules of the operators were counted over.
  std::optional<CorpusPairs> corpus_pairs;

  int errors() const;
};

// A TYPE spelt otherwise than the counted type it resembles (letter case,
// spaces, hyphens, underscores): where it is first met, and how many
// relations of each cluster it names.
struct OtherSpelling {
  std::string type;    // as the files write it, in the code page
  size_t counted = 0;  // the type it resembles: an index of kCountedRelationTypes
  std::string file;    // the annotation file it is first met in
  long line = 0;       // and the line there
  std::vector<std::pair<int32_t, int64_t>> clusters;  // cluster, relations; by cluster
};

// The relation types that the annotation files under a corpus root use:
// every cluster folder "C<N>" of root + "Lumenar 3.0/", in the order of N,
// and its "CST/Cluster<N>.xml". A file that cannot be read, or is damaged,
// is a warning; a damaged one gives the types read before the damage.
struct CorpusRelationTypes {
  std::string root;               // the corpus root, as given
  std::vector<int32_t> clusters;  // the numbers of its cluster folders, in order
  std::set<std::string> types;    // in the code page
  size_t files_read = 0;          // wholly or in part
  std::vector<CheckProblem> problems;
  std::vector<OtherSpelling> other_spellings;  // by the order of their spellings
};
// Fails, naming the folder, when root + "Lumenar 3.0/" cannot be listed or
// holds no cluster folder: there is then no corpus to check against.
Status read_corpus_relation_types(const std::string& root, CorpusRelationTypes& corpus,
                                  const FileOps& files = system_files());

struct CheckOptions {
  // Also compare the relation names of the conditions with the TYPE values
  // of this corpus, list its other spellings of the counted types, and
  // count for each rule the related pairs of its clusters that the rule's
  // tests hold for (a cluster that cannot be read is left out, with a
  // warning); null: the operator file alone. Not owned; it outlives the
  // call.
  const CorpusRelationTypes* corpus = nullptr;
};

CheckReport check_operator_file(const std::string& path, const CheckOptions& options = {});

// "FILE:LINE: warning: text", or "FILE: error: text" for the file as a
// whole, escaped as every message is (escaped_message: control bytes and
// bytes that are not UTF-8 as "\x1B").
std::string format_problem(const CheckProblem& problem);
// "Contexto: 2 rules, in the menu": the name in UTF-8, its control
// characters written out.
std::string format_summary(const OperatorSummary& summary);
// "Related pairs of the corpus: 1520, in 4 clusters (...)".
std::string format_corpus_pairs(const CorpusPairs& pairs);
// "  rule "1" (line 31): holds for 59 of the 1520 related pairs", with
// what stands out: a rule that holds for none, or for all.
std::string format_rule_count(const RuleCount& count, const CorpusPairs& pairs);

}  // namespace tessela

#endif  // TESSELA_OPERATORS_CHECK_H_
