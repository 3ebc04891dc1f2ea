// The summary of a cluster: the selection from the head of its ranking and
// the two summary files, which resumir joins.
//
// Threads: functions of their arguments (reading the graph may build its
// link index, graph.h); one graph from one thread at a time.
#ifndef TESSELA_SUMMARY_SUMMARY_H_
#define TESSELA_SUMMARY_SUMMARY_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/output.h"
#include "graph/graph.h"
#include "graph/length.h"

namespace tessela {

// A CST relation between a summary sentence and another summary sentence.
struct RelationNote {
  int32_t sentence;       // the other sentence's number
  int32_t document;       // and its document's
  std::string_view type;  // the type name, held by the graph
};

// A selected sentence with its notes, in the ranking order of the partners.
struct SummarySentence {
  NodeId node;
  size_t position;  // in the ranking
  std::vector<RelationNote> notes;
};

struct SummaryOptions {
  // The window counts only the words of the unmarked entries, so the
  // sentences it leaves out no longer use up the budget.
  bool fill_budget = false;
};

struct Summary {
  Budget budget;
  int64_t threshold = 0;     // budget + 10: the window ends once its words exceed it
  size_t window_end = 0;     // one past the last window entry
  int64_t window_words = 0;  // the words the window counted
  std::vector<SummarySentence> sentences;
};

// The window is the head of ranking up to and including the first entry
// that takes the running word total above budget + 10 (the whole ranking
// when none does); marked entries count toward the total unless
// fill_budget. Its unmarked entries are selected, in ranking order; each
// selected entry E gets a note for every other unmarked window entry P for
// which E.buscarrel(P) finds a relation. The result refers to the graph.
Summary select_summary(const GrafoCST& G, const Ranking& ranking, const Budget& budget,
                       const SummaryOptions& options = {});

// "<S" n "_D" d, then ":S" n "_D" d "(" relation ")" per note, then ">".
std::string tag_line(const GrafoCST& G, const SummarySentence& s);

// "resCluster<N>_TC <rate>.txt" and "resCluster<N>v1._TC<rate>.txt", rate
// printed as "%0.2f" prints TC widened to double.
std::string annotated_summary_name(int32_t cluster, float TC);
std::string plain_summary_name(int32_t cluster, float TC);

// The contents of the two files: the tag line and the sentence of each
// entry, and the sentences alone; CR LF line ends.
// Long sentences are views into G's texts (files/output.h).
FileContent annotated_summary(const GrafoCST& G, const Summary& summary);
FileContent plain_summary(const GrafoCST& G, const Summary& summary);

// The summary of G for the rate TC, selected from the head of G.ranque, and
// its two files, in folder, added to out; the result refers to the graph.
// (A free function rather than a member of the graph, so that the graph's
// folder holds nothing of the summary.)
Summary resumir(const GrafoCST& G, float TC, const std::string& folder, OutputSet& out,
                const SummaryOptions& options);

}  // namespace tessela

#endif  // TESSELA_SUMMARY_SUMMARY_H_
