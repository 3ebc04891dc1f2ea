/*
 * Turns a finished Experiment into one HTML page, built up as a string. report_page sets the
 * order: the heading, the overview, then a folding block per cluster, which cluster_view puts
 * together from its problems, scores, summaries, graph and rankings. Nothing is kept between
 * calls; the parts agree through shared naming, since the ids made from cluster_id let the
 * rankings link to rows of the drawing and the notes to sentences of a summary. Where data is
 * missing a part writes a sentence saying so in its place. embedded_graph stands apart: it fits a
 * finished SVG into a page that holds several of them.
 */
#include "report/html.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>

#include "base/codepage.h"
#include "base/diagnostics.h"
#include "base/strings.h"
#include "explain/dot.h"
#include "report/arcs.h"
#include "report/assets.h"
#include "report/charts.h"
#include "report/markup.h"
#include "report/overview.h"
#include "summary/summary.h"

namespace tessela {

namespace {

// Four decimals, as the rest of the page: csv and json keep six.
std::string four(double v) { return fixed(v, 4); }

// Two decimals, so that a float such as 0.7 shows as 0.70 without the digits that widening it to
// double brings out.
std::string rate_text(float rate) { return fixed(static_cast<double>(rate), 2); }

// The singular is for exactly one: 0 gives "0 words".
std::string count_text(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// --- The top of the page ------------------------------------------------

std::string header(const Experiment& e, std::string_view program) {
  // The names go through name_text, while the fixed wording is already HTML, with its apostrophes
  // and angle brackets written as entities.
  std::string out = "<header>\n<h1>Tessela report</h1>\n";
  out += "<p class=\"meta\">" + std::string(e.clusters.size() == 1 ? "Cluster " : "Clusters ") +
         clusters_text(e) +
         (e.clusters.size() > 1 ? " (" + std::to_string(e.clusters.size()) + ")" : "") +
         ", summaries at rate " + rate_text(e.rate) + "; reference summaries: " +
         (e.references.empty() ? std::string("each cluster&#39;s Sumarios/ folder")
                               : name_text(e.references) + "/C&lt;N&gt;/") +
         ". Made by " + name_text(program) + ".</p>\n</header>\n";
  // The links work by the ids of the sections: #clusters is the one clusters_part writes, and a
  // change of either must be made in both.
  out +=
      "<nav aria-label=\"Parts of the page\">\n<a href=\"#means-part\">The result</a><a "
      "href=\"#signature\">Signature</a><a href=\"#systems\">How each was made</a><a "
      "href=\"#per-cluster\">F per cluster</a><a href=\"#clusters\">The clusters</a>";
  // Counts clusters with an error among their problems, the same test that puts the badge on a
  // cluster's own line.
  const size_t incomplete = static_cast<size_t>(std::count_if(
      e.clusters.begin(), e.clusters.end(), [](const ClusterView& c) { return !c.complete(); }));
  if (incomplete > 0) {
    out += "<span class=\"badge\">" + count_text(incomplete, "cluster", "clusters") +
           " incomplete</span>";
  }
  return out + "\n</nav>\n";
}

// --- A cluster -----------------------------------------------------------

std::string problems(const ClusterView& c) {
  // A cluster without problems gets no box at all. The list shows warnings and notes as well as
  // errors, in the order they were kept.
  if (c.problems.empty()) return "";
  std::string out = "<div class=\"problems\" role=\"note\">\n<ul>\n";
  for (const Diagnostic& d : c.problems) {
    // The page is read, not jumped from: the place is told in words,
    // escaped as the programs print it.
    std::string text = d.text;
    // A message without a file, such as those lay_out_graphs adds, stands without a place.
    if (!d.file.empty()) {
      text = quoted_path(d.file) + ": line " + std::to_string(d.line) + ": " + text;
    }
    // Before name_text, which makes the result fit for HTML: this step deals with the characters
    // of the message itself, the next with the markup.
    text = escaped_message(text);
    out += "<li class=\"" + std::string(severity_label(d.severity)) + "\">" +
           severity_label(d.severity) + ": " + name_text(text) + "</li>\n";
  }
  return out + "</ul>\n</div>\n";
}

// Needs k within e.systems. The lists of a cluster's runs have the same indexes, as read_cluster
// adds one entry per system, baselines included.
bool is_run(const Experiment& e, size_t k) { return !e.systems[k].baseline; }

// The systems that have files of their own: the runs, or the corpus.
size_t run_count(const Experiment& e) {
  // Counts from the front and stops at the first baseline, so it is the number of runs only
  // because they stand before the baselines. Two runs and a baseline give 2, and the systems below
  // that index are the runs.
  size_t n = 0;
  while (n < e.systems.size() && is_run(e, n)) ++n;
  return n;
}

std::string squares_text(const Experiment& e) {
  std::string out;
  // The key names no more systems than kMarkedSystems, however many runs there are.
  const size_t runs = std::min(run_count(e), kMarkedSystems);
  for (size_t k = 0; k < runs; ++k) out += (k == 0 ? "" : ", ") + system_label(e, k);
  return out;
}

// The report's own drawing gets a short caption with a link to the key that is written once;
// Graphviz's has its reading explained here each time, because its marks can differ between
// clusters.
std::string graph_caption(const Experiment& e, const ClusterView& c) {
  std::string out = count_text(c.nodes, "sentence", "sentences") + ", " +
                    count_text(c.relations, "relation", "relations");
  if (!e.graphviz) return out + " (<a href=\"#how-to-read\">how to read the drawing</a>).";
  out += ". ";
  out += "Laid out by Graphviz, each document a row. ";
  const std::string first = name_text(e.systems.front().name);
  if (c.marks_summary) out += "Bold: in the summary of " + first + ". ";
  // Three cases: removals marked; a summary marked but no explanation read, which is said so that
  // the lack of grey is not taken for a lack of removals; and neither, where nothing is said.
  if (c.marks_removals) {
    out += "Grey and dashed: removed by its preferences. ";
  } else if (c.marks_summary) {
    out += "Its removals are not shown: it has no explanation file. ";
  }
  return out +
         "Arrows run from a relation&#39;s source to its target; the undirected types have "
         "none. A sentence&#39;s opening words show when the pointer rests on it.";
}

// How the report's drawing of a graph reads, said once for every cluster.
std::string drawing_key(const Experiment& e) {
  // Empty with Graphviz, whose captions explain themselves and do not link here. Otherwise the id
  // is the target of the link in each cluster's caption.
  if (e.graphviz) return "";
  return "<p id=\"how-to-read\">Each CST graph: every sentence on a row with its opening words, "
         "the documents one below the other in numeric order, each one&#39;s sentences in text "
         "order. Each relation is an arc from its source to its target, the arrowhead at the "
         "target (the undirected types have none), coloured by its type; the pointer on an arc "
         "lights up and names every relation of its type. The squares beside each sentence, one "
         "per system (" +
         squares_text(e) + "): filled, in its summary; a cross, removed by its preferences.</p>\n";
}

std::string graph_drawing(const Experiment& e, const ClusterView& c) {
  const std::string id = cluster_id(c.cluster);
  if (e.graphviz) {
    // The drawing is empty when its layout failed and also when the graph was over the bounds;
    // both leave a message among the cluster's problems.
    if (c.svg.empty()) {
      return "<p class=\"missing\">The graph could not be drawn (see the problems above).</p>\n";
    }
    // The same "-g-" prefix serves both kinds of drawing and keeps the ids of one cluster's graph
    // apart from another's. The rankings build their links to the report's own drawing with it.
    return embedded_graph(c.svg, id + "-g-");
  }
  // Asks for marks of the runs alone: a baseline has no files and so no marks in the picture.
  return arcs_drawing(c.picture, run_count(e), id + "-g-",
                      "CST graph of cluster " + std::to_string(c.cluster));
}

std::string graph_figure(const Experiment& e, const ClusterView& c) {
  const std::string id = cluster_id(c.cluster);
  std::string out = "<h3>CST graph</h3>\n";
  // The heading stays even when there is no graph, so that the cluster's parts keep their order.
  if (!c.graph_loaded) {
    return out +
           "<p class=\"missing\">No graph: the cluster&#39;s annotation cannot be read.</p>\n";
  }
  out += "<figure class=\"cst-graph\" id=\"" + id + "-graph\" data-cluster=\"" +
         std::to_string(c.cluster) + "\" data-nodes=\"" + std::to_string(c.nodes) + "\">\n";
  out += "<figcaption>" + graph_caption(e, c) + "</figcaption>\n<ul class=\"legend\">";
  // The legend lists the types this graph has, with their counts. relation_class gives the same
  // class here and in the summaries' notes, so a type has one key throughout.
  for (const RelationTypeCount& t : c.types) {
    out += "<li><span class=\"key " + relation_class(t.type) + "\"></span>" + corpus_text(t.type) +
           " (" + std::to_string(t.relations) + ")</li>";
  }
  // The label is tied to the checkbox by the id, which carries the cluster's so that a click acts
  // on the box of its own graph.
  out += "</ul>\n<input type=\"checkbox\" class=\"full-size\" id=\"" + id +
         "-full\"><label for=\"" + id +
         "-full\">Full size (the box scrolls when the window is narrower)</label>\n";
  out += "<div class=\"graph-box\">" + graph_drawing(e, c) + "</div>\n";
  return out + "</figure>\n";
}

// The id of a sentence in one system's summary: system 0 and D1_S2 give the cluster's id followed
// by "-r0-D1_S2". Without the system's index, a sentence chosen by two systems would have the same
// id twice on the page.
std::string sentence_anchor(int32_t cluster, size_t system, std::string_view sentence) {
  return cluster_id(cluster) + "-r" + std::to_string(system) + "-" + std::string(sentence);
}

std::string summary_list(const ClusterView& c, size_t k) {
  const RunCluster& run = c.runs[k];
  if (run.summary.empty()) return "<p class=\"missing\">The summary is empty.</p>\n";
  // All the names are gathered before anything is written, so that a note can also link to a
  // partner that comes later in the summary.
  std::set<std::string> present;
  for (const TaggedSentence& s : run.summary) present.insert(sentence_name(s.ref));
  std::string out = "<ol class=\"summary\" lang=\"pt\">\n";
  for (const TaggedSentence& s : run.summary) {
    const std::string name = sentence_name(s.ref);
    // The sentence's name links to its own row, which gives the reader an address for that
    // sentence.
    const std::string anchor = sentence_anchor(c.cluster, k, name);
    out += "<li id=\"" + anchor + "\"><a class=\"sentence\" href=\"#" + anchor + "\">" + name +
           "</a><span>" + corpus_text(s.text) + "</span>";
    if (!s.notes.empty()) {
      out += "\n<ul class=\"notes\">";
      for (const TaggedSentence::Note& note : s.notes) {
        const std::string partner = sentence_name(note.partner);
        // A partner outside this summary has no row to go to, so it is written as plain text
        // instead of a link that leads nowhere.
        const std::string target =
            present.count(partner) != 0
                ? "<a href=\"#" + sentence_anchor(c.cluster, k, partner) + "\">" + partner + "</a>"
                : partner;
        out += "<li><span class=\"key " + relation_class(note.relation) + "\"></span>" +
               corpus_text(note.relation) + " with " + target + "</li>";
      }
      out += "</ul>";
    }
    out += "</li>\n";
  }
  return out + "</ol>\n";
}

// What a system's heading says of its summary in this cluster: its words
// as scored and its F by the first measure.
std::string summary_gist(const Experiment& e, const ClusterView& c, size_t k) {
  // Writes nothing for a cluster that was not scored, so the heading then shows the system's name
  // alone.
  if (!c.scores || k >= c.scores->systems.size()) return "";
  // The first measure as the settings list them; cluster_gist uses the same one, so a heading and
  // the line of the closed cluster can be compared.
  const Measure first = e.evaluation.settings.measures.front();
  return "<span class=\"words\">" +
         count_text(static_cast<size_t>(c.scores->words[k]), "word", "words") + " scored, " +
         std::string(measure_title(first)) + " F " +
         fixed(c.scores->systems[k][static_cast<size_t>(first)].f, 4) + "</span>";
}

// The files are shown in the order they were read, one article each, with a paragraph per line
// kept by read_references.
std::string human_summaries(const ClusterView& c) {
  std::string out =
      "<div class=\"human\">\n<h4>" +
      std::string(c.references.size() == 1 ? "The human summary" : "The human summaries") +
      "</h4>\n";
  if (c.references.empty()) {
    return out + "<p class=\"missing\">None could be read (see the problems above).</p>\n</div>\n";
  }
  for (const ReferenceText& r : c.references) {
    // The heading shows the file's name without its folder; a path without a slash is shown whole.
    const size_t slash = r.path.rfind('/');
    out += "<article class=\"reference\" lang=\"pt\">\n<h5>" +
           name_text(slash == std::string::npos ? r.path : r.path.substr(slash + 1)) + "</h5>\n";
    for (const std::string& line : r.lines) {
      out += "<p>" + corpus_text(line) + "</p>\n";
    }
    out += "</article>\n";
  }
  return out + "</div>\n";
}

// The sentences --fill added to a run's summary from its ranking, as they
// were scored.
std::string filled_list(const ClusterView& c, size_t k) {
  // The tests run from left to right, each guarding the next: scores must exist before filled is
  // looked at, and filled must reach k before its list is. Without added sentences nothing is
  // written, not even the hint.
  if (!c.scores || k >= c.scores->filled.size() || c.scores->filled[k].empty()) return "";
  std::string out =
      "<p class=\"hint\">Scored filled to the length with the next sentences of the run&#39;s "
      "final ranking (--fill):</p>\n<ol class=\"summary filled\" lang=\"pt\">\n";
  for (const std::string& line : c.scores->filled[k]) {
    out += "<li><span>" + corpus_text(line) + "</span></li>\n";
  }
  return out + "</ol>\n";
}

// A baseline's sentences as they were scored, the last one cut where the
// length cut it.
std::string baseline_list(const Experiment& e, const ClusterView& c, size_t k) {
  // A baseline has no file to show, so its sentences come from the scoring; a cluster that was not
  // scored has none to give.
  if (!c.scores || k >= c.scores->taken.size()) {
    return "<p class=\"missing\">No sentences: the cluster was not scored.</p>\n";
  }
  const std::vector<TakenSentence>& taken = c.scores->taken[k];
  std::string out;
  // The sentences are of a single draw while the scores beside them are means, so the reader is
  // told not to expect the two to match.
  if (e.systems[k].baseline == Baseline::kRandom) {
    out += "<p class=\"hint\">The first of its " + std::to_string(kRandomDraws) +
           " draws; its scores are the mean of them all.</p>\n";
  }
  if (taken.empty()) return out + "<p class=\"missing\">The summary is empty.</p>\n";
  out += "<ol class=\"summary\" lang=\"pt\">\n";
  // These names are plain spans without an id, unlike a run's sentences, which can be linked to.
  for (const TakenSentence& s : taken) {
    out += "<li><span class=\"sentence\">D" + std::to_string(s.document) + "_S" +
           std::to_string(s.line) + "</span><span>" + corpus_text(s.text) + "</span></li>\n";
  }
  return out + "</ol>\n";
}

std::string system_summary(const Experiment& e, const ClusterView& c, size_t k) {
  std::string out = "<article>\n<h4>" + system_label(e, k) + summary_gist(e, c, k) + "</h4>\n";
  // Chooses between three cases. summary_read separates a file that could not be read from a
  // summary that was read and is empty, which summary_list reports itself.
  if (!is_run(e, k)) {
    out += baseline_list(e, c, k);
  } else if (c.runs[k].summary_read) {
    out += summary_list(c, k) + filled_list(c, k);
  } else {
    out += "<p class=\"missing\">No summary: its file cannot be read.</p>\n";
  }
  return out + "</article>\n";
}

std::string summaries(const Experiment& e, const ClusterView& c) {
  std::string out = "<h3>Summaries</h3>\n<div class=\"summaries\">\n" + human_summaries(c) +
                    "<div class=\"runs\">\n";
  // Goes over all systems, baselines too, in the order of the experiment, so that the columns of
  // two clusters match.
  for (size_t k = 0; k < c.runs.size(); ++k) out += system_summary(e, c, k);
  return out + "</div>\n</div>\n";
}

// --- The rankings ------------------------------------------------------------

struct Place {
  // Counted from 0, and meaningful only when in_initial is set; otherwise the 0 is just the
  // default.
  size_t initial = 0;
  size_t final = 0;
  // Whether the sentence was found in the initial ranking; place_cell shows "?" for its first
  // place when it was not.
  bool in_initial = false;
  bool removed = false;
  // In the summary, that is, within the window and not removed, as explained_ranking works it out.
  bool taken = false;
};

// Each sentence's place in a system's rankings, by name.
std::map<std::string, Place> places_of(const ExplainedRanking& ranking) {
  // The final ranking decides which sentences are in the map, so it must be gone through first.
  // The second loop only adds the earlier place to those and passes over a sentence found in the
  // initial ranking alone.
  std::map<std::string, Place> places;
  for (size_t pos = 0; pos < ranking.final_ranking.size(); ++pos) {
    const ExplainedRanking::Entry& e = ranking.final_ranking[pos];
    Place& p = places[e.sentence];
    p.final = pos;
    p.removed = e.removed;
    p.taken = e.in_summary;
  }
  for (size_t pos = 0; pos < ranking.initial.size(); ++pos) {
    auto found = places.find(ranking.initial[pos].sentence);
    if (found == places.end()) continue;
    found->second.initial = pos;
    found->second.in_initial = true;
  }
  return places;
}

std::string place_cell(const Place& p) {
  // A removed entry is never marked as taken by explained_ranking, so at most one of the two
  // classes applies; a sentence past the window has neither.
  std::string cls = p.taken ? "taken" : p.removed ? "removed" : "";
  // Movement is marked for sentences that stayed and whose first place is known. A smaller number
  // is a better place: from 4 to 1 in the summary gives the classes "taken up", from 1 to 4 past
  // the window gives "down".
  if (p.in_initial && !p.removed && p.final != p.initial) {
    cls += std::string(cls.empty() ? "" : " ") + (p.final < p.initial ? "up" : "down");
  }
  const std::string from = p.in_initial ? std::to_string(p.initial) : "?";
  return "<td" + (cls.empty() ? std::string() : " class=\"" + cls + "\"") + ">" + from +
         " \xE2\x86\x92 " + std::to_string(p.final) + (p.removed ? " removed" : "") + "</td>";
}

std::string rankings(const Experiment& e, const ClusterView& c) {
  std::string out = "<h3>Rankings</h3>\n";
  // Indexes of the runs whose record was read. The columns of the table and the entries of places
  // follow this list, not e.systems, so a run without a record has no column.
  std::vector<size_t> explained;
  for (size_t k = 0; k < c.runs.size(); ++k) {
    if (c.runs[k].explanation_read) explained.push_back(k);
  }
  if (explained.empty()) {
    return out +
           "<p class=\"missing\">No explanation: the runs were made without --explain, so "
           "their rankings are not shown.</p>\n";
  }
  // The rows: every sentence in the summary window of one of the rankings,
  // in the order of their best place.
  std::vector<std::map<std::string, Place>> places;
  std::map<std::string, size_t> best;
  for (size_t k : explained) {
    const ExplainedRanking& r = c.runs[k].ranking;
    places.push_back(places_of(r));
    // Both limits are needed, since window_end comes from the record and is not checked against
    // the length of the ranking. Removed sentences inside the window get a row too.
    for (size_t pos = 0; pos < r.window_end && pos < r.final_ranking.size(); ++pos) {
      // emplace leaves a name that is already there as it is and hands back its entry, which then
      // takes the smaller place: 3 in one system and 1 in another give 1.
      auto [at, fresh] = best.emplace(r.final_ranking[pos].sentence, pos);
      if (!fresh) at->second = std::min(at->second, pos);
    }
  }
  // Sorted by best place and then by name. Names compare as text, so at the same place D10_S1
  // comes before D2_S1.
  std::vector<std::pair<size_t, std::string>> rows;
  for (const auto& [name, pos] : best) rows.emplace_back(pos, name);
  std::sort(rows.begin(), rows.end());
  out +=
      "<p>Every sentence of a summary window, with its place in each system&#39;s ranking "
      "before and after its preferences (from 0, as Explicacao.txt counts): bold, taken "
      "into the summary; struck through, removed; green and red, moved up and down.</p>\n"
      "<table class=\"ranks\">\n<thead><tr><th scope=\"col\" class=\"text\">Sentence</th>";
  for (size_t k : explained) out += "<th scope=\"col\">" + system_label(e, k) + "</th>";
  out += "</tr></thead>\n<tbody>\n";
  // Stays empty with Graphviz, whose drawing is not known to have ids made from sentence names;
  // the names in the table are then plain text.
  std::set<std::string> drawn;
  if (!e.graphviz) {
    for (const ArcSentence& s : c.picture.sentences) {
      drawn.insert(sentence_name({s.document, s.sentence}));
    }
  }
  for (const auto& [pos, name] : rows) {
    // A link to the sentence's row in the drawing, when it has one.
    out += "<tr><th scope=\"row\">" +
           (drawn.count(name) != 0 ? "<a href=\"#" + cluster_id(c.cluster) + "-g-" + escaped(name) +
                                         "\">" + escaped(name) + "</a>"
                                   : escaped(name)) +
           "</th>";
    // places has one map per column, in the order of the header. A dash stands where that system's
    // final ranking does not have the sentence.
    for (const std::map<std::string, Place>& p : places) {
      auto found = p.find(name);
      out += found == p.end() ? "<td>&ndash;</td>" : place_cell(found->second);
    }
    out += "</tr>\n";
  }
  out += "</tbody>\n</table>\n";
  // Compared with the number of runs, not of systems, as a baseline never has a ranking to miss.
  if (explained.size() < run_count(e)) {
    out +=
        "<p class=\"hint\">The other runs have no explanation file (made without "
        "--explain).</p>\n";
  }
  return out;
}

// --- The scores ---------------------------------------------------------------

std::string rouge_table(const Experiment& e, const ClusterView& c) {
  std::string out = "<h3>ROUGE</h3>\n";
  // The rest of the function reads c.scores freely, so this return must come first.
  if (!c.scores) {
    return out +
           "<p class=\"missing\">No scores: a file they need is missing (see the "
           "problems above); the cluster counts in no mean.</p>\n";
  }
  const std::vector<Measure>& measures = e.evaluation.settings.measures;
  out += "<table class=\"rouge\" id=\"" + cluster_id(c.cluster) +
         "-rouge\">\n<thead><tr>"
         "<th rowspan=\"2\" scope=\"col\" class=\"text\">System</th>";
  // The header has two rows: a measure spans three columns in the first and names them in the
  // second, while System and Words span both rows. Two measures make 1 + 2 * 3 + 1 = 8 columns,
  // and the body rows below must write as many cells.
  for (Measure m : measures) {
    out += "<th colspan=\"3\" scope=\"colgroup\" class=\"group\">" + std::string(measure_title(m)) +
           "</th>";
  }
  out += "<th rowspan=\"2\" scope=\"col\" class=\"first-of-group\">Words</th></tr>\n<tr>";
  for (size_t m = 0; m < measures.size(); ++m) {
    out +=
        "<th scope=\"col\" class=\"first-of-group\">Recall</th><th scope=\"col\">Precision</th>"
        "<th scope=\"col\">F</th>";
  }
  out += "</tr></thead>\n<tbody>\n";
  for (size_t k = 0; k < c.scores->systems.size(); ++k) {
    out += "<tr><th scope=\"row\">" + system_label(e, k) + "</th>";
    for (Measure m : measures) {
      // A system's scores are indexed by the measure's own value, not by its place in
      // settings.measures; a counter over the chosen measures would pick the wrong score whenever
      // some are left out.
      const Score& s = c.scores->systems[k][static_cast<size_t>(m)];
      // The border before each measure's recall comes from the style.
      out += "<td>" + four(s.recall) + "</td><td>" + four(s.precision) + "</td><td>" + four(s.f) +
             "</td>";
    }
    out += "<td>" + std::to_string(c.scores->words[k]) + "</td></tr>\n";
  }
  return out + "</tbody>\n</table>\n<p>Against " +
         count_text(c.scores->references, "reference summary.", "reference summaries.") + "</p>\n";
}

// The line a closed cluster shows: its size and which system did best.
std::string cluster_gist(const Experiment& e, const ClusterView& c) {
  std::string out = count_text(c.nodes, "sentence", "sentences") + ", " +
                    count_text(c.relations, "relation", "relations");
  // systems can be empty only in odd cases, but top starts at 0 and would then point at nothing.
  if (c.scores && !c.scores->systems.empty()) {
    const Measure first = e.evaluation.settings.measures.front();
    const size_t m = static_cast<size_t>(first);
    // The upper bound is the ceiling, not a contender.
    size_t top = 0;
    // The oracle gives way to the next system whatever its score, and never displaces another.
    // With an oracle at 0.60, then 0.40 and 0.45, top goes from 0 to 1 to 2. On equal scores the
    // earlier system stays, and an oracle that stands alone is still named.
    for (size_t k = 1; k < c.scores->systems.size(); ++k) {
      if (e.systems[top].baseline == Baseline::kOracle ||
          (e.systems[k].baseline != Baseline::kOracle &&
           c.scores->systems[k][m].f > c.scores->systems[top][m].f)) {
        top = k;
      }
    }
    out += "; best " + std::string(measure_title(first)) + " F: " + name_text(e.systems[top].name) +
           " " + fixed(c.scores->systems[top][m].f, 4);
  } else {
    out += "; not scored";
  }
  return out;
}

// The <details> element starts closed, so the summary line has to carry what helps the reader
// choose: the size, the best score and whether something is missing.
std::string cluster_view(const Experiment& e, const ClusterView& c) {
  std::string out = "<details class=\"cluster\" data-cluster=\"" + std::to_string(c.cluster) +
                    "\">\n<summary><strong>Cluster " + std::to_string(c.cluster) +
                    "</strong><span class=\"gist\">" + cluster_gist(e, c) + "</span>" +
                    (c.complete() ? "" : "<span class=\"badge\">incomplete</span>") +
                    "</summary>\n<div class=\"cluster-body\" id=\"" + cluster_id(c.cluster) +
                    "\">\n";
  // The problems stand first because the notices further down send the reader to the problems
  // above.
  out += problems(c);
  out += rouge_table(e, c);
  out += summaries(e, c);
  out += graph_figure(e, c);
  out += rankings(e, c);
  return out + "</div>\n</details>\n";
}

std::string clusters_part(const Experiment& e) {
  std::string out =
      "<section id=\"clusters\">\n<h2>The clusters</h2>\n<p>Each cluster opens on a click: its "
      "scores, the human summaries beside each system&#39;s, its CST graph and the "
      "rankings.</p>\n";
  // Written before the clusters and outside them, so that the key can be seen and linked to
  // whichever cluster is open.
  out += drawing_key(e) + "<div class=\"tools\" id=\"cluster-tools\"></div>\n";
  for (const ClusterView& c : e.clusters) out += cluster_view(e, c);
  return out + "</section>\n";
}

// --- Graphviz's drawing --------------------------------------------------

// In one pass: a drawing has thousands of ids.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // Builds a new string instead of replacing in place, which would move the rest of the text at
  // each match. The new text is not searched again, which matters here because to begins with from
  // in the calls below. from must not be empty, or the search would never move on.
  std::string out;
  // Leaves an eighth more room for the prefixes, which saves most of the regrowing; the string
  // still grows if that is too little.
  out.reserve(text.size() + text.size() / 8);
  size_t done = 0;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, done)) {
    out.append(text, done, at - done);
    out += to;
    done = at + from.size();
  }
  out.append(text, done);
  text = std::move(out);
}

