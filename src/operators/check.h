// Checking an operator file, as tessela-check does: everything the loader
// notices, what the operators it yields would do that their author may not
// expect, and, against a corpus, the conditions that name a relation no
// annotation uses (such a condition never holds on that corpus).
//
// The check only reads files, never writes one, and tells nothing through
// diagnostics: its results are plain values that the caller prints. Paths
// are taken as they stand, relative ones from the working folder; each
// problem names its file as the check was given it.
#ifndef TESSELA_OPERATORS_CHECK_H_
#define TESSELA_OPERATORS_CHECK_H_

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "base/status.h"

namespace tessela {

struct CheckProblem {
  std::string file;  // the operator file, or a file of the corpus
  long line = 0;     // 0: the file as a whole
  Severity severity = Severity::kWarning;
  std::string text;  // UTF-8
};

struct OperatorSummary {
  std::string name;
  long line = 0;
  size_t rules = 0;  // the rules it keeps (a refused rule is not one)
  bool in_menu = true;
};

struct CheckReport {
  // The problems of the corpus's files first, then those of the operator
  // file in line order (in the order found within a line).
  std::vector<CheckProblem> problems;
  // Every operator the file yields, in file order.
  std::vector<OperatorSummary> operators;

  int errors() const;
};

// A TYPE spelt otherwise than the counted type it resembles (letter case,
// spaces, hyphens, underscores): where it is first met, and how many
// relations of each cluster it names.
struct OtherSpelling {
  std::string type;  // as the files write it, in the code page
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
  std::set<std::string> types;  // in the code page
  size_t files_read = 0;        // wholly or in part
  std::vector<CheckProblem> problems;
  std::vector<OtherSpelling> other_spellings;  // by the order of their spellings
};
// Fails, naming the folder, when root + "Lumenar 3.0/" cannot be listed or
// holds no cluster folder: there is then no corpus to check against.
Status read_corpus_relation_types(const std::string& root, CorpusRelationTypes& corpus);

struct CheckOptions {
  // Also compare the relation names of the conditions with the TYPE values
  // of this corpus, and list its other spellings of the counted types;
  // null: the operator file alone. Not owned; it outlives the call.
  const CorpusRelationTypes* corpus = nullptr;
};

CheckReport check_operator_file(const std::string& path, const CheckOptions& options = {});

// "FILE:LINE: warning: text", or "FILE: error: text" for the file as a
// whole; control characters written out ("\n", "\x1B").
std::string format_problem(const CheckProblem& problem);
// "Contexto: 2 rules, in the menu": the name in UTF-8, its control
// characters written out.
std::string format_summary(const OperatorSummary& summary);

}  // namespace tessela

#endif  // TESSELA_OPERATORS_CHECK_H_
