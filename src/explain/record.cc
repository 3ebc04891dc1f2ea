/*
 * Copies what a cluster's run left in memory into a record of plain values. Builder fills the
 * record part by part: the settings, the optional window, the initial ranking, one step per
 * operator run and the final ranking. Node ids become sentence names through name() on the way,
 * and rule indexes become numbers from 1. The relation breakdowns of the initial ranking share one
 * table of type ranks, worked out before its entries are filled.
 */
#include "explain/record.h"

#include <algorithm>

#include "corpus/annotation.h"

namespace tessela {

namespace {

// Where a type goes in a breakdown: the counted types in the order of the
// counts, then the others by name; one rank per type of the graph.
std::vector<size_t> type_ranks(const GrafoCST& g) {
  std::vector<std::pair<std::string_view, RelationType>> others;
  std::vector<size_t> rank(g.type_count(), 0);
  for (RelationType t = 0; t < g.type_count(); ++t) {
    const std::string_view name = g.type_name(t);
    bool counted = false;
    for (size_t i = 0; i < kCountedRelationTypes.size(); ++i) {
      if (name == kCountedRelationTypes[i]) {
        rank[t] = i;
        counted = true;
      }
    }
    if (!counted) others.emplace_back(name, t);
  }
  // The others are sorted by name and ranked after the counted types: with n counted types the
  // first gets n and the next n + 1, so none comes before a counted one.
  std::sort(others.begin(), others.end());
  for (size_t k = 0; k < others.size(); ++k)
    rank[others[k].second] = kCountedRelationTypes.size() + k;
  return rank;
}

// The relations of a node by type, in the order of rank.
std::vector<RecordTypeCount> by_type(const GrafoCST& g, NodeId id,
                                     const std::vector<size_t>& rank) {
  // Sorting by rank brings the links of one type together, and each run of equal types becomes one
  // count: ranks 0, 3, 0, 0 sort to 0, 0, 0, 3 and give counts of 3 and 1. A node without links
  // gives an empty list.
  std::vector<std::pair<size_t, RelationType>> types;
  for (const Link& link : g.links(id)) types.emplace_back(rank[link.type], link.type);
  std::sort(types.begin(), types.end());
  std::vector<RecordTypeCount> counts;
  for (size_t k = 0; k < types.size();) {
    size_t n = 1;
    while (k + n < types.size() && types[k + n].second == types[k].second) ++n;
    counts.push_back({std::string(g.type_name(types[k].second)), static_cast<int64_t>(n)});
    k += n;
  }
  return counts;
}

// The opening words of a sentence, to recognise it by: the text up to its
// eighth space, and whether it goes on past it.
void set_opening(std::string_view text, InitialEntry& entry) {
  constexpr int kWords = 8;
  size_t end = 0;
  for (int w = 0; w < kWords && end != std::string_view::npos; ++w) {
    end = text.find(' ', end == 0 ? 0 : end + 1);
  }
  // A search that finds no further space leaves npos and ends the loop; cut is then false and the
  // whole text is the opening.
  entry.cut = end != std::string_view::npos;
  entry.opening = std::string(entry.cut ? text.substr(0, end) : text);
}

// Keeps references to the input and its graph, so both must outlive build(). The graph, the
// initial ranking and the runs are dereferenced without a test and must not be null; only the
// summary may be.
class Builder {
 public:
  explicit Builder(const ExplanationInput& in) : in_(in), g_(*in.graph) {}

  ExplanationRecord build() {
    ExplanationRecord r;
    r.cluster = g_.nro_colecao;
    r.rate = in_.rate;
    r.fill_budget = in_.fill_budget;
    if (in_.summary != nullptr) r.summary = window(*in_.summary);
    r.initial = initial(*in_.initial);
    for (const OperatorRun& run : *in_.runs) r.operators.push_back(step(run));
    r.final_ranking = final_ranking(g_.ranque);
    return r;
  }

 private:
  // kNoNode becomes an empty name, which stands for no sentence throughout the record.
  std::string name(NodeId id) const { return id == kNoNode ? "" : sentence_name(g_.node(id)); }

  static RecordWindow window(const Summary& s) {
    return RecordWindow{s.budget.words, s.budget.longest_document, s.budget.longest_document_words,
                        s.threshold, static_cast<int64_t>(s.window_end)};
  }