// The number of an attribute such as width="1242pt" in tag, in pixels.
std::optional<double> length_in_pixels(std::string_view tag, std::string_view name) {
  // The leading space makes the name match as a whole attribute: "width" is not found inside
  // stroke-width.
  const std::string key = " " + std::string(name) + "=\"";
  size_t at = tag.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  const std::string value(
      tag.substr(at + key.size(), tag.find('"', at + key.size()) - at - key.size()));
  char* end = nullptr;
  double v = std::strtod(value.c_str(), &end);
  // Rejects a value that does not start with a number, as well as zero, negative lengths and NaN,
  // which the negated comparison catches too.
  if (end == value.c_str() || !(v > 0)) return std::nullopt;
  const std::string_view unit(end);
  // CSS counts 72 points and 96 pixels to the inch, so a point is 4/3 of a pixel: 1242pt gives
  // 1656.
  if (unit == "pt") return v * 4 / 3;
  if (unit.empty() || unit == "px") return v;
  // A relative length such as 100% has no size in pixels of its own, so the caller leaves the
  // drawing as it is.
  return std::nullopt;
}

void set_attribute(std::string& text, size_t tag_end, std::string_view name,
                   const std::string& value) {
  const std::string key = " " + std::string(name) + "=\"";
  size_t at = text.find(key);
  // An attribute that first appears past the opening tag belongs to an inner element and is left
  // alone. An absent one is not added.
  if (at == std::string::npos || at > tag_end) return;
  size_t start = at + key.size();
  text.replace(start, text.find('"', start) - start, value);
}

}  // namespace

