#include "explain/explain.h"

#include <algorithm>
#include <cstdio>

#include "base/strings.h"
#include "corpus/annotation.h"
#include "files/text_file.h"
#include "operators/trace.h"

namespace tessela {

namespace {

// Left-aligned in width, or as long as it is.
std::string padded(std::string s, size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

std::string right(std::string s, size_t width) {
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

std::string rate_text(float rate) {
  char text[64];
  std::snprintf(text, sizeof text, "%0.2f", static_cast<double>(rate));
  return text;
}

// The opening words of a sentence, to recognise it by.
std::string opening(std::string_view text, int words = 8) {
  size_t end = 0;
  for (int w = 0; w < words && end != std::string_view::npos; ++w) {
    end = text.find(' ', end == 0 ? 0 : end + 1);
  }
  std::string out(end == std::string_view::npos ? text : text.substr(0, end));
  if (end != std::string_view::npos) out += " ...";
  return printable(out);
}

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
  std::sort(others.begin(), others.end());
  for (size_t k = 0; k < others.size(); ++k)
    rank[others[k].second] = kCountedRelationTypes.size() + k;
  return rank;
}

// "Overlap 2, Identity 1": the relations of a node by type.
void append_by_type(std::string& out, const GrafoCST& g, NodeId id,
                    const std::vector<size_t>& rank) {
  std::vector<std::pair<size_t, RelationType>> types;
  for (const Link& link : g.links(id)) types.emplace_back(rank[link.type], link.type);
  if (types.empty()) {
    out += '-';
    return;
  }
  std::sort(types.begin(), types.end());
  for (size_t k = 0; k < types.size();) {
    size_t n = 1;
    while (k + n < types.size() && types[k + n].second == types[k].second) ++n;
    if (k > 0) out += ", ";
    out += printable(g.type_name(types[k].second));
    out += ' ';
    out += std::to_string(n);
    k += n;
  }
}

class Writer {
 public:
  explicit Writer(const ExplanationInput& in)
      : in_(in), g_(*in.graph), ranks_(type_ranks(*in.graph)) {}

  std::string write() {
    line("Tessela explanation: cluster " + std::to_string(g_.nro_colecao));
    preferences();
    budget();
    initial_ranking();
    operator_runs();
    removed();
    final_ranking();
    return out_;
  }

 private:
  void line(const std::string& text = "") { append_line(out_, text); }

  std::string name(NodeId id) const { return sentence_name(g_.node(id)); }

  void preferences() {
    std::string names;
    for (const OperatorRun& run : *in_.runs) {
      if (!names.empty()) names += ", then ";
      names += in_quotes(printable(run.op->name));
    }
    line("Operators run: " + (names.empty() ? std::string("none") : names));
  }

  void budget() {
    if (in_.summary == nullptr) {
      line("No summary: the ranking was re-ranked with an external ranking");
      return;
    }
    const Budget& b = in_.summary->budget;
    std::string longest =
        b.longest_document == 0 ? "no document" : "D" + std::to_string(b.longest_document);
    line("Budget: " + std::to_string(b.words) + " words = the " +
         std::to_string(b.longest_document_words) + " words of the longest document (" + longest +
         ") x the rate " + rate_text(in_.rate) + ", cut to a whole number");
    line(
        "The window runs down the final ranking to the first entry whose words take the total "
        "past " +
        std::to_string(in_.summary->threshold) + " (the budget + 10); " +
        (in_.fill_budget ? "removed entries do not count toward it (--fill-budget)"
                         : "removed entries count toward it"));
  }

  void initial_ranking() {
    const Ranking& r = *in_.initial;
    line();
    line("Initial ranking: " + std::to_string(r.size()) +
         " entries, highest relation count first (in: the other sentence is the source; "
         "out: the target; un: undirected)");
    line("  pos  sentence    score   in  out   un  relations by type  |  opening words");
    out_.reserve(out_.size() + r.size() * 120);
    for (size_t pos = 0; pos < r.size(); ++pos) {
      const NoSENCST& node = g_.node(r[pos]);
      out_ += right(std::to_string(pos), 5);
      out_ += "  ";
      out_ += padded(name(r[pos]), 10);
      out_ += ' ';
      out_ += right(std::to_string(node.pontuacao), 6);
      for (LinkList list : {kIncoming, kOutgoing, kUndirected}) {
        out_ += ' ';
        out_ += right(std::to_string(g_.count(r[pos], list)), 4);
      }
      out_ += "  ";
      append_by_type(out_, g_, r[pos], ranks_);
      out_ += "  |  ";
      out_ += opening(node.sentenca);
      out_ += "\r\n";
    }
  }

  // "rule "identity" (line 130)": a rule by its RUID, or by its number
  // when the RUID is empty.
  static std::string rule_name(const Operator_CST& op, size_t index) {
    const OperatorRule& rule = *op.rules[index];
    const std::string id =
        rule.id.empty() ? "number " + std::to_string(index + 1) : in_quotes(printable(rule.id));
    return "rule " + id + " (line " + std::to_string(rule.line) + ")";
  }

  void operator_runs() {
    for (size_t k = 0; k < in_.runs->size(); ++k) {
      const OperatorRun& run = (*in_.runs)[k];
      line();
      line("Operator " + in_quotes(printable(run.op->name)) + " (line " +
           std::to_string(run.op->line) +
           " of the operator file): " + count_of(run.firings.size(), "firing"));
      if (k == 0) how_an_operator_runs();
      for (const Firing& f : run.firings) line("  " + firing_text(*run.op, f));
      ranking_after(run, k + 1 == in_.runs->size());
      pairs_never_tried(run);
    }
  }

  // Where "anchor" and "insertion point" are first used.
  void how_an_operator_runs() {
    for (const char* text :
         {"  How an operator runs: it takes the sentences of the ranking in turn, from the top,",
          "  as the anchor (sentence 1 of its rules), and tries its rules, in file order, on the",
          "  anchor and each sentence below it, the partner (sentence 2); a removed sentence is",
          "  neither. A partner moved up (SOBE) goes to the insertion point: just below the anchor",
          "  and the partners moved up for it before. The next anchor is the first sentence below",
          "  those, so that a sentence moved up is never an anchor itself."}) {
      line(text);
    }
  }

  std::string firing_text(const Operator_CST& op, const Firing& f) const {
    std::string text = rule_name(op, f.rule) + ": anchor " + name(f.anchor) + " at " +
                       std::to_string(f.s1_before) + ", partner " + name(f.partner) + " at " +
                       std::to_string(f.s2_before) + ": ";
    std::string done;
    for (size_t a = 0; a < f.done.size(); ++a) {
      if (!done.empty()) done += "; ";
      done += (a < f.actions.size() ? f.actions[a] : std::string()) + ": " + action_text(f.done[a]);
    }
    text += done.empty() ? std::string("no action") : done;
    if (f.anchor_after != kNoNode && f.anchor_after != f.anchor) {
      text += "; " + name(f.anchor_after) + " is the anchor from here on";
    }
    if (f.px_after != f.px_before) {
      text += "; the insertion point moves to " + std::to_string(f.px_after);
    }
    return text;
  }

  std::string action_text(const ActionDone& d) const {
    switch (d.kind) {
      case ActionKind::kMoveUp:
        return d.from == d.to ? name(d.node) + " stays at " + std::to_string(d.to) +
                                    ", where it stands already"
                              : name(d.node) + " moves up from " + std::to_string(d.from) + " to " +
                                    std::to_string(d.to);
      case ActionKind::kExchange:
        return name(d.node) + " goes to " + std::to_string(d.to) + " and " + name(d.other) +
               " to " + std::to_string(d.from);
      case ActionKind::kRemove:
        return name(d.node) + " is removed (at " + std::to_string(d.from) + ")";
    }
    return "";
  }

  void ranking_after(const OperatorRun& run, bool last) {
    const std::string op = in_quotes(printable(run.op->name));
    if (last) {
      line("  Ranking after " + op + ": the final ranking, below");
      return;
    }
    line("  Ranking after " + op + " (in parentheses: removed):");
    const Ranking& r = run.after;
    std::string row;
    for (size_t pos = 0; pos < r.size(); ++pos) {
      const std::string entry = r.marcada(pos) ? "(" + name(r[pos]) + ")" : name(r[pos]);
      row += (pos % 10 == 0 ? "  " : "") + right(std::to_string(pos), 4) + " " + padded(entry, 10);
      if (pos % 10 == 9 || pos + 1 == r.size()) {
        while (!row.empty() && row.back() == ' ') row.pop_back();
        line(row);
        row.clear();
      }
    }
  }

  static const char* why(NotTried reason) {
    switch (reason) {
      case NotTried::kSteppedOver:
        return "the scan stepped over the partner after a firing on the pair before it, so the "
               "pair went to the later rules only, or to none";
      case NotTried::kRemoved: return "one of the two was removed before the scan reached the pair";
      case NotTried::kAnchorTookOver:
        return "the higher one took the anchor's place in the middle of a scan (after a SOME 1 "
               "or a TROCA), past the sentences the scan had reached";
      case NotTried::kAnchorExchanged:
        return "the higher one was the anchor until a TROCA put its partner in its place, "
               "before the scan reached the other";
      case NotTried::kMovedUp:
        return "one of the two was moved up: a sentence moved up is never an anchor, and lands "
               "above the place the scan has reached";
      case NotTried::kPassedOver:
        return "the higher one lay among the sentences moved up for an anchor, which the next "
               "anchor is taken past";
      case NotTried::kOther: break;
    }
    return "the scan did not reach the pair";
  }

  // Listed where few: more than this many pairs of one reason are counted only.
  static constexpr size_t kListed = 10;

  void pairs_never_tried(const OperatorRun& run) {
    const PairAccount account =
        tessela::pairs_never_tried(*run.op, g_, run.before, run.after, run.firings, run.trace);
    std::string which;
    if (account.every_pair) {
      which =
          "Pairs linked by any relation (a rule has no condition, and acts on pairs not "
          "linked as well)";
    } else if (account.relations.empty()) {
      line("  Pairs linked by a relation its rules name: none in this cluster");
      return;
    } else {
      which = "Pairs linked by ";
      for (size_t k = 0; k < account.relations.size(); ++k) {
        if (k > 0) which += k + 1 == account.relations.size() ? " or " : ", ";
        which += printable(account.relations[k]);
      }
    }
    const size_t untried = account.untried.size();
    line("  " + which + ": " + std::to_string(account.pairs) +
         (account.pairs == 0 ? std::string()
          : untried == 0 ? (account.pairs == 1 ? ", put to every rule" : ", each put to every rule")
                         : "; never put to every rule: " + std::to_string(untried)));
    for (NotTried reason : {NotTried::kSteppedOver, NotTried::kRemoved, NotTried::kAnchorTookOver,
                            NotTried::kAnchorExchanged, NotTried::kMovedUp, NotTried::kPassedOver,
                            NotTried::kOther}) {
      std::vector<const UntriedPair*> pairs;
      for (const UntriedPair& p : account.untried) {
        if (p.reason == reason) pairs.push_back(&p);
      }
      if (pairs.empty()) continue;
      std::string text = "    " + std::to_string(pairs.size()) + " because " + why(reason);
      if (pairs.size() <= kListed) {
        for (size_t k = 0; k < pairs.size(); ++k) {
          text +=
              (k == 0 ? ": " : ", ") + name(pairs[k]->higher) + " with " + name(pairs[k]->lower);
        }
      }
      line(text);
    }
  }

  void removed() {
    std::vector<std::string> lines;
    for (const OperatorRun& run : *in_.runs) {
      for (const Firing& f : run.firings) {
        for (NodeId id : f.marked) {
          lines.push_back("  " + name(id) + " by " + in_quotes(printable(run.op->name)) + " " +
                          rule_name(*run.op, f.rule) + ", with anchor " + name(f.anchor) +
                          " and partner " + name(f.partner));
        }
      }
    }
    line();
    line("Removed: " + std::to_string(lines.size()) + (lines.size() == 1 ? " entry" : " entries"));
    for (const std::string& l : lines) line(l);
  }

  void final_ranking() {
    const Ranking& r = g_.ranque;
    const Summary* s = in_.summary;
    line();
    line("Final ranking: " + std::to_string(r.size()) + " entries" +
         (s ? "; the window is positions 0 to " + std::to_string(s->window_end) + " (exclusive), " +
                  std::to_string(s->sentences.size()) + " of them in the summary"
            : ""));
    line("  pos  sentence    words   total  summary");
    int64_t total = 0;
    for (size_t pos = 0; pos < r.size(); ++pos) {
      const NoSENCST& node = g_.node(r[pos]);
      const bool removed = r.marcada(pos);
      std::string words = std::to_string(node.words());
      std::string running = "";
      std::string verdict;
      if (s && pos < s->window_end) {
        if (!(in_.fill_budget && removed)) total += node.words();
        running = std::to_string(total);
        verdict = removed ? "removed" : "taken";
        if (pos + 1 == s->window_end && total > s->threshold) {
          verdict += "; the total passes " + std::to_string(s->threshold) + ": the window ends";
        }
      } else {
        verdict = removed ? "removed" : "-";
      }
      line(right(std::to_string(pos), 5) + "  " + padded(name(r[pos]), 10) + " " + right(words, 6) +
           " " + right(running, 7) + "  " + verdict);
    }
  }

  const ExplanationInput& in_;
  const GrafoCST& g_;
  const std::vector<size_t> ranks_;
  std::string out_;
};

}  // namespace

std::string sentence_name(const NoSENCST& node) {
  return "D" + std::to_string(node.nro_documento) + "_S" + std::to_string(node.nro_sentenca);
}

std::string explanation(const ExplanationInput& input) { return Writer(input).write(); }

namespace {

// "  12  D3_S4 ..." -> ("D3_S4", rest of the line)
bool ranking_line(std::string_view line, std::string& sentence, std::string_view& rest) {
  size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  size_t digits = i;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
  if (i == digits || i >= line.size() || line[i] != ' ') return false;
  while (i < line.size() && line[i] == ' ') ++i;
  size_t start = i;
  while (i < line.size() && line[i] != ' ') ++i;
  sentence = std::string(line.substr(start, i - start));
  rest = line.substr(i);
  return sentence.size() > 3 && sentence[0] == 'D';
}

}  // namespace

Status read_explanation(const std::string& path, ExplainedRanking& out) {
  out = ExplainedRanking();
  TextLines lines;
  if (Status s = read_lines(path, kDefaultMaxInputBytes, lines); !s.ok()) {
    return s.context("cannot read " + quoted_path(path));
  }
  enum { kNone, kInitial, kFinal } section = kNone;
  for (size_t k = 0; k < lines.count(); ++k) {
    std::string_view line = lines.line(k);
    if (line.rfind("Initial ranking", 0) == 0) {
      section = kInitial;
      continue;
    }
    if (line.rfind("Final ranking", 0) == 0) {
      section = kFinal;
      continue;
    }
    if (line.empty() || line[0] != ' ') {
      if (!line.empty()) section = kNone;
      continue;
    }
    std::string sentence;
    std::string_view rest;
    if (section == kNone || !ranking_line(line, sentence, rest)) continue;
    ExplainedRanking::Entry e;
    e.sentence = sentence;
    if (section == kInitial) {
      out.initial.push_back(e);
      continue;
    }
    // words, then the running total inside the window, then the verdict.
    std::vector<std::string_view> tokens;
    for (size_t i = 0; i < rest.size();) {
      while (i < rest.size() && rest[i] == ' ') ++i;
      size_t start = i;
      while (i < rest.size() && rest[i] != ' ') ++i;
      if (i > start) tokens.push_back(rest.substr(start, i - start));
    }
    const bool in_window =
        tokens.size() >= 3 && tokens[1].find_first_not_of("0123456789") == std::string_view::npos;
    const std::string_view verdict = tokens.size() >= 2 ? tokens[in_window ? 2 : 1] : "";
    e.removed = verdict.rfind("removed", 0) == 0;
    e.in_summary = verdict.rfind("taken", 0) == 0;
    out.final_ranking.push_back(e);
    if (in_window) out.window_end = out.final_ranking.size();
  }
  if (out.initial.empty() && out.final_ranking.empty()) {
    return Status::Error(StatusCode::kMalformed, "no ranking in it").in_file(path);
  }
  return Status();
}

}  // namespace tessela
