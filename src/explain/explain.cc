/*
 * Renders one ExplanationRecord as the lines of a text report. A Writer holds a reference to the
 * record and one output string; write() runs the sections one after another, and each appends to
 * that string, so the order of the calls is the order of the report. The sections work from the
 * record alone and never go back to the graph. Operator names, relation types, RUIDs, action names
 * and opening words pass through printable() on the way out, while sentence names and numbers are
 * put in as they are.
 */
#include "explain/explain.h"

#include <cstdio>

#include "base/strings.h"
#include "files/text_file.h"

namespace tessela {

namespace {

// Left-aligned in width, or as long as it is.
std::string padded(std::string s, size_t width) {
  // Text at or over the width comes back whole, never cut: a long name pushes the later columns to
  // the right instead of losing characters.
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

// Right-aligned in width by the same rule: "42" in 5 gives three spaces and 42.
std::string right(std::string s, size_t width) {
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

// Two decimals, for reading only: a rate of 0.333 shows as 0.33, so a budget worked out by hand
// from the printed rate can differ from the recorded one (330 instead of 333 for 1000 words).
std::string rate_text(float rate) {
  char text[64];
  std::snprintf(text, sizeof text, "%0.2f", static_cast<double>(rate));
  return text;
}

// "Overlap 2, Identity 1": the relations of an entry by type.
void append_by_type(std::string& out, const std::vector<RecordTypeCount>& types) {
  // An entry without relations gets a dash, so that its column is not blank.
  if (types.empty()) {
    out += '-';
    return;
  }
  for (size_t k = 0; k < types.size(); ++k) {
    if (k > 0) out += ", ";
    out += printable(types[k].type);
    out += ' ';
    out += std::to_string(types[k].count);
  }
}

// Serves one call of write(): out_ is never cleared, so a second call would append a second report
// after the first. The record is held by reference and must outlive the Writer.
class Writer {
 public:
  explicit Writer(const ExplanationRecord& r) : r_(r) {}

  std::string write() {
    line("Tessela explanation: cluster " + std::to_string(r_.cluster));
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

  void preferences() {
    std::string names;
    for (const OperatorStep& step : r_.operators) {
      if (!names.empty()) names += ", then ";
      names += in_quotes(printable(step.name));
    }
    line("Operators run: " + (names.empty() ? std::string("none") : names));
  }

  void budget() {
    // Without a summary there is no budget to tell of. window_end() is then 0, and final_ranking()
    // leaves its running total blank.
    if (!r_.summary) {
      line("No summary: the ranking was re-ranked with an external ranking");
      return;
    }
    const RecordWindow& w = *r_.summary;
    std::string longest =
        w.longest_document == 0 ? "no document" : "D" + std::to_string(w.longest_document);
    // Both sides of the equation come from the record; the product is not computed again here.
    // With 500 words and a rate of 0.30 the budget reads 150.
    line("Budget: " + std::to_string(w.budget) + " words = the " +
         std::to_string(w.longest_document_words) + " words of the longest document (" + longest +
         ") x the rate " + rate_text(r_.rate) + ", cut to a whole number");
    line(
        "The window runs down the final ranking to the first entry whose words take the total "
        "past " +
        std::to_string(w.threshold) + " (the budget + 10); " +
        (r_.fill_budget ? "removed entries do not count toward it (--fill-budget)"
                        : "removed entries count toward it"));
  }

  void initial_ranking() {
    const std::vector<InitialEntry>& r = r_.initial;
    line();
    line("Initial ranking: " + std::to_string(r.size()) +
         " entries, highest relation count first (in: the other sentence is the source; "
         "out: the target; un: undirected)");
    line("  pos  sentence    score   in  out   un  relations by type  |  opening words");
    // 120 bytes a row is an estimate that saves regrowing the string on a large ranking; longer
    // rows still fit, as appending grows it.
    out_.reserve(out_.size() + r.size() * 120);
    for (size_t pos = 0; pos < r.size(); ++pos) {
      const InitialEntry& e = r[pos];
      out_ += right(std::to_string(pos), 5);
      out_ += "  ";
      out_ += padded(e.sentence, 10);
      out_ += ' ';
      out_ += right(std::to_string(e.score), 6);
      // The order of the three counts must match the headings in, out and un above.
      for (int64_t count : {e.incoming, e.outgoing, e.undirected}) {
        out_ += ' ';
        out_ += right(std::to_string(count), 4);
      }
      out_ += "  ";
      append_by_type(out_, e.relations);
      out_ += "  |  ";
      out_ += printable(e.opening);
      if (e.cut) out_ += " ...";
      // These rows are built straight in out_, not through line(), so the line end is written by
      // hand and must stay CR LF like the rest of the file.
      out_ += "\r\n";
    }
  }

  // "rule "identity" (line 130)": a rule by its RUID, or by its number
  // when the RUID is empty.
  static std::string rule_name(const OperatorStep& step, const RecordFiring& f) {
    // The record counts rules from 1 and the vector from 0: rule 3 is rules[2]. Nothing is checked
    // here, so f.rule must lie between 1 and the number of rules. record.cc adds 1 to the run's
    // index, and record_json.cc refuses a number outside that range.
    const RecordRule& rule = step.rules[static_cast<size_t>(f.rule - 1)];
    const std::string id =
        rule.id.empty() ? "number " + std::to_string(f.rule) : in_quotes(printable(rule.id));
    return "rule " + id + " (line " + std::to_string(rule.line) + ")";
  }

  void operator_runs() {
    for (size_t k = 0; k < r_.operators.size(); ++k) {
      const OperatorStep& step = r_.operators[k];
      line();
      line("Operator " + in_quotes(printable(step.name)) + " (line " + std::to_string(step.line) +
           " of the operator file): " + count_of(step.firings.size(), "firing"));
      if (k == 0) how_an_operator_runs();
      for (const RecordFiring& f : step.firings) line("  " + firing_text(step, f));
      ranking_after(step, k + 1 == r_.operators.size());
      pairs_never_tried(step.pairs);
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

  static std::string firing_text(const OperatorStep& step, const RecordFiring& f) {
    std::string text = rule_name(step, f) + ": anchor " + f.anchor + " at " +
                       std::to_string(f.anchor_at) + ", partner " + f.partner + " at " +
                       std::to_string(f.partner_at) + ": ";
    std::string done;
    for (const RecordAction& a : f.actions) {
      if (!done.empty()) done += "; ";
      done += printable(a.action) + ": " + action_text(a);
    }
    text += done.empty() ? std::string("no action") : done;
    // An empty anchor_after means that no anchor is left, so there is no new one to announce.
    if (!f.anchor_after.empty() && f.anchor_after != f.anchor) {
      text += "; " + f.anchor_after + " is the anchor from here on";
    }
    if (f.insertion_after != f.insertion_before) {
      text += "; the insertion point moves to " + std::to_string(f.insertion_after);
    }
    return text;
  }

  static std::string action_text(const RecordAction& a) {
    switch (a.kind) {
      // A partner that already stands at its destination has from equal to to, and is told as
      // staying there.
      case ActionKind::kMoveUp:
        return a.from == a.to
                   ? a.sentence + " stays at " + std::to_string(a.to) + ", where it stands already"
                   : a.sentence + " moves up from " + std::to_string(a.from) + " to " +
                         std::to_string(a.to);
      // The two sentences swap places, so one pair of places serves both: from 5 and to 2 puts
      // sentence at 2 and other at 5.
      case ActionKind::kExchange:
        return a.sentence + " goes to " + std::to_string(a.to) + " and " + a.other + " to " +
               std::to_string(a.from);
      case ActionKind::kRemove:
        return a.sentence + " is removed (at " + std::to_string(a.from) + ")";
    }
    // Reached only by a kind that has no case above.
    return "";
  }

  void ranking_after(const OperatorStep& step, bool last) {
    const std::string op = in_quotes(printable(step.name));
    // The last operator leaves the final ranking, which final_ranking() prints with its word
    // counts, so only a pointer to it stands here.
    if (last) {
      line("  Ranking after " + op + ": the final ranking, below");
      return;
    }
    line("  Ranking after " + op + " (in parentheses: removed):");
    const std::vector<RankedEntry>& r = step.ranking_after;
    std::string row;
    for (size_t pos = 0; pos < r.size(); ++pos) {
      const std::string entry = r[pos].removed ? "(" + r[pos].sentence + ")" : r[pos].sentence;
      row += (pos % 10 == 0 ? "  " : "") + right(std::to_string(pos), 4) + " " + padded(entry, 10);
      // A row is written at its tenth entry or at the end of the ranking: 23 entries give rows of
      // 10, 10 and 3. The padding of the last entry is stripped first, so that no line ends in
      // spaces.
      if (pos % 10 == 9 || pos + 1 == r.size()) {
        while (!row.empty() && row.back() == ' ') row.pop_back();
        line(row);
        row.clear();
      }
    }
  }

  // Each phrase follows the word "because" in pairs_never_tried() and must read on from it. kOther
  // leaves the switch and takes the general phrase at the end.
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

  void pairs_never_tried(const RecordPairs& account) {
    std::string which;
    // every_pair is tested first, and the list of relations is read only when it is false. An
    // empty list then ends the account without any counts.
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
        // The last separator is "or": two names read A or B, three read A, B or C.
        if (k > 0) which += k + 1 == account.relations.size() ? " or " : ", ";
        which += printable(account.relations[k]);
      }
    }
    const size_t untried = account.untried.size();
    // No pairs: the count stands alone. None untried: the line says that each was put to every
    // rule. Otherwise the number of untried pairs follows: 12 pairs with 3 untried read "12; never
    // put to every rule: 3".
    line("  " + which + ": " + std::to_string(account.pairs) +
         (account.pairs == 0 ? std::string()
          : untried == 0 ? (account.pairs == 1 ? ", put to every rule" : ", each put to every rule")
                         : "; never put to every rule: " + std::to_string(untried)));
    // A reason missing from this list would be counted in the line above but not explained below
    // it, so a new NotTried value has to be added here too.
    for (NotTried reason : {NotTried::kSteppedOver, NotTried::kRemoved, NotTried::kAnchorTookOver,
                            NotTried::kAnchorExchanged, NotTried::kMovedUp, NotTried::kPassedOver,
                            NotTried::kOther}) {
      std::vector<const RecordUntried*> pairs;
      for (const RecordUntried& p : account.untried) {
        if (p.reason == reason) pairs.push_back(&p);
      }
      if (pairs.empty()) continue;
      std::string text = "    " + std::to_string(pairs.size()) + " because " + why(reason);
      // Ten pairs are all listed; eleven give the number and the reason only.
      if (pairs.size() <= kListed) {
        for (size_t k = 0; k < pairs.size(); ++k) {
          text += (k == 0 ? ": " : ", ") + pairs[k]->higher + " with " + pairs[k]->lower;
        }
      }
      line(text);
    }
  }

  void removed() {
    // Collected before anything is written, because the heading gives their number. They stand in
    // the order of the operators and their firings, not of the ranking.
    std::vector<std::string> lines;
    for (const OperatorStep& step : r_.operators) {
      for (const RecordFiring& f : step.firings) {
        for (const std::string& sentence : f.removed) {
          lines.push_back("  " + sentence + " by " + in_quotes(printable(step.name)) + " " +
                          rule_name(step, f) + ", with anchor " + f.anchor + " and partner " +
                          f.partner);
        }
      }
    }
    line();
    line("Removed: " + std::to_string(lines.size()) + (lines.size() == 1 ? " entry" : " entries"));
    for (const std::string& l : lines) line(l);
  }

  // The entries of the window that are not removed.
  size_t taken() const {
    size_t n = 0;
    // The second bound keeps the loop inside the ranking even if the window's end lies past it.
    for (size_t pos = 0; pos < window_end() && pos < r_.final_ranking.size(); ++pos) {
      n += r_.final_ranking[pos].removed ? 0 : 1;
    }
    return n;
  }

  size_t window_end() const { return r_.summary ? static_cast<size_t>(r_.summary->window_end) : 0; }

  void final_ranking() {
    const std::vector<FinalEntry>& r = r_.final_ranking;
    const RecordWindow* s = r_.summary ? &*r_.summary : nullptr;
    line();
    line("Final ranking: " + std::to_string(r.size()) + " entries" +
         (s ? "; the window is positions 0 to " + std::to_string(s->window_end) + " (exclusive), " +
                  std::to_string(taken()) + " of them in the summary"
            : ""));
    line("  pos  sentence    words   total  summary");
    int64_t total = 0;
    for (size_t pos = 0; pos < r.size(); ++pos) {
      const FinalEntry& e = r[pos];
      std::string running = "";
      std::string verdict;
      if (s && pos < window_end()) {
        // With fill_budget a removed entry adds nothing and the total of the row above is
        // repeated. Entries of 40, 30 (removed) and 20 words give totals of 40, 40 and 60 with it,
        // and 40, 70 and 90 without.
        if (!(r_.fill_budget && e.removed)) total += e.words;
        running = std::to_string(total);
        verdict = e.removed ? "removed" : "taken";
        // The entry that passes the threshold is still in the window: at a threshold of 160,
        // entries of 90, 60 and 20 words reach 170 at the third, which ends it. A window that ends
        // because the ranking does gets no such note.
        if (pos + 1 == window_end() && total > s->threshold) {
          verdict += "; the total passes " + std::to_string(s->threshold) + ": the window ends";
        }
      } else {
        verdict = e.removed ? "removed" : "-";
      }
      line(right(std::to_string(pos), 5) + "  " + padded(e.sentence, 10) + " " +
           right(std::to_string(e.words), 6) + " " + right(running, 7) + "  " + verdict);
    }
  }

  const ExplanationRecord& r_;
  std::string out_;
};

}  // namespace

std::string explanation(const ExplanationRecord& record) { return Writer(record).write(); }

}  // namespace tessela