std::string embedded_graph(std::string_view svg, std::string_view id_prefix) {
  std::string out(svg);
  const std::string prefix(id_prefix);
  // Ids and the references to them take the same prefix, or links, gradients and clip paths would
  // lose their targets. With the prefix p-, id="a" becomes id="p-a", and href="#a" and url(#a)
  // follow it; the href pattern also matches xlink:href. Links to other pages have no # right
  // after the quote and stay as they are.
  replace_all(out, " id=\"", " id=\"" + prefix);
  replace_all(out, "href=\"#", "href=\"#" + prefix);
  replace_all(out, "url(#", "url(#" + prefix);
  // Taken after the replacements, which move the text. It expects the <svg> tag to come first;
  // with something else in front, no width is found and the sizes stay as they were.
  const size_t tag_end = out.find('>');
  if (tag_end == std::string::npos) return out;
  const std::string_view tag = std::string_view(out).substr(0, tag_end);
  std::optional<double> width = length_in_pixels(tag, "width");
  std::optional<double> height = length_in_pixels(tag, "height");
  // Both or neither: changing one alone would distort the drawing or leave empty space around it.
  if (!width || !height) return out;
  // Its own size in pixels, which the page brings down to the box's width
  // (max-width) and "Full size" gives back.
  set_attribute(out, tag_end, "width", fixed(*width, 0) + "px");
  // Both lengths were read before the first replacement, which matters because tag is a view into
  // out and no longer holds once the text changes.
  set_attribute(out, tag_end, "height", fixed(*height, 0) + "px");
  return out;
}

std::string report_page(const Experiment& e, std::string_view program) {
  // The charset is declared at the very start of the head, since the text that follows, names and
  // corpus sentences among it, is written as UTF-8.
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  out +=
      "<title>Tessela report: " + std::string(e.clusters.size() == 1 ? "cluster " : "clusters ") +
      clusters_text(e) + "</title>\n<style>\n" + std::string(page_style()) + arcs_style() +
      "</style>\n</head>\n<body>\n";
  out += header(e, program);
  out += "<main>\n";
  out += experiment_overview(e);
  out += clusters_part(e);
  // The script stands at the end of the body, so that the elements above it exist by the time it
  // runs. Like the styles, it is written into the page itself rather than linked.
  out += "</main>\n<script>\n" + std::string(page_script()) + "</script>\n</body>\n</html>\n";
  return out;
}

}  // namespace tessela
