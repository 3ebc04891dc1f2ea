#include "evaluation/formats.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/codepage.h"
#include "base/json.h"
#include "base/strings.h"

namespace tessela {

namespace {

// snprintf cuts the text at 63 characters rather than overrun the buffer. It writes the decimal
// point of the current C locale, so the commas of csv and the numbers of json depend on that being
// a full stop.
std::string number(double value, const char* format = "%.6f") {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string interval(const Estimate& e, const char* format) {
  return "[" + number(e.low, format) + ", " + number(e.high, format) + "]";
}

// Takes a share from 0 to 1: 0.9731 becomes "97.3%".
std::string percent(double share) { return number(100 * share, "%.1f") + "%"; }

std::string clusters_text(size_t n) {
  return std::to_string(n) + (n == 1 ? " cluster" : " clusters");
}

// Callers pass a list with at least one cluster; an empty one would give the bare word "clusters
// ".
std::string cluster_list(const std::vector<int32_t>& clusters) {
  std::string out = clusters.size() == 1 ? "cluster " : "clusters ";
  for (size_t k = 0; k < clusters.size(); ++k) {
    out += (k == 0 ? "" : ", ") + std::to_string(clusters[k]);
  }
  return out;
}

// Columns padded to their widest cell, two spaces apart.
std::string aligned(const std::vector<std::vector<std::string>>& rows) {
  std::vector<size_t> widths;
  // The first pass only measures, because a cell in the last row can widen a column of the first.
  // Rows may differ in length; widths grows to the longest.
  for (const auto& row : rows) {
    if (widths.size() < row.size()) widths.resize(row.size(), 0);
    for (size_t k = 0; k < row.size(); ++k) widths[k] = std::max(widths[k], row[k].size());
  }
  std::string out;
  for (const auto& row : rows) {
    std::string line;
    for (size_t k = 0; k < row.size(); ++k) {
      line += row[k];
      // The last cell of a row gets no padding. In a column 7 wide, a cell of 4 is followed by 7 -
      // 4 + 2 = 5 spaces. A row that ends in empty cells, like the title row of cluster_table,
      // still collects spaces here, which the loop below strips.
      if (k + 1 < row.size()) line += std::string(widths[k] - row[k].size() + 2, ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out;
}

const std::vector<Measure>& measures_of(const Evaluation& e) { return e.settings.measures; }

// Only for references read from elsewhere than each cluster's Sumarios/,
// so that two tables of two reference sets can be told apart.
std::string references_line(const Evaluation& evaluation) {
  if (evaluation.references.empty()) return "";
  return "References from " + control_escaped(lenient_utf8(evaluation.references)) + "/C<N>/\n";
}

// Splits the clusters left out by reason: those also in wordless had a reference without words,
// and the rest lacked a file. With left_out 3, 7, 9 and wordless 7, the lines name clusters 3, 9
// and then cluster 7. A reason without clusters gets no line.
std::string left_out_lines(const Evaluation& evaluation) {
  std::vector<int32_t> missing;
  for (int32_t c : evaluation.left_out) {
    if (std::find(evaluation.wordless.begin(), evaluation.wordless.end(), c) ==
        evaluation.wordless.end()) {
      missing.push_back(c);
    }
  }
  std::string out;
  if (!missing.empty()) out += "Left out for a missing file: " + cluster_list(missing) + "\n";
  if (!evaluation.wordless.empty()) {
    out += "Left out for a reference without words: " + cluster_list(evaluation.wordless) + "\n";
  }
  return out;
}

std::string cluster_table(const Evaluation& evaluation) {
  // Two heading rows: the upper one holds four blanks over the fixed columns, then each measure's
  // title over its R column with two blanks over P and F. Both must grow by three cells per
  // measure, as the data rows do, or the titles drift from their scores. Two measures make 4 + 2 *
  // 3 = 10 columns.
  std::vector<std::vector<std::string>> rows = {{"", "", "", ""},
                                                {"system", "cluster", "refs", "words"}};
  for (Measure m : measures_of(evaluation)) {
    rows[0].insert(rows[0].end(), {std::string(measure_title(m)), "", ""});
    rows[1].insert(rows[1].end(), {"R", "P", "F"});
  }
  for (size_t s = 0; s < evaluation.systems.size(); ++s) {
    for (const ClusterScores& c : evaluation.clusters) {
      std::vector<std::string> row = {evaluation.systems[s].name, std::to_string(c.cluster),
                                      std::to_string(c.references), std::to_string(c.words[s])};
      for (Measure m : measures_of(evaluation)) {
        const Score& score = c.systems[s][static_cast<size_t>(m)];
        row.insert(row.end(), {number(score.recall, "%.4f"), number(score.precision, "%.4f"),
                               number(score.f, "%.4f")});
      }
      rows.push_back(std::move(row));
    }
  }
  return aligned(rows);
}

// Reads statistics.means and mean_words for every system, so they must be filled; table returns
// before this call when no cluster was scored.
std::string means_table(const Evaluation& evaluation, const Statistics& statistics) {
  std::vector<std::vector<std::string>> rows = {{"system", "measure", "R", "P", "F", "words"}};
  for (size_t s = 0; s < evaluation.systems.size(); ++s) {
    for (Measure m : measures_of(evaluation)) {
      const MeanScore& mean = statistics.means[s][static_cast<size_t>(m)];
      std::vector<std::string> row = {evaluation.systems[s].name, std::string(measure_title(m))};
      for (const Estimate* e : {&mean.recall, &mean.precision, &mean.f}) {
        row.push_back(number(e->mean, "%.4f") + " " + interval(*e, "%.4f"));
      }
      row.push_back(number(statistics.mean_words[s], "%.1f"));
      rows.push_back(std::move(row));
    }
  }
  return aligned(rows);
}

std::string differences_table(const Evaluation& evaluation, const Statistics& statistics) {
  const bool corrected = evaluation.settings.correction != Correction::kNone;
  std::vector<std::vector<std::string>> rows = {{"system", "measure", "difference",
                                                 corrected ? "interval" : "95% interval", "above 0",
                                                 "at 0", "below 0"}};
  if (corrected) rows[0].insert(rows[0].begin() + 4, "confidence");
  for (size_t s = 0; s < statistics.differences.size(); ++s) {
    for (Measure m : measures_of(evaluation)) {
      const Estimate& d = statistics.differences[s][static_cast<size_t>(m)];
      rows.push_back({evaluation.systems[s + 1].name, std::string(measure_title(m)),
                      number(d.mean, "%+.4f"), interval(d, "%+.4f"), percent(d.share_above_zero),
                      percent(d.share_equal_zero), percent(d.share_below_zero)});
      if (corrected) {
        rows.back().insert(rows.back().begin() + 4, number(100 * d.confidence, "%.2f") + "%");
      }
    }
  }
  return aligned(rows);
}

std::string table(const Evaluation& evaluation, const Statistics& statistics) {
  std::string range = evaluation.first == evaluation.last
                          ? "cluster " + std::to_string(evaluation.first)
                          : "clusters " + std::to_string(evaluation.first) + " to " +
                                std::to_string(evaluation.last);
  std::string out = "ROUGE of the summaries at rate " + number(evaluation.rate, "%0.2f") + ", " +
                    range + " (R recall, P precision, F F-measure)\n" +
                    references_line(evaluation) + left_out_lines(evaluation);
  const std::string signed_off = "\nSignature: " + signature(evaluation.settings) + "\n";
  if (evaluation.clusters.empty()) return out + "No cluster was scored.\n" + signed_off;
  out += "\n" + cluster_table(evaluation);
  const std::string resampled = std::to_string(statistics.resamples) + " bootstrap resamples";
  out += "\nMeans over " + clusters_text(evaluation.clusters.size()) +
         ", each with its 95% interval from " + resampled + " of the clusters:\n\n" +
         means_table(evaluation, statistics);
  if (!statistics.differences.empty()) {
    const Correction correction = evaluation.settings.correction;
    const size_t family = statistics.differences.size() * measures_of(evaluation).size();
    const std::string widened =
        correction == Correction::kNone
            ? ""
            : "The intervals are widened for the " + std::to_string(family) + " comparisons by " +
                  (correction == Correction::kHolm ? "Holm's step-down method"
                                                   : "Bonferroni's correction") +
                  ",\nso that together they hold at 95%.\n";
    out += "\nF of each system minus F of " + evaluation.systems[0].name +
           ", cluster by cluster: the mean difference, its paired 95% interval\n"
           "from the same " +
           resampled + ", and the shares of resamples above, at and below 0:\n" + widened + "\n" +
           differences_table(evaluation, statistics);
  }
  return out + signed_off;
}

// A name as a spreadsheet reads it: valid UTF-8, and never a formula.
std::string csv_name(const std::string& name) {
  std::string utf8 = lenient_utf8(name);
  // The test comes after the conversion so that it sees the first byte as it will be written. The
  // quote mark makes a spreadsheet take the cell as text: "=A1" is written as "'=A1".
  if (!utf8.empty() && std::string_view("=+-@\t\r").find(utf8[0]) != std::string_view::npos) {
    utf8.insert(0, "'");
  }
  return utf8;
}

// Quotes a field only when it holds a comma, a quote or a line break, and doubles the quotes
// inside: a"b,c becomes "a""b,c". Names go through csv_name first, so that its leading mark ends
// up inside the quotes.
std::string csv_field(const std::string& value) {
  if (value.find_first_of(",\"\r\n") == std::string::npos) return value;
  std::string quoted = "\"";
  for (char c : value) quoted += c == '"' ? "\"\"" : std::string(1, c);
  return quoted + "\"";
}

// The columns after the first six, in order; a row leaves empty those
// that are not its.
enum CsvColumn {
  kWords,
  kReferences,
  kRecallLow,
  kRecallHigh,
  kPrecisionLow,
  kPrecisionHigh,
  kFLow,
  kFHigh,
  kComparedWith,
  kShareAbove,
  kShareEqual,
  kShareBelow,
  kColumns
};

// One row of the csv, or one line of the jsonl: each column's value, a
// number or a name, or empty where the row has none.
struct Field {
  std::string text;
  bool name = false;  // a name or a word, not a number
};
using Row = std::vector<Field>;  // in the order of kCsvHeader

std::vector<std::string> csv_columns() {
  std::vector<std::string> columns;
  std::string_view header = kCsvHeader;
  for (size_t start = 0;;) {
    const size_t comma = header.find(',', start);
    columns.emplace_back(header.substr(start, comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return columns;
}

Row make_row(const std::string& system, const std::string& cluster, Measure m,
             const std::string& recall, const std::string& precision, const std::string& f,
             const std::vector<std::string>& more, const std::string& signature) {
  const bool numbered = !cluster.empty() && cluster[0] >= '0' && cluster[0] <= '9';
  Row row = {{system, true},  {cluster, !numbered}, {std::string(measure_key(m)), true},
             {recall, false}, {precision, false},   {f, false}};
  for (size_t k = 0; k < more.size(); ++k) row.push_back({more[k], k == kComparedWith});
  row.push_back({signature, true});
  return row;
}

std::vector<Row> result_rows(const Evaluation& evaluation, const Statistics& statistics) {
  const std::string sig = signature(evaluation.settings);
  std::vector<Row> rows;
  const std::vector<System>& systems = evaluation.systems;
  for (size_t s = 0; s < systems.size(); ++s) {
    for (const ClusterScores& c : evaluation.clusters) {
      for (Measure m : measures_of(evaluation)) {
        const Score& score = c.systems[s][static_cast<size_t>(m)];
        std::vector<std::string> more(kColumns);
        more[kWords] = std::to_string(c.words[s]);
        more[kReferences] = std::to_string(c.references);
        rows.push_back(make_row(systems[s].name, std::to_string(c.cluster), m, number(score.recall),
                                number(score.precision), number(score.f), more, sig));
      }
    }
  }
  for (size_t s = 0; s < statistics.means.size(); ++s) {
    for (Measure m : measures_of(evaluation)) {
      const MeanScore& mean = statistics.means[s][static_cast<size_t>(m)];
      std::vector<std::string> more(kColumns);
      more[kWords] = number(statistics.mean_words[s]);
      more[kRecallLow] = number(mean.recall.low);
      more[kRecallHigh] = number(mean.recall.high);
      more[kPrecisionLow] = number(mean.precision.low);
      more[kPrecisionHigh] = number(mean.precision.high);
      more[kFLow] = number(mean.f.low);
      more[kFHigh] = number(mean.f.high);
      rows.push_back(make_row(systems[s].name, "mean", m, number(mean.recall.mean),
                              number(mean.precision.mean), number(mean.f.mean), more, sig));
    }
  }
  for (size_t d = 0; d < statistics.differences.size(); ++d) {
    for (Measure m : measures_of(evaluation)) {
      const Estimate& e = statistics.differences[d][static_cast<size_t>(m)];
      std::vector<std::string> more(kColumns);
      more[kFLow] = number(e.low);
      more[kFHigh] = number(e.high);
      more[kComparedWith] = systems[0].name;
      more[kShareAbove] = number(e.share_above_zero);
      more[kShareEqual] = number(e.share_equal_zero);
      more[kShareBelow] = number(e.share_below_zero);
      rows.push_back(
          make_row(systems[d + 1].name, "difference", m, "", "", number(e.mean), more, sig));
    }
  }
  return rows;
}

std::string csv(const Evaluation& evaluation, const Statistics& statistics) {
  std::string out = std::string(kCsvHeader) + "\n";
  for (const Row& row : result_rows(evaluation, statistics)) {
    for (size_t k = 0; k < row.size(); ++k) {
      // Names a spreadsheet would take for formulas are guarded; the
      // signature and the words of the tool are not names.
      const bool guarded = row[k].name && (k == 0 || k == 6 + kComparedWith);
      out += (k == 0 ? "" : ",") + csv_field(guarded ? csv_name(row[k].text) : row[k].text);
    }
    out += "\n";
  }
  return out;
}

std::string jsonl(const Evaluation& evaluation, const Statistics& statistics) {
  static const std::vector<std::string> columns = csv_columns();
  std::string out;
  for (const Row& row : result_rows(evaluation, statistics)) {
    std::string line = "{";
    for (size_t k = 0; k < row.size(); ++k) {
      const Field& f = row[k];
      const std::string value = f.text.empty() ? "null"
                                : f.name       ? json_quoted(lenient_utf8(f.text))
                                               : f.text;
      line += (k == 0 ? "\"" : ", \"") + columns[k] + "\": " + value;
    }
    out += line + "}\n";
  }
  return out;
}

// JSON text must be valid UTF-8, so the name is converted before it is quoted and escaped.
std::string json_name(const std::string& name) { return json_quoted(lenient_utf8(name)); }

std::string json_estimate(const Estimate& e) {
  return "{\"mean\": " + number(e.mean) + ", \"low\": " + number(e.low) +
         ", \"high\": " + number(e.high) + "}";
}

// What names a system and where it comes from, as "name" and what follows.
std::string json_system_head(const System& system) {
  std::string out = "      \"name\": " + json_name(system.name) + ",\n";
  // The folder is written only for a system that has a record and a name different from its
  // folder; otherwise the key is absent, not null.
  if (system.record && system.name != system.folder) {
    out += "      \"folder\": " + json_name(system.folder) + ",\n";
  }
  if (system.baseline) {
    out += "      \"baseline\": " + json_quoted(baseline_name(*system.baseline)) + ",\n";
  }
  // Each line ends in a comma, which is valid only because json_system puts "clusters" straight
  // after.
  return out;
}

std::string json_system(const Evaluation& evaluation, const Statistics& statistics, size_t s) {
  std::string out = "    {\n" + json_system_head(evaluation.systems[s]) + "      \"clusters\": [";
  for (size_t k = 0; k < evaluation.clusters.size(); ++k) {
    const ClusterScores& c = evaluation.clusters[k];
    out += std::string(k == 0 ? "" : ",") + "\n        {\"cluster\": " + std::to_string(c.cluster) +
           ", \"references\": " + std::to_string(c.references) +
           ", \"words\": " + std::to_string(c.words[s]);
    for (Measure m : measures_of(evaluation)) {
      const Score& score = c.systems[s][static_cast<size_t>(m)];
      out += ", \"" + std::string(measure_key(m)) + "\": {\"recall\": " + number(score.recall) +
             ", \"precision\": " + number(score.precision) + ", \"f\": " + number(score.f) + "}";
    }
    out += "}";
  }
  // An empty list closes on the line it opened, as "[],"; otherwise the bracket gets a line of its
  // own.
  out += evaluation.clusters.empty() ? "],\n" : "\n      ],\n";
  // Without means the key is still there, as null, so a reader can rely on it; the return also
  // avoids indexing the empty means below.
  if (statistics.means.empty()) return out + "      \"mean\": null\n    }";
  out += "      \"mean\": {";
  for (Measure m : measures_of(evaluation)) {
    const MeanScore& mean = statistics.means[s][static_cast<size_t>(m)];
    // Every measure may end in a comma, as "words" follows the last one.
    out += "\n        \"" + std::string(measure_key(m)) +
           "\": {\"recall\": " + json_estimate(mean.recall) +
           ", \"precision\": " + json_estimate(mean.precision) +
           ", \"f\": " + json_estimate(mean.f) + "},";
  }
  out += "\n        \"words\": " + number(statistics.mean_words[s]);
  return out + "\n      }\n    }";
}

std::string json_comparison(const Evaluation& evaluation, const Statistics& statistics, size_t d) {
  // "baseline" here is the name of the first system, whatever kind it is; the key of the same name
  // in json_system_head comes from a system's own baseline field.
  std::string out = "    {\"system\": " + json_name(evaluation.systems[d + 1].name) +
                    ", \"baseline\": " + json_name(evaluation.systems[0].name) + ", \"f\": {";
  bool first = true;
  for (Measure m : measures_of(evaluation)) {
    const Estimate& e = statistics.differences[d][static_cast<size_t>(m)];
    out += std::string(first ? "" : ",") + "\n      \"" + std::string(measure_key(m)) +
           "\": {\"mean_difference\": " + number(e.mean) + ", \"low\": " + number(e.low) +
           ", \"high\": " + number(e.high) +
           ", \"share_above_zero\": " + number(e.share_above_zero) +
           ", \"share_equal_zero\": " + number(e.share_equal_zero) +
           ", \"share_below_zero\": " + number(e.share_below_zero) + "}";
    first = false;
  }
  return out + "\n    }}";
}

std::string json(const Evaluation& evaluation, const Statistics& statistics) {
  std::string out =
      "{\n  \"first\": " + std::to_string(evaluation.first) +
      ",\n  \"last\": " + std::to_string(evaluation.last) +
      ",\n  \"rate\": " + number(evaluation.rate) +
      ",\n  \"resamples\": " + std::to_string(statistics.resamples) +
      ",\n  \"seed\": " + std::to_string(statistics.seed) +
      ",\n  \"signature\": " + json_quoted(signature(evaluation.settings)) +
      ",\n  \"references\": " +
      (evaluation.references.empty() ? std::string("null") : json_name(evaluation.references)) +
      ",\n  \"left_out\": [";
  for (size_t k = 0; k < evaluation.left_out.size(); ++k) {
    out += (k == 0 ? "" : ", ") + std::to_string(evaluation.left_out[k]);
  }
  out += "],\n  \"systems\": [\n";
  for (size_t s = 0; s < evaluation.systems.size(); ++s) {
    out +=
        json_system(evaluation, statistics, s) + (s + 1 < evaluation.systems.size() ? ",\n" : "\n");
  }
  out += "  ],\n  \"comparisons\": [";
  for (size_t d = 0; d < statistics.differences.size(); ++d) {
    out += std::string(d == 0 ? "\n" : ",\n") + json_comparison(evaluation, statistics, d);
  }
  out += statistics.differences.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return out;
}

}  // namespace

std::optional<Format> parse_format(std::string_view name) {
  if (name == "table") return Format::kTable;
  if (name == "csv") return Format::kCsv;
  if (name == "json") return Format::kJson;
  if (name == "jsonl") return Format::kJsonl;
  return std::nullopt;
}

std::string format_results(Format format, const Evaluation& evaluation,
                           const Statistics& statistics) {
  switch (format) {
    case Format::kTable: return table(evaluation, statistics);
    case Format::kCsv: return csv(evaluation, statistics);
    case Format::kJson: return json(evaluation, statistics);
    case Format::kJsonl: return jsonl(evaluation, statistics);
  }
  return "";
}

}  // namespace tessela
