// The record of one cluster's run, "Explicacao.json": the rankings before
// and after the preferences, every rule firing of every operator with what
// each action moved or removed, the pairs an operator never put to every
// rule, and the summary window, as data for programs. Explicacao.txt is a
// rendering of it for people (explain.h); the report and any script read
// the record, never that text. docs/record.md describes every member.
//
// A record holds its text (operator and relation names, RUIDs, sentences'
// opening words) in the corpus's code page, as the graph does; its file is
// UTF-8 JSON, which reads back into the same bytes. Sentences are named
// D<d>_S<s>, as the ranking files name them; places in a ranking count
// from 0.
//
// Threads: plain values and functions of their arguments (reading the
// graph may build its link index, graph.h: one graph from one thread at a
// time) and of the file system.
#ifndef TESSELA_EXPLAIN_RECORD_H_
#define TESSELA_EXPLAIN_RECORD_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "graph/graph.h"
#include "operators/executor.h"
#include "operators/trace.h"
#include "ranking/preferences.h"
#include "summary/summary.h"

namespace tessela {

inline constexpr char kRecordFile[] = "Explicacao.json";
// What the record's "format" member says, and the one version this
// program writes and reads.
inline constexpr char kRecordFormat[] = "tessela-explanation";
inline constexpr int64_t kRecordVersion = 1;

// What a run leaves of one cluster for its record.
struct ExplanationInput {
  const GrafoCST* graph = nullptr;  // its ranque is the final ranking
  const Ranking* initial = nullptr;
  const std::vector<OperatorRun>* runs = nullptr;
  const Summary* summary = nullptr;  // null in re-ranking mode (no summary)
  float rate = 0.3f;
  bool fill_budget = false;
};

struct RecordTypeCount {
  std::string type;
  int64_t count = 0;  // of the entry's relations
};

// An entry of the general ranking, with what its score is made of.
struct InitialEntry {
  std::string sentence;
  int64_t score = 0;
  // Its relations by where the other sentence stands: the source, the
  // target, neither (undirected).
  int64_t incoming = 0, outgoing = 0, undirected = 0;
  // The counted types in their order, then the others by name, each once.
  std::vector<RecordTypeCount> relations;
  std::string opening;  // the sentence's first eight words
  bool cut = false;     // the sentence goes on after them
};

struct RankedEntry {
  std::string sentence;
  bool removed = false;
};

struct FinalEntry {
  std::string sentence;
  int64_t words = 0;
  bool removed = false;
};

struct RecordAction {
  std::string action;  // as the rule names it: "SOBE", "TROCA", "SOME 2"
  ActionKind kind = ActionKind::kMoveUp;
  // What moved or was removed, and from and to where (executor.h's
  // ActionDone); other is the anchor of a TROCA, empty otherwise.
  std::string sentence;
  int64_t from = 0, to = 0;
  std::string other;
};

struct RecordRule {
  std::string id;  // its RUID; empty when it has none
  int64_t line = 0;
};

struct RecordFiring {
  int64_t rule = 0;             // its number among the operator's rules, from 1
  std::string anchor, partner;  // and their places when it fired
  int64_t anchor_at = 0, partner_at = 0;
  std::vector<RecordAction> actions;
  std::string anchor_after;  // the anchor afterwards; empty: none, past the end
  int64_t insertion_before = 0, insertion_after = 0;
  std::vector<std::string> removed;  // by its SOME actions
};

struct RecordUntried {
  std::string higher, lower;
  NotTried reason = NotTried::kOther;
};

// trace.h's PairAccount, by sentence name.
struct RecordPairs {
  int64_t pairs = 0;
  bool every_pair = false;
  std::vector<std::string> relations;
  std::vector<RecordUntried> untried;
};

struct OperatorStep {
  std::string name;
  int64_t line = 0;               // of the operator file
  std::vector<RecordRule> rules;  // in file order
  std::vector<RecordFiring> firings;
  std::vector<RankedEntry> ranking_after;
  RecordPairs pairs;
};

// The summary's budget and window.
struct RecordWindow {
  int64_t budget = 0;            // words
  int64_t longest_document = 0;  // its number; 0 when there is no document
  int64_t longest_document_words = 0;
  int64_t threshold = 0;   // the budget + 10
  int64_t window_end = 0;  // one past the window's last place in the final ranking
};

struct ExplanationRecord {
  int64_t cluster = 0;
  float rate = 0.3f;
  bool fill_budget = false;
  std::optional<RecordWindow> summary;  // none in re-ranking mode
  std::vector<InitialEntry> initial;
  std::vector<OperatorStep> operators;  // in the order they ran, Redundancy last
  std::vector<FinalEntry> final_ranking;
};

// The record of a run; it holds copies, not references into the input.
ExplanationRecord explanation_record(const ExplanationInput& input);

// The bytes of Explicacao.json: UTF-8, LF line ends, an entry a line.
std::string record_json(const ExplanationRecord& record);

// Reads a record from JSON text. Fails at the line of the value that is
// not JSON, not of its format or version, missing, of the wrong kind or
// out of its range (a sentence that is not named D<d>_S<s>, a firing of a
// rule its operator lacks, a window past the final ranking); members it
// does not know are let be. record is unchanged after a failure.
Status parse_record(std::string_view json, ExplanationRecord& record);

// The record in the file at path; a failure names the file and the line.
Status read_record(const std::string& path, ExplanationRecord& record);

// D<d>_S<s>
std::string sentence_name(const NoSENCST& node);

}  // namespace tessela

#endif  // TESSELA_EXPLAIN_RECORD_H_