  std::vector<InitialEntry> initial(const Ranking& r) const {
    // One table serves all the entries, as the ranks depend on the graph and not on the node.
    const std::vector<size_t> ranks = type_ranks(g_);
    std::vector<InitialEntry> entries(r.size());
    for (size_t pos = 0; pos < r.size(); ++pos) {
      InitialEntry& e = entries[pos];
      const NoSENCST& no = g_.node(r[pos]);
      e.sentence = name(r[pos]);
      e.score = no.pontuacao;
      e.incoming = g_.count(r[pos], kIncoming);
      e.outgoing = g_.count(r[pos], kOutgoing);
      e.undirected = g_.count(r[pos], kUndirected);
      e.relations = by_type(g_, r[pos], ranks);
      set_opening(no.sentenca, e);
    }
    return entries;
  }

  std::vector<RankedEntry> ranked(const Ranking& r) const {
    std::vector<RankedEntry> entries(r.size());
    for (size_t pos = 0; pos < r.size(); ++pos) entries[pos] = {name(r[pos]), r.marcada(pos)};
    return entries;
  }

  std::vector<FinalEntry> final_ranking(const Ranking& r) const {
    std::vector<FinalEntry> entries(r.size());
    for (size_t pos = 0; pos < r.size(); ++pos) {
      entries[pos] = {name(r[pos]), g_.node(r[pos]).words(), r.marcada(pos)};
    }
    return entries;
  }

  RecordAction action(const Firing& f, size_t a) const {
    const ActionDone& d = f.done[a];
    // An action done beyond the end of f.actions gets an empty name instead of a read past the
    // vector.
    return RecordAction{a < f.actions.size() ? f.actions[a] : std::string(),
                        d.kind,
                        name(d.node),
                        d.from,
                        d.to,
                        d.kind == ActionKind::kExchange ? name(d.other) : std::string()};
  }

  RecordFiring firing(const Firing& f) const {
    RecordFiring r;
    // The run's index 2 becomes rule 3; explain.cc takes the 1 off again to find the rule.
    r.rule = static_cast<int64_t>(f.rule) + 1;
    r.anchor = name(f.anchor);
    r.partner = name(f.partner);
    r.anchor_at = f.s1_before;
    r.partner_at = f.s2_before;
    for (size_t a = 0; a < f.done.size(); ++a) r.actions.push_back(action(f, a));
    r.anchor_after = name(f.anchor_after);
    r.insertion_before = f.px_before;
    r.insertion_after = f.px_after;
    for (NodeId id : f.marked) r.removed.push_back(name(id));
    return r;
  }

  RecordPairs pairs(const OperatorRun& run) const {
    // The account is worked out now, from the rankings before and after, the firings and the
    // trace, so the run must still hold them all.
    const PairAccount account =
        pairs_never_tried(*run.op, g_, run.before, run.after, run.firings, run.trace);
    RecordPairs p{static_cast<int64_t>(account.pairs), account.every_pair, account.relations, {}};
    p.untried.reserve(account.untried.size());
    for (const UntriedPair& u : account.untried) {
      p.untried.push_back({name(u.higher), name(u.lower), u.reason});
    }
    return p;
  }

  OperatorStep step(const OperatorRun& run) const {
    OperatorStep s;
    s.name = run.op->name;
    s.line = run.op->line;
    // Ids and lines are copied in file order, so that a firing's number finds its rule in the
    // record alone.
    for (const auto& rule : run.op->rules) s.rules.push_back({rule->id, rule->line});
    for (const Firing& f : run.firings) s.firings.push_back(firing(f));
    s.ranking_after = ranked(run.after);
    s.pairs = pairs(run);
    return s;
  }

  const ExplanationInput& in_;
  const GrafoCST& g_;
};

}  // namespace

// Sentence 14 of document 2 is D2_S14, the form that is_sentence_name() in record_json.cc demands
// when a record is read back.
std::string sentence_name(const NoSENCST& node) {
  return "D" + std::to_string(node.nro_documento) + "_S" + std::to_string(node.nro_sentenca);
}

ExplanationRecord explanation_record(const ExplanationInput& input) {
  return Builder(input).build();
}

}  // namespace tessela
