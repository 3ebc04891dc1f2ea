/*
 * Turns an Experiment whose scores and statistics are already computed into two sections of HTML.
 * experiment_overview joins the means, the signature, the table of systems and the per-cluster
 * tables; the helpers below it return finished fragments that their callers concatenate, so a
 * table or div opened in one string has to be closed by a later one. A system is known by its
 * position in e.systems, and that position also indexes the means, the mean words and a cluster's
 * scores. The differences are shifted by one, because system 0 is what the others are compared
 * with. Within these arrays a measure is found by its enum value.
 */
#include "report/overview.h"

#include <algorithm>
#include <initializer_list>

#include "base/codepage.h"
#include "corpus/run_record.h"
#include "report/arcs.h"
#include "report/charts.h"
#include "report/markup.h"

namespace tessela {

namespace {

// Four decimals: those that differ between systems; csv and json keep six.
std::string four(double v) { return fixed(v, 4); }

// The sign is chosen from the unrounded value, and 0 counts as positive: 0.01234 gives "+0.0123"
// and 0 gives "+0.0000". A negative number brings its own minus from fixed.
std::string signed_four(double v) { return (v >= 0 ? "+" : "") + fixed(v, 4); }

std::string interval(const Estimate& e) {
  // The three escaped bytes are an en dash in UTF-8. The space after \x93 also ends the escape,
  // which would otherwise take in a hexadecimal digit that followed it.
  return fixed(e.low, 4) + " \xE2\x80\x93 " + fixed(e.high, 4);
}

// Takes a fraction, not a percentage: 0.973 becomes "97.3%".
std::string percent(double share) { return fixed(share * 100, 1) + "%"; }

const std::vector<Measure>& measures_of(const Experiment& e) {
  // A reference into the experiment, valid as long as e is. The order of this vector is the order
  // of the rows and of the measure tabs.
  return e.evaluation.settings.measures;
}

// The mean of one cluster has no interval worth drawing: every resample
// is that cluster.
bool with_intervals(const Experiment& e) { return e.evaluation.clusters.size() > 1; }

// The upper bound is shown apart, as the ceiling, never as a contender.
bool is_ceiling(const System& s) { return s.baseline == Baseline::kOracle; }

// Ready-made HTML for the cells that would hold an interval or a share of resamples; it must reach
// the page without further escaping.
const char kNoInterval[] = "<span class=\"none\" title=\"one cluster: no interval\">&ndash;</span>";

// --- The systems ---------------------------------------------------------

std::string length_in_force(const ScoringSettings& settings) {
  if (settings.length == LengthRule::kMaxWords) {
    return std::to_string(settings.max_words) + " words (--max-words)";
  }
  return "the words of the first system&#39;s summary in the cluster";
}

// How summaries shorter than the length are scored.
std::string fill_text(const ScoringSettings& settings) {
  // With LengthRule::kNone there is no length to fall short of, so the fill goes unmentioned even
  // when it is set.
  if (!settings.fill || settings.length == LengthRule::kNone) return "";
  return " Every summary shorter than the length is filled from its run&#39;s final ranking "
         "before the cut (--fill).";
}

std::string baseline_made(Baseline baseline, const ScoringSettings& settings) {
  // The common end of the three descriptions. It starts with a comma and brings the full stop, so
  // the texts below stop without punctuation: with max_words at 100 and no fill it reads ", at 100
  // words (--max-words).".
  const std::string length = ", at " + length_in_force(settings) + "." + fill_text(settings);
  switch (baseline) {
    case Baseline::kLead:
      return "Baseline from each cluster&#39;s texts: the first sentence of each document, then "
             "the second of each, and so on" +
             length;
    case Baseline::kRandom:
      return "Baseline from each cluster&#39;s texts: sentences in an order drawn from the seed, "
             "its scores the mean of " +
             std::to_string(kRandomDraws) + " draws" + length;
    case Baseline::kOracle:
      return "The extractive upper bound, the ceiling: whole sentences of the cluster&#39;s "
             "texts, each taken for the largest gain of F (summed over the measures) per word "
             "that it brings to the summary as cut, then swapped and moved while that gains" +
             length;
  }
  // Reached only by a value outside the three cases.
  return "";
}

std::string preferences_text(const RunRecord& record) {
  // Re-ranking wins over the operators: when both are recorded, the operators are not named here.
  if (record.rerank) return "Pelorama&#39;s ranking re-ranked (--rerank)";
  if (record.operators.empty()) return "no preference (only Redundancy)";
  std::string out = "preferences ";
  for (size_t k = 0; k < record.operators.size(); ++k) {
    // One side of the + must be a std::string, since two character pointers cannot be added.
    // Operators A and B come out as "preferences A, B, then Redundancy", the names in bold.
    out += (k == 0 ? "" : ", ") + std::string("<strong>") + corpus_text(record.operators[k]) +
           "</strong>";
  }
  return out + ", then Redundancy";
}

std::string command_line_text(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) {
    const bool plain =
        !w.empty() && w.find_first_of(" '\"\\$&;|<>()*?[]#~`!{}") == std::string::npos;
    // An empty word would vanish between two spaces, so it counts as not plain and shows as ''.
    // The words -p and "a b" are shown as -p 'a b'.
    out += (out.empty() ? "" : " ") + (plain ? w : "'" + w + "'");
  }
  // Converted once, after joining, so the words have to come in as recorded and not already as
  // HTML.
  return name_text(out);
}

std::string run_made(const System& s) {
  const std::string folder = "folder <code>" + name_text(s.folder) + "</code>";
  // A folder without a record is still a valid system; this return also guards the dereference of
  // s.record below.
  if (!s.record) {
    return "The run in " + folder + "; it has no run.json, so how it was made is not recorded.";
  }
  const RunRecord& r = *s.record;
  std::string out = name_text(r.program) + " " + name_text(r.version) + ": " + preferences_text(r) +
                    "; rate " + rate_decimal(r.rate) + ", " + std::to_string(r.slots) +
                    " document slots";
  // From here to the encodings, an option is mentioned only when it departs from the plain case: a
  // flag that is set, or an encoding other than windows-1252.
  if (r.fill_budget) out += ", --fill-budget";
  if (r.canonical_types) out += ", --canonical-types";
  if (r.encoding != "windows-1252") out += ", texts read as " + name_text(r.encoding);
  if (r.output_encoding != "windows-1252") out += ", written as " + name_text(r.output_encoding);
  out += "; clusters " + std::to_string(r.first) + " to " + std::to_string(r.last) + "; " + folder;
  // The digest decides whether the operator file is mentioned at all. Its first 12 characters are
  // shown and the whole of it is in the tooltip; substr accepts a shorter string too.
  if (!r.operator_file_sha256.empty()) {
    out += "; <span title=\"SHA-256 " + name_text(r.operator_file_sha256) + "\">" +
           name_text(r.operator_file) + " " + name_text(r.operator_file_sha256.substr(0, 12)) +
           "</span>";
  }
  return out + ".<br><code class=\"command\">" + command_line_text(r.command_line) + "</code>";
}

std::string how_made(const Experiment& e, const System& s) {
  // The order of the tests matters. A system with a baseline is described as one whatever its
  // folder holds, and run_made is reached only with a folder to name.
  if (s.baseline) return baseline_made(*s.baseline, e.evaluation.settings);
  if (s.folder.empty()) {
    return "The summaries in each cluster&#39;s folder of the corpus, as a run of tessela-batch "
           "without --output left them; nothing records how they were made.";
  }
  return run_made(s);
}

std::string systems_table(const Experiment& e) {
  std::string out =
      "<table id=\"systems\">\n<thead><tr><th scope=\"col\" class=\"text\">System</th>"
      "<th scope=\"col\" class=\"text\">How it was made</th><th scope=\"col\">Mean words</th>"
      "</tr></thead>\n<tbody>\n";
  for (size_t k = 0; k < e.systems.size(); ++k) {
    // mean_words may have fewer entries than there are systems; a system beyond its end gets a
    // dash, not a read past the end.
    const std::string words =
        k < e.statistics.mean_words.size() ? fixed(e.statistics.mean_words[k], 1) : "&ndash;";
    out += "<tr><th scope=\"row\">" + system_label(e, k) + "</th><td class=\"text made\">" +
           how_made(e, e.systems[k]) + "</td><td>" + words + "</td></tr>\n";
  }
  return out + "</tbody>\n</table>\n";
}

std::string signature_text(const Experiment& e) {
  // The signature depends on the settings alone, so it is shown even when no cluster could be
  // scored.
  return "<p id=\"signature\" class=\"signature\">Every score on this page was made with "
         "<code>" +
         escaped(signature(e.evaluation.settings)) +
         "</code><br><span class=\"hint\">the signature tessela-eval prints for the same "
         "options: cite it with the scores.</span></p>\n";
}

// --- The means -------------------------------------------------------------

std::string scored_clusters_text(const Experiment& e) {
  const Evaluation& ev = e.evaluation;
  // With 49 clusters scored, cluster 7 left out and 1000 resamples, this builds "Means over 49
  // scored clusters (left out, ...: 7), each with its 95% interval from 1000 bootstrap resamples
  // of the clusters."
  std::string out = "Means over " + std::to_string(ev.clusters.size()) + " scored " +
                    (ev.clusters.size() == 1 ? "cluster" : "clusters");
  if (!ev.left_out.empty()) {
    out += " (left out, a file they need being missing or a reference without words: ";
    for (size_t k = 0; k < ev.left_out.size(); ++k) {
      out += (k == 0 ? "" : ", ") + std::to_string(ev.left_out[k]);
    }
    out += ")";
  }
  if (!with_intervals(e)) {
    return out +
           ": a mean of one cluster has no interval. The numbers are those of "
           "<code>tessela-eval --format csv</code>.";
  }
  return out + ", each with its 95% interval from " + std::to_string(e.statistics.resamples) +
         " bootstrap resamples of the clusters. The numbers are those of "
         "<code>tessela-eval --format csv</code>.";
}

// A sortable table up to the start of its body; its first text_columns
// columns hold text.
std::string sortable_table(const std::string& id, const std::vector<std::string>& headings,
                           size_t text_columns, const std::string& css_class = "") {
  // The headings go in as HTML, unescaped, because some callers pass entities or the markup of
  // system_label. The caller adds the rows and closes both tbody and table.
  std::string out = "<table id=\"" + id + "\" class=\"sortable" +
                    (css_class.empty() ? "" : " " + css_class) + "\">\n<thead><tr>";
  for (size_t column = 0; column < headings.size(); ++column) {
    out += std::string("<th scope=\"col\"") + (column < text_columns ? " class=\"text\"" : "") +
           ">" + headings[column] + "</th>";
  }
  return out + "</tr></thead>\n<tbody>\n";
}

std::string means_table(const Experiment& e) {
  std::string out = sortable_table(
      "means", {"System", "Measure", "Recall", "Precision", "F", "F: 95% interval"}, 2);
  for (size_t k = 0; k < e.statistics.means.size(); ++k) {
    for (Measure measure : measures_of(e)) {
      // Indexed by the enum value, not by the measure's place in the settings, so a run with a
      // subset of the measures, or with another order of them, still reads the right entry.
      const MeanScore& s = e.statistics.means[k][static_cast<size_t>(measure)];
      out += "<tr><th scope=\"row\">" + system_label(e, k) + "</th><td class=\"text\">" +
             std::string(measure_title(measure)) + "</td><td>" + four(s.recall.mean) + "</td><td>" +
             four(s.precision.mean) + "</td><td>" + four(s.f.mean) + "</td><td>" +
             (with_intervals(e) ? interval(s.f) : std::string(kNoInterval)) + "</td></tr>\n";
    }
  }
  return out + "</tbody>\n</table>\n";
}

// The heading of the comparisons' interval: 95%, or widened for their
// number.
std::string comparison_interval_heading(const Experiment& e) {
  switch (e.evaluation.settings.correction) {
    // Leaves the switch for the uncorrected heading at the end.
    case Correction::kNone: break;
    case Correction::kBonferroni: return "Bonferroni interval";
    case Correction::kHolm: return "Holm interval";
  }
  return "Paired 95% interval";
}

std::string comparisons_table(const Experiment& e) {
  std::string out = sortable_table("comparisons",
                                   {"System", "Measure", "F minus the first&#39;s",
                                    comparison_interval_heading(e), "Above 0", "At 0", "Below 0"},
                                   2);
  const bool intervals = with_intervals(e);
  const bool corrected = e.evaluation.settings.correction != Correction::kNone;
  // Entry d compares system d + 1 with system 0, which is why the label below is that of d + 1.
  for (size_t d = 0; d < e.statistics.differences.size(); ++d) {
    for (Measure measure : measures_of(e)) {
      const Estimate& x = e.statistics.differences[d][static_cast<size_t>(measure)];
      // Marked only when the whole interval lies on one side of 0.
      const char* verdict = !intervals   ? ""
                            : x.low > 0  ? " class=\"better\""
                            : x.high < 0 ? " class=\"worse\""
                                         : "";
      // A corrected interval carries its own confidence, as a fraction: 0.98333 is shown as
      // "(98.33%)". The verdict above is taken from the unrounded bounds, so a low of 0.00001
      // counts as above 0 although it is shown as "+0.0000".
      const std::string span = intervals
                                   ? signed_four(x.low) + " \xE2\x80\x93 " + signed_four(x.high) +
                                         (corrected ? " <span class=\"hint\">(" +
                                                          fixed(100 * x.confidence, 2) + "%)</span>"
                                                    : "")
                                   : std::string(kNoInterval);
      // With one cluster the resamples are all alike and their shares would say nothing, so a dash
      // replaces them; the difference itself is still shown.
      auto share = [intervals](double v) {
        return intervals ? percent(v) : std::string(kNoInterval);
      };
      out += "<tr><th scope=\"row\">" + system_label(e, d + 1) + "</th><td class=\"text\">" +
             std::string(measure_title(measure)) + "</td><td" + verdict + ">" +
             signed_four(x.mean) + "</td><td>" + span + "</td><td>" + share(x.share_above_zero) +
             "</td><td>" + share(x.share_equal_zero) + "</td><td>" + share(x.share_below_zero) +
             "</td></tr>\n";
    }
  }
  return out + "</tbody>\n</table>\n";
}

std::string means_part(const Experiment& e) {
  std::string out = "<h3 id=\"means-heading\">Mean scores</h3>\n";
  // Without means there is nothing to draw or tabulate. Returning here, with the heading already
  // in place, keeps the charts and tables below from being built on empty statistics.
  if (e.statistics.means.empty()) {
    return out +
           "<p class=\"missing\">No cluster could be scored: every one lacks a file its "
           "scores need (see the clusters below).</p>\n";
  }
  out += "<p>" + scored_clusters_text(e) + "</p>\n";
  std::vector<std::string> names;
  // The charts get the names as stored, not the HTML of system_label.
  for (const System& s : e.systems) names.push_back(s.name);
  const bool intervals = with_intervals(e);
  // Both charts side by side, so that the result is on the first screen;
  // the tables of their numbers follow.
  out += "<div class=\"side-by-side\">\n<figure>\n<div class=\"chart-box\">" +
         score_chart(names, measures_of(e), e.statistics.means, intervals) +
         "</div>\n<figcaption>" +
         (intervals ? "Mean F of each measure; the error bars span the 95% intervals."
                    : "F of each measure in the one cluster scored: no interval.") +
         "</figcaption>\n</figure>\n";
  // Without differences both this figure and the comparisons table further down are left out. The
  // div around the charts is closed after this block, so it is balanced in either case.
  if (!e.statistics.differences.empty()) {
    out += "<figure>\n<div class=\"chart-box\">" +
           difference_chart(names, measures_of(e), e.statistics.differences, intervals) +
           "</div>\n<figcaption>" +
           (intervals ? "Each later system&#39;s F minus the first&#39;s, cluster by cluster: "
                        "the mean and its paired interval; an interval clear of 0 is a "
                        "difference the resamples agree on."
                      : "Each later system&#39;s F minus the first&#39;s in the one cluster "
                        "scored: no interval.") +
           "</figcaption>\n</figure>\n";
  }
  out += "</div>\n" + means_table(e);
  if (!e.statistics.differences.empty()) {
    const Correction correction = e.evaluation.settings.correction;
    // The comparisons are counted as differences times measures: two later systems under three
    // measures make 6. The sentence on widening appears only when a correction is in force, in
    // step with the confidences that comparisons_table adds.
    out +=
        "<h3>Each system against the first</h3>\n<p>The F of each later system minus the F "
        "of " +
        system_label(e, 0) +
        ", cluster by cluster: the mean difference, its paired 95% interval from the same "
        "resamples, and the shares of resamples above, at and below 0. Green or red: the "
        "whole interval lies above or below 0." +
        (correction == Correction::kNone
             ? std::string()
             : std::string(" The intervals are widened for the ") +
                   std::to_string(e.statistics.differences.size() * measures_of(e).size()) +
                   " comparisons by " +
                   (correction == Correction::kHolm ? "Holm&#39;s step-down method"
                                                    : "Bonferroni&#39;s correction") +
                   ", each at the confidence beside it, so that together they hold at 95%.") +
        "</p>\n";
    out += comparisons_table(e);
  }
  return out;
}

// --- Every cluster's F -----------------------------------------------------

const ClusterScores* scores_of(const ClusterView& c) { return c.scores ? &*c.scores : nullptr; }

// The systems in the columns of the per-cluster tables: the upper bound
// last, apart from the systems it bounds.
std::vector<size_t> column_order(const Experiment& e) {
  // Two passes keep the systems' own order within each group: A, the upper bound, B gives 0, 2, 1.
  // The headings, the cluster rows and the row of means all go through this order; one that did
  // not would put its numbers under the wrong system.
  std::vector<size_t> order;
  for (size_t k = 0; k < e.systems.size(); ++k) {
    if (!is_ceiling(e.systems[k])) order.push_back(k);
  }
  for (size_t k = 0; k < e.systems.size(); ++k) {
    if (is_ceiling(e.systems[k])) order.push_back(k);
  }
  return order;
}

std::string cluster_row(const Experiment& e, const ClusterView& c, Measure measure) {
  const std::string n = std::to_string(c.cluster);
  std::string out = "<tr><th scope=\"row\"><a href=\"#" + cluster_id(c.cluster) + "\">" + n +
                    "</a></th><td>" + std::to_string(c.nodes) + "</td><td>" +
                    std::to_string(c.relations) + "</td>";
  const ClusterScores* s = scores_of(c);
  if (s == nullptr) {
    // One dash per system keeps the row as wide as the others. The cells are identical, so
    // column_order is not needed.
    for (size_t k = 0; k < e.systems.size(); ++k) {
      out += "<td class=\"none\" title=\"not scored: a file it needs is missing\">&ndash;</td>";
    }
    return out + "</tr>\n";
  }
  const size_t m = static_cast<size_t>(measure);
  // The best is sought among the contenders only, for the upper bound would otherwise tend to take
  // the mark. Since it starts at 0 and a mark needs best > 0, a row of zeros has no winner.
  double best = 0;
  for (size_t k = 0; k < s->systems.size(); ++k) {
    if (!is_ceiling(e.systems[k])) best = std::max(best, s->systems[k][m].f);
  }
  for (size_t k : column_order(e)) {
    // Takes for granted that a scored cluster holds an entry for each system of the experiment.
    const double f = s->systems[k][m].f;
    if (is_ceiling(e.systems[k])) {
      out += "<td class=\"ceiling\" title=\"the upper bound: no contender\">" + four(f) + "</td>";
      continue;
    }
    // Each F that equals the best to the four decimals shown.
    const bool top = four(f) == four(best) && best > 0;
    // Comparing the printed texts lets ties show as ties: 0.41234 and 0.41229 both read 0.4123, so
    // both are marked.
    out += std::string(top ? "<td class=\"best\" title=\"the best of the row\">" : "<td>") +
           four(f) + "</td>";
  }
  return out + "</tr>\n";
}

std::string means_row(const Experiment& e, Measure measure) {
  // The two empty cells stand under Sentences and Relations, which have no mean here. Drop one and
  // the means shift a column to the left.
  std::string out = "<tr><th scope=\"row\" class=\"text\">Mean</th><td></td><td></td>";
  for (size_t k : column_order(e)) {
    // When no cluster was scored the means are empty, and the row holds dashes.
    out += std::string(is_ceiling(e.systems[k]) ? "<td class=\"ceiling\">" : "<td>") +
           (k < e.statistics.means.size()
                ? four(e.statistics.means[k][static_cast<size_t>(measure)].f.mean)
                : std::string("&ndash;")) +
           "</td>";
  }
  return out + "</tr>\n";
}

std::string cluster_table(const Experiment& e, Measure measure) {
  std::vector<std::string> headings = {"Cluster", "Sentences", "Relations"};
  for (size_t k : column_order(e)) {
    // These labels already are HTML, as sortable_table expects of its headings.
    headings.push_back(system_label(e, k) +
                       (is_ceiling(e.systems[k]) ? " <span class=\"hint\">(ceiling)</span>" : ""));
  }
  std::string out = sortable_table("per-cluster-" + std::string(measure_key(measure)), headings, 0,
                                   "per-cluster");
  for (const ClusterView& c : e.clusters) out += cluster_row(e, c, measure);
  // The means go into a tfoot, apart from the tbody that holds the rows of the clusters.
  return out + "</tbody>\n<tfoot>\n" + means_row(e, measure) + "</tfoot>\n</table>\n";
}

std::string per_cluster_part(const Experiment& e) {
  std::string out =
      "<section id=\"per-cluster\">\n<h2>F per cluster</h2>\n<p>The F of every system in every "
      "cluster" +
      std::string(measures_of(e).size() > 1 ? ", for the measure chosen" : "") +
      "; the best of each row is marked, among the systems the upper bound bounds: it is "
      "shown apart, last, as the ceiling. A click on a heading sorts the rows by it; the "
      "cluster&#39;s number opens its view below.</p>\n<div class=\"measure-tabs\">\n";
  // A single measure needs no choice, so the radio buttons and the headings for print are both
  // left out.
  const bool tabs = measures_of(e).size() > 1;
  if (tabs) {
    for (size_t k = 0; k < measures_of(e).size(); ++k) {
      const std::string key(measure_key(measures_of(e)[k]));
      // The first measure starts as the chosen one. The id "f-" plus the key answers to "f-table-"
      // plus the same key on the div below; the two have to change together.
      out += "<input type=\"radio\" name=\"f-measure\" id=\"f-" + key + "\"" +
             (k == 0 ? " checked" : "") + "><label for=\"f-" + key + "\">" +
             std::string(measure_title(measures_of(e)[k])) + "</label>\n";
    }
  }
  // The tables of all the measures are written into the page, whichever tab is checked.
  for (Measure measure : measures_of(e)) {
    out += "<div class=\"f-table\" id=\"f-table-" + std::string(measure_key(measure)) + "\">\n" +
           (tabs ? "<h3 class=\"print-only\">" + std::string(measure_title(measure)) + " F</h3>\n"
                 : std::string()) +
           cluster_table(e, measure) + "</div>\n";
  }
  return out + "</div>\n</section>\n";
}

}  // namespace

