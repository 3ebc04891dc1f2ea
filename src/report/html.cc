#include "report/html.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <set>

#include "base/codepage.h"
#include "base/diagnostics.h"
#include "base/strings.h"
#include "report/charts.h"
#include "report/dot.h"
#include "report/markup.h"
#include "summary/summary.h"

namespace tessela {

namespace {

// The width a graph's drawing is brought down to (the inner width of a
// cluster's box at the widest the page gets), and the smallest scale it is
// brought down by: Graphviz's 10-point labels stay above 9 pixels.
constexpr double kGraphWidth = 1270;
constexpr double kSmallestGraphScale = 0.7;

constexpr char kStyle[] = R"css(
:root { color-scheme: light; }
body { margin: 0; background: #f4f5f7; color: #1d1d1f;
  font: 15px/1.45 system-ui, -apple-system, "Segoe UI", "DejaVu Sans", sans-serif; }
header, nav, main { max-width: 1360px; margin: 0 auto; padding: 0 20px; box-sizing: border-box; }
header h1 { margin: 18px 0 4px; font-size: 26px; }
.meta { margin: 2px 0; color: #555; }
nav { margin-top: 10px; }
nav a { display: inline-block; margin: 0 6px 4px 0; padding: 2px 9px; border-radius: 12px;
  background: #fff; border: 1px solid #ccd; color: #1f4e9c; text-decoration: none; }
nav a.incomplete { border-color: #c62828; color: #c62828; }
section { background: #fff; border: 1px solid #dcdde1; border-radius: 8px; margin: 18px 0;
  padding: 4px 20px 18px; }
h2 { font-size: 21px; margin: 14px 0 8px; }
h3 { font-size: 17px; margin: 20px 0 8px; border-bottom: 1px solid #e6e6e6; padding-bottom: 3px; }
h4 { font-size: 15px; margin: 6px 0; }
.badge { font-size: 12px; font-weight: normal; color: #fff; background: #c62828;
  padding: 2px 8px; border-radius: 10px; vertical-align: 3px; margin-left: 6px; }
.problems { border-left: 4px solid #c62828; background: #fdecea; padding: 6px 12px;
  margin: 8px 0; }
.problems ul { margin: 0; padding-left: 18px; }
.problems li { overflow-wrap: anywhere; }
.problems .warning, .problems .note { color: #6b4e00; }
.missing { color: #6b4e00; background: #fff7e0; padding: 6px 10px; border-radius: 4px; }
.swatch { display: inline-block; width: 12px; height: 12px; border-radius: 2px;
  vertical-align: -1px; margin-right: 6px; }
.key { display: inline-block; width: 18px; height: 3px; vertical-align: 4px; margin-right: 5px; }
figure { margin: 8px 0; }
figcaption { color: #444; font-size: 14px; margin-bottom: 6px; }
ul.legend { list-style: none; padding: 0; margin: 4px 0 8px; font-size: 13px; }
ul.legend li { display: inline-block; margin: 0 14px 2px 0; white-space: nowrap; }
.graph-box { overflow: auto; max-height: 88vh; border: 1px solid #e4e4e4; border-radius: 4px; }
.graph-box svg { display: block; max-width: 100%; height: auto; }
.runs { display: grid; grid-template-columns: repeat(auto-fill, minmax(460px, 1fr));
  gap: 12px 32px; align-items: start; }
.runs > * { min-width: 0; }
.chart-box { overflow-x: auto; }
.side-by-side { display: flex; flex-wrap: wrap; gap: 12px 40px; align-items: flex-start; }
.side-by-side > figure { margin-top: 0; display: table; }
.side-by-side > figure > figcaption { display: table-caption; caption-side: bottom; }
ol.summary { padding-left: 0; list-style: none; margin: 0; }
ol.summary > li { margin: 0 0 10px; padding: 4px 6px; border-radius: 4px; }
ol.summary > li:target { background: #fff3c4; }
a.sentence { font: 600 12px/1 ui-monospace, "DejaVu Sans Mono", monospace; color: #1f4e9c;
  background: #eaf0fb; padding: 2px 5px; border-radius: 3px; text-decoration: none;
  margin-right: 6px; }
ul.notes { list-style: none; padding: 0; margin: 3px 0 0; font-size: 13px; }
ul.notes li { display: inline-block; margin-right: 12px; }
ul.notes a { font-family: ui-monospace, "DejaVu Sans Mono", monospace; }
table { border-collapse: collapse; font-variant-numeric: tabular-nums; margin: 6px 0; }
th, td { padding: 3px 10px; border-bottom: 1px solid #e6e6e6; text-align: right; }
th { background: #f3f4f6; font-weight: 600; }
th[scope=row], td.text { text-align: left; font-weight: normal; background: none; }
th.text { text-align: left; }
th.group { text-align: center; border-left: 1px solid #d6d6d6; }
td.first-of-group, th.first-of-group { border-left: 1px solid #d6d6d6; }
table.sortable thead th { cursor: pointer; }
.better { color: #1b7a3e; }
.worse { color: #b3261e; }
)css";

// Sorting by a column's heading; the page reads the same without it.
constexpr char kScript[] = R"js(
(function () {
  function key(cell) {
    var text = cell.textContent.trim();
    var number = parseFloat(text.replace(/^\+/, ''));
    return isNaN(number) ? text.toLowerCase() : number;
  }
  var tables = document.querySelectorAll('table.sortable');
  Array.prototype.forEach.call(tables, function (table) {
    var heads = table.tHead.rows[0].cells;
    Array.prototype.forEach.call(heads, function (th, column) {
      th.tabIndex = 0;
      th.title = 'Sort by this column';
      function sort() {
        var body = table.tBodies[0];
        var rows = Array.prototype.slice.call(body.rows);
        var up = th.getAttribute('aria-sort') !== 'ascending';
        rows.sort(function (a, b) {
          var x = key(a.cells[column]), y = key(b.cells[column]);
          return (x < y ? -1 : x > y ? 1 : 0) * (up ? 1 : -1);
        });
        Array.prototype.forEach.call(heads, function (h) { h.removeAttribute('aria-sort'); });
        th.setAttribute('aria-sort', up ? 'ascending' : 'descending');
        rows.forEach(function (row) { body.appendChild(row); });
      }
      th.addEventListener('click', sort);
      th.addEventListener('keydown', function (e) { if (e.key === 'Enter') sort(); });
    });
  });
})();
)js";

std::string six(double v) { return fixed(v, 6); }

std::string signed_four(double v) { return (v >= 0 ? "+" : "") + fixed(v, 4); }

std::string interval(const Estimate& e) {
  return fixed(e.low, 4) + " \xE2\x80\x93 " + fixed(e.high, 4);
}

std::string cluster_id(int32_t n) { return "c" + std::to_string(n); }

std::string swatch(const std::string& colour) {
  return "<span class=\"swatch\" style=\"background:" + colour + "\"></span>";
}

std::string system_label(const Experiment& e, size_t k) {
  return swatch(system_colour(k)) + name_text(e.systems[k]);
}

std::string rate_text(float rate) { return fixed(static_cast<double>(rate), 2); }

// --- The top of the page ------------------------------------------------

std::string header(const Experiment& e, std::string_view program) {
  std::string out = "<header>\n<h1>Tessela report</h1>\n";
  out += "<p class=\"meta\">Clusters " + std::to_string(e.first) + " to " + std::to_string(e.last) +
         ", summaries at rate " + rate_text(e.rate) + "; " +
         (e.systems.size() == 1 ? "system: " : "systems: ");
  for (size_t k = 0; k < e.systems.size(); ++k) {
    out += (k == 0 ? "" : ", ") + system_label(e, k);
  }
  out += "</p>\n<p class=\"meta\">Reference summaries: " +
         (e.references.empty() ? std::string("each cluster&#39;s Sumarios/ folder")
                               : name_text(e.references) + "/C&lt;N&gt;/") +
         ". Made by " + name_text(program) + ".</p>\n</header>\n";
  out += "<nav aria-label=\"Clusters\">\n<a href=\"#overview\">Scores</a>";
  for (const ClusterView& c : e.clusters) {
    out += "<a href=\"#" + cluster_id(c.cluster) + "\"" +
           (c.complete() ? "" : " class=\"incomplete\" title=\"incomplete: a file is missing\"") +
           ">Cluster " + std::to_string(c.cluster) + (c.complete() ? "" : " (incomplete)") + "</a>";
  }
  return out + "\n</nav>\n";
}

std::string scored_clusters_text(const Experiment& e) {
  const Evaluation& ev = e.evaluation;
  std::string out = "Means over " + std::to_string(ev.clusters.size()) + " scored " +
                    (ev.clusters.size() == 1 ? "cluster" : "clusters");
  if (!ev.left_out.empty()) {
    out += " (left out, a file they need being missing: ";
    for (size_t k = 0; k < ev.left_out.size(); ++k) {
      out += (k == 0 ? "" : ", ") + std::to_string(ev.left_out[k]);
    }
    out += ")";
  }
  return out + ", each with its 95% interval from " + std::to_string(e.statistics.resamples) +
         " bootstrap resamples of the clusters. The numbers are those of "
         "<code>tessela-eval --format csv</code>.";
}

// A sortable table up to the start of its body; its first text_columns
// columns hold text.
std::string sortable_table(const char* id, std::initializer_list<const char*> headings,
                           size_t text_columns) {
  std::string out = "<table id=\"" + std::string(id) + "\" class=\"sortable\">\n<thead><tr>";
  size_t column = 0;
  for (const char* h : headings) {
    out += std::string("<th scope=\"col\"") + (column++ < text_columns ? " class=\"text\"" : "") +
           ">" + h + "</th>";
  }
  return out + "</tr></thead>\n<tbody>\n";
}

std::string means_table(const Experiment& e) {
  std::string out = sortable_table(
      "means", {"System", "Measure", "Recall", "Precision", "F", "F: 95% interval"}, 2);
  for (size_t k = 0; k < e.statistics.means.size(); ++k) {
    for (size_t m = 0; m < kDefaultMeasures.size(); ++m) {
      const MeanScore& s = e.statistics.means[k][m];
      out += "<tr><th scope=\"row\">" + system_label(e, k) + "</th><td class=\"text\">" +
             std::string(measure_title(kDefaultMeasures[m])) + "</td><td>" + six(s.recall.mean) +
             "</td><td>" + six(s.precision.mean) + "</td><td>" + six(s.f.mean) + "</td><td>" +
             interval(s.f) + "</td></tr>\n";
    }
  }
  return out + "</tbody>\n</table>\n";
}

std::string comparisons_table(const Experiment& e) {
  std::string out = sortable_table(
      "comparisons",
      {"System", "Measure", "F minus the first&#39;s", "Paired 95% interval", "Resamples above 0"},
      2);
  for (size_t d = 0; d < e.statistics.differences.size(); ++d) {
    for (size_t m = 0; m < kDefaultMeasures.size(); ++m) {
      const Estimate& x = e.statistics.differences[d][m];
      // Marked only when the whole interval lies on one side of 0.
      const char* verdict = x.low > 0 ? " class=\"better\"" : x.high < 0 ? " class=\"worse\"" : "";
      out += "<tr><th scope=\"row\">" + system_label(e, d + 1) + "</th><td class=\"text\">" +
             std::string(measure_title(kDefaultMeasures[m])) + "</td><td" + verdict + ">" +
             signed_four(x.mean) + "</td><td>" + signed_four(x.low) + " \xE2\x80\x93 " +
             signed_four(x.high) + "</td><td>" + fixed(x.share_above_zero * 100, 1) +
             "%</td></tr>\n";
    }
  }
  return out + "</tbody>\n</table>\n";
}

std::string overview(const Experiment& e) {
  std::string out = "<section id=\"overview\">\n<h2>ROUGE over the clusters</h2>\n";
  if (e.statistics.means.empty()) {
    return out +
           "<p class=\"missing\">No cluster could be scored: every one lacks a file its "
           "scores need (see the clusters below).</p>\n</section>\n";
  }
  out += "<p>" + scored_clusters_text(e) + "</p>\n";
  out += "<div class=\"side-by-side\">\n<figure>\n<div>" +
         score_chart(e.systems, e.statistics.means) +
         "</div>\n<figcaption>Mean F of ROUGE-1, ROUGE-2 and ROUGE-L; the error bars span the "
         "95% intervals.</figcaption>\n</figure>\n";
  out += means_table(e) + "</div>\n";
  if (!e.statistics.differences.empty()) {
    out +=
        "<h3>Each system against the first</h3>\n<p>The F of each later system minus the F "
        "of " +
        system_label(e, 0) +
        ", cluster by cluster: the mean difference, its paired 95% interval from the same "
        "resamples, and the share of resamples above 0. Green or red: the whole interval lies "
        "above or below 0.</p>\n";
    out += comparisons_table(e);
  }
  return out + "</section>\n";
}

// --- A cluster -----------------------------------------------------------

std::string problems(const ClusterView& c) {
  if (c.problems.empty()) return "";
  std::string out = "<div class=\"problems\" role=\"note\">\n<ul>\n";
  for (const Diagnostic& d : c.problems) {
    // The page is read, not jumped from: the place is told in words.
    std::string text = d.text;
    if (!d.file.empty()) {
      text = quoted_path(d.file) + ": line " + std::to_string(d.line) + ": " + text;
    }
    out += "<li class=\"" + std::string(severity_label(d.severity)) + "\">" +
           severity_label(d.severity) + ": " + name_text(text) + "</li>\n";
  }
  return out + "</ul>\n</div>\n";
}

std::string graph_caption(const Experiment& e, const ClusterView& c) {
  std::string out = std::to_string(c.nodes) + (c.nodes == 1 ? " sentence, " : " sentences, ") +
                    std::to_string(c.relations) + (c.relations == 1 ? " relation" : " relations") +
                    ", by document. ";
  const std::string first = name_text(e.systems.front());
  if (c.marks_summary) out += "Bold: in the summary of " + first + ". ";
  if (c.marks_removals) {
    out += "Grey and dashed: removed by its preferences. ";
  } else if (c.marks_summary) {
    out += "Its removals are not shown: it has no explanation file. ";
  }
  return out +
         "Arrows run from a relation&#39;s source to its target; the undirected types "
         "have none. A sentence&#39;s opening words show when the pointer rests on it.";
}

std::string graph_figure(const Experiment& e, const ClusterView& c) {
  const std::string id = cluster_id(c.cluster);
  std::string out = "<h3>CST graph</h3>\n";
  if (!c.graph_loaded) {
    return out +
           "<p class=\"missing\">No graph: the cluster&#39;s annotation cannot be read.</p>\n";
  }
  out += "<figure class=\"cst-graph\" id=\"" + id + "-graph\" data-cluster=\"" +
         std::to_string(c.cluster) + "\" data-nodes=\"" + std::to_string(c.nodes) + "\">\n";
  out += "<figcaption>" + graph_caption(e, c) + "</figcaption>\n<ul class=\"legend\">";
  for (const RelationTypeCount& t : c.types) {
    out += "<li><span class=\"key\" style=\"background:" + relation_colour(t.type) + "\"></span>" +
           corpus_text(t.type) + " (" + std::to_string(t.relations) + ")</li>";
  }
  out += "</ul>\n";
  if (c.svg.empty()) {
    out += "<p class=\"missing\">The graph could not be drawn (see the problems above).</p>\n";
  } else {
    out += "<div class=\"graph-box\">" + embedded_graph(c.svg, id + "-g-") + "</div>\n";
  }
  return out + "</figure>\n";
}

std::string sentence_anchor(int32_t cluster, size_t system, std::string_view sentence) {
  return cluster_id(cluster) + "-r" + std::to_string(system) + "-" + std::string(sentence);
}

std::string summary_list(const ClusterView& c, size_t k) {
  const RunCluster& run = c.runs[k];
  if (run.summary.empty()) return "<p class=\"missing\">The summary is empty.</p>\n";
  std::set<std::string> present;
  for (const TaggedSentence& s : run.summary) present.insert(sentence_name(s.ref));
  std::string out = "<ol class=\"summary\">\n";
  for (const TaggedSentence& s : run.summary) {
    const std::string name = sentence_name(s.ref);
    const std::string anchor = sentence_anchor(c.cluster, k, name);
    out += "<li id=\"" + anchor + "\"><a class=\"sentence\" href=\"#" + anchor + "\" title=\"" +
           corpus_text(s.tag_line) + "\">" + name + "</a><span lang=\"pt\">" + corpus_text(s.text) +
           "</span>";
    if (!s.notes.empty()) {
      out += "\n<ul class=\"notes\">";
      for (const TaggedSentence::Note& note : s.notes) {
        const std::string partner = sentence_name(note.partner);
        const std::string target =
            present.count(partner) != 0
                ? "<a href=\"#" + sentence_anchor(c.cluster, k, partner) + "\">" + partner + "</a>"
                : partner;
        out += "<li><span class=\"key\" style=\"background:" + relation_colour(note.relation) +
               "\"></span>" + corpus_text(note.relation) + " with " + target + "</li>";
      }
      out += "</ul>";
    }
    out += "</li>\n";
  }
  return out + "</ol>\n";
}

std::string summaries(const Experiment& e, const ClusterView& c) {
  std::string out = "<h3>Summaries</h3>\n<div class=\"runs\">\n";
  for (size_t k = 0; k < c.runs.size(); ++k) {
    out += "<article>\n<h4>" + system_label(e, k) + "</h4>\n";
    out += c.runs[k].summary_read
               ? summary_list(c, k)
               : "<p class=\"missing\">No summary: its file cannot be read.</p>\n";
    out += "</article>\n";
  }
  return out + "</div>\n";
}

std::string rankings(const Experiment& e, const ClusterView& c) {
  std::string out = "<h3>Ranking before and after the preferences</h3>\n<div class=\"runs\">\n";
  for (size_t k = 0; k < c.runs.size(); ++k) {
    const RunCluster& run = c.runs[k];
    out += "<figure>\n<figcaption><strong>" + system_label(e, k) + "</strong></figcaption>\n";
    if (run.explanation_read) {
      const std::string caption =
          "Rankings of cluster " + std::to_string(c.cluster) + " in " + lenient_utf8(e.systems[k]);
      out += "<div class=\"chart-box\">" + ranking_chart(run.ranking, caption) + "</div>\n";
    } else {
      out += "<p class=\"missing\">No explanation: " +
             name_text(quoted_path(run.explanation_path)) +
             " is not there (the run was made without --explain), so its rankings are not "
             "drawn.</p>\n";
    }
    out += "</figure>\n";
  }
  return out + "</div>\n";
}

std::string rouge_table(const Experiment& e, const ClusterView& c) {
  std::string out = "<h3>ROUGE</h3>\n";
  if (!c.scores) {
    return out +
           "<p class=\"missing\">No scores: a file they need is missing (see the "
           "problems above); the cluster counts in no mean.</p>\n";
  }
  out += "<table class=\"rouge\" id=\"" + cluster_id(c.cluster) +
         "-rouge\">\n<thead><tr>"
         "<th rowspan=\"2\" scope=\"col\" class=\"text\">System</th>";
  for (Measure m : kDefaultMeasures) {
    out += "<th colspan=\"3\" scope=\"colgroup\" class=\"group\">" + std::string(measure_title(m)) +
           "</th>";
  }
  out += "</tr>\n<tr>";
  for (size_t m = 0; m < kDefaultMeasures.size(); ++m) {
    out +=
        "<th scope=\"col\" class=\"first-of-group\">Recall</th><th scope=\"col\">Precision</th>"
        "<th scope=\"col\">F</th>";
  }
  out += "</tr></thead>\n<tbody>\n";
  for (size_t k = 0; k < c.scores->systems.size(); ++k) {
    out += "<tr><th scope=\"row\">" + system_label(e, k) + "</th>";
    for (Measure m : kDefaultMeasures) {
      const Score& s = c.scores->systems[k][static_cast<size_t>(m)];
      out += "<td class=\"first-of-group\">" + six(s.recall) + "</td><td>" + six(s.precision) +
             "</td><td>" + six(s.f) + "</td>";
    }
    out += "</tr>\n";
  }
  return out + "</tbody>\n</table>\n<p>Against " + std::to_string(c.scores->references) +
         (c.scores->references == 1 ? " reference summary." : " reference summaries.") + "</p>\n";
}

std::string cluster_section(const Experiment& e, const ClusterView& c) {
  std::string out = "<section class=\"cluster\" id=\"" + cluster_id(c.cluster) +
                    "\" data-cluster=\"" + std::to_string(c.cluster) + "\">\n<h2>Cluster " +
                    std::to_string(c.cluster) +
                    (c.complete() ? "" : "<span class=\"badge\">incomplete</span>") + "</h2>\n";
  out += problems(c);
  out += graph_figure(e, c);
  out += summaries(e, c);
  out += rankings(e, c);
  out += rouge_table(e, c);
  return out + "</section>\n";
}

// --- Graphviz's drawing --------------------------------------------------

// In one pass: a drawing has thousands of ids.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  std::string out;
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
  const std::string key = " " + std::string(name) + "=\"";
  size_t at = tag.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  const std::string value(
      tag.substr(at + key.size(), tag.find('"', at + key.size()) - at - key.size()));
  char* end = nullptr;
  double v = std::strtod(value.c_str(), &end);
  if (end == value.c_str() || !(v > 0)) return std::nullopt;
  const std::string_view unit(end);
  if (unit == "pt") return v * 4 / 3;
  if (unit.empty() || unit == "px") return v;
  return std::nullopt;
}

void set_attribute(std::string& text, size_t tag_end, std::string_view name,
                   const std::string& value) {
  const std::string key = " " + std::string(name) + "=\"";
  size_t at = text.find(key);
  if (at == std::string::npos || at > tag_end) return;
  size_t start = at + key.size();
  text.replace(start, text.find('"', start) - start, value);
}

}  // namespace

std::string embedded_graph(std::string_view svg, std::string_view id_prefix) {
  std::string out(svg);
  const std::string prefix(id_prefix);
  replace_all(out, " id=\"", " id=\"" + prefix);
  replace_all(out, "href=\"#", "href=\"#" + prefix);
  replace_all(out, "url(#", "url(#" + prefix);
  const size_t tag_end = out.find('>');
  if (tag_end == std::string::npos) return out;
  const std::string_view tag = std::string_view(out).substr(0, tag_end);
  std::optional<double> width = length_in_pixels(tag, "width");
  std::optional<double> height = length_in_pixels(tag, "height");
  if (!width || !height) return out;
  const double scale = std::clamp(kGraphWidth / *width, kSmallestGraphScale, 1.0);
  set_attribute(out, tag_end, "width", fixed(*width * scale, 0) + "px");
  set_attribute(out, tag_end, "height", fixed(*height * scale, 0) + "px");
  // A narrower window shrinks it further, down to the smallest scale.
  out.insert(4, " style=\"min-width:" + fixed(*width * kSmallestGraphScale, 0) + "px\"");
  return out;
}

std::string report_page(const Experiment& e, std::string_view program) {
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  out += "<title>Tessela report: clusters " + std::to_string(e.first) + " to " +
         std::to_string(e.last) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
  out += header(e, program);
  out += "<main>\n" + overview(e);
  for (const ClusterView& c : e.clusters) out += cluster_section(e, c);
  out += "</main>\n<script>" + std::string(kScript) + "</script>\n</body>\n</html>\n";
  return out;
}

}  // namespace tessela
