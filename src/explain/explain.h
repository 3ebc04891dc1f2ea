// The explanation of one cluster's run, "Explicacao.txt": why each sentence
// of the summary is where it is.
//
// It tells, in the order things happened: the word budget and how it was
// computed; the initial ranking with each entry's score broken down by
// relation type; for every operator run, how an operator runs (the anchor,
// the partner and the insertion point, defined where first used), every
// rule firing (the rule by its RUID and line, anchor and partner at their
// places, what each action moved where or removed, the anchor and the
// insertion point when they changed), the ranking the operator left, and
// the pairs that could have made its rules fire but were never put to every
// rule, counted by reason and listed where few (operators/trace.h); the
// entries removed and by which rule; and the final ranking with the summary
// window (which entries it took, which were removed, the running word total
// against the budget). Sentences are named D<d>_S<s>, as the ranking files
// name them.
//
// The sections start with fixed words ("Initial ranking", "Final ranking",
// "Operator", "Removed") and each ranking line with its position and its
// sentence, so that a program can read the file back (read_explanation).
//
// Threads: functions of their arguments and the file system (reading the
// graph may build its link index, graph.h); one graph from one thread at a
// time.
#ifndef TESSELA_EXPLAIN_EXPLAIN_H_
#define TESSELA_EXPLAIN_EXPLAIN_H_

#include <string>
#include <vector>

#include "base/status.h"
#include "graph/graph.h"
#include "ranking/preferences.h"
#include "summary/summary.h"

namespace tessela {

inline constexpr char kExplanationFile[] = "Explicacao.txt";

struct ExplanationInput {
  const GrafoCST* graph = nullptr;  // its ranque is the final ranking
  const Ranking* initial = nullptr;
  const std::vector<OperatorRun>* runs = nullptr;
  const Summary* summary = nullptr;  // null in re-ranking mode (no summary)
  float rate = 0.3f;
  bool fill_budget = false;
};

// The file's content: Windows-1252 text with CR LF line ends.
std::string explanation(const ExplanationInput& input);

// What a program reading the file back needs: both rankings by sentence
// name, the final one with its marks, and the window.
struct ExplainedRanking {
  struct Entry {
    std::string sentence;  // "D1_S2"
    bool removed = false;  // final ranking only
    bool in_summary = false;
  };
  std::vector<Entry> initial;
  std::vector<Entry> final_ranking;
  size_t window_end = 0;  // one past the last window entry of the final ranking
};

// Reads the rankings of an explanation file. Fails, naming the file, when
// it cannot be read or holds no ranking.
Status read_explanation(const std::string& path, ExplainedRanking& out);

// D<d>_S<s>
std::string sentence_name(const NoSENCST& node);

}  // namespace tessela

#endif  // TESSELA_EXPLAIN_EXPLAIN_H_