// The bare id, as an element carries it; a link has to put the '#' before it, as cluster_row does.
std::string cluster_id(int32_t n) { return "c" + std::to_string(n); }

std::string system_label(const Experiment& e, size_t k) {
  // The colour classes repeat after kMarkedSystems: were that 8, system 9 would share s1 with
  // system 1. The position k is not checked, so it must be below e.systems.size().
  return "<span class=\"swatch s" + std::to_string(k % kMarkedSystems) + "\"></span>" +
         name_text(e.systems[k].name);
}

std::string clusters_text(const Experiment& e) {
  std::vector<std::string> parts;
  for (size_t k = 0; k < e.clusters.size();) {
    size_t end = k + 1;
    // Extends the run while the next number is exactly one higher, so a gap, a repeat or a step
    // back ends it. Clusters 1, 2, 5, 6, 7 give the parts "1", "2" and "5 to 7", joined as "1, 2
    // and 5 to 7".
    while (end < e.clusters.size() && e.clusters[end].cluster == e.clusters[end - 1].cluster + 1) {
      ++end;
    }
    // Three or more in a row as a range, two as themselves.
    if (end - k >= 3) {
      parts.push_back(std::to_string(e.clusters[k].cluster) + " to " +
                      std::to_string(e.clusters[end - 1].cluster));
    } else {
      for (size_t i = k; i < end; ++i) parts.push_back(std::to_string(e.clusters[i].cluster));
    }
    // end is at least k + 1, so the loop moves on at each pass.
    k = end;
  }
  // Has to come before parts.front(), which needs a part to return.
  if (parts.empty()) return "none";
  std::string out = parts.front();
  for (size_t k = 1; k < parts.size(); ++k) {
    out += (k + 1 == parts.size() ? " and " : ", ") + parts[k];
  }
  return out;
}

std::string experiment_overview(const Experiment& e) {
  std::string out = "<section id=\"overview\">\n<h2>The result</h2>\n";
  out += "<div id=\"means-part\">\n" + means_part(e) + "</div>\n";
  out += signature_text(e);
  // Closes the overview section here, since per_cluster_part opens and closes a section of its
  // own.
  out += "<h2 id=\"made\">How each system was made</h2>\n" + systems_table(e) + "</section>\n";
  return out + per_cluster_part(e);
}

}  // namespace tessela
