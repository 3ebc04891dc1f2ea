#include "evaluation/formats.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace tessela {

namespace {

std::string number(double value, const char* format = "%.6f") {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string interval(const Estimate& e, const char* format) {
  return "[" + number(e.low, format) + ", " + number(e.high, format) + "]";
}

std::string clusters_text(size_t n) {
  return std::to_string(n) + (n == 1 ? " cluster" : " clusters");
}

// Columns padded to their widest cell, two spaces apart.
std::string aligned(const std::vector<std::vector<std::string>>& rows) {
  std::vector<size_t> widths;
  for (const auto& row : rows) {
    if (widths.size() < row.size()) widths.resize(row.size(), 0);
    for (size_t k = 0; k < row.size(); ++k) widths[k] = std::max(widths[k], row[k].size());
  }
  std::string out;
  for (const auto& row : rows) {
    std::string line;
    for (size_t k = 0; k < row.size(); ++k) {
      line += row[k];
      if (k + 1 < row.size()) line += std::string(widths[k] - row[k].size() + 2, ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out;
}

std::string table(const Evaluation& evaluation, const Statistics& statistics) {
  std::string range = evaluation.first == evaluation.last
                          ? "cluster " + std::to_string(evaluation.first)
                          : "clusters " + std::to_string(evaluation.first) + " to " +
                                std::to_string(evaluation.last);
  std::string out = "ROUGE of the summaries at rate " + number(evaluation.rate, "%0.2f") + ", " +
                    range + " (R recall, P precision, F F-measure)\n";
  if (!evaluation.left_out.empty()) {
    out += evaluation.left_out.size() == 1 ? "Left out for a missing file: cluster "
                                           : "Left out for a missing file: clusters ";
    for (size_t k = 0; k < evaluation.left_out.size(); ++k) {
      out += (k == 0 ? "" : ", ") + std::to_string(evaluation.left_out[k]);
    }
    out += "\n";
  }
  if (evaluation.clusters.empty()) return out + "No cluster was scored.\n";
  out += "\n";
  std::vector<std::vector<std::string>> rows = {{"", "", ""}, {"system", "cluster", "refs"}};
  for (Measure m : kMeasures) {
    rows[0].insert(rows[0].end(), {std::string(measure_title(m)), "", ""});
    rows[1].insert(rows[1].end(), {"R", "P", "F"});
  }
  for (size_t s = 0; s < evaluation.systems.size(); ++s) {
    for (const ClusterScores& c : evaluation.clusters) {
      std::vector<std::string> row = {evaluation.systems[s], std::to_string(c.cluster),
                                      std::to_string(c.references)};
      for (const Score& score : c.systems[s]) {
        row.insert(row.end(), {number(score.recall, "%.4f"), number(score.precision, "%.4f"),
                               number(score.f, "%.4f")});
      }
      rows.push_back(std::move(row));
    }
  }
  out += aligned(rows);

  const std::string resampled = std::to_string(statistics.resamples) + " bootstrap resamples";
  out += "\nMeans over " + clusters_text(evaluation.clusters.size()) +
         ", each with its 95% interval from " + resampled + " of the clusters:\n\n";
  rows = {{"system", "measure", "R", "P", "F"}};
  for (size_t s = 0; s < evaluation.systems.size(); ++s) {
    for (size_t m = 0; m < kMeasures.size(); ++m) {
      std::vector<std::string> row = {evaluation.systems[s],
                                      std::string(measure_title(kMeasures[m]))};
      for (const Estimate* e : {&statistics.means[s][m].recall, &statistics.means[s][m].precision,
                                &statistics.means[s][m].f}) {
        row.push_back(number(e->mean, "%.4f") + " " + interval(*e, "%.4f"));
      }
      rows.push_back(std::move(row));
    }
  }
  out += aligned(rows);
  if (statistics.differences.empty()) return out;

  out += "\nF of each system minus F of " + evaluation.systems[0] +
         ", cluster by cluster: the mean difference, its paired 95% interval\n"
         "from the same " +
         resampled + ", and the share of resamples above 0:\n\n";
  rows = {{"system", "measure", "difference", "95% interval", "above 0"}};
  for (size_t s = 0; s < statistics.differences.size(); ++s) {
    for (size_t m = 0; m < kMeasures.size(); ++m) {
      const Estimate& d = statistics.differences[s][m];
      rows.push_back({evaluation.systems[s + 1], std::string(measure_title(kMeasures[m])),
                      number(d.mean, "%+.4f"), interval(d, "%+.4f"),
                      number(100 * d.share_above_zero, "%.1f") + "%"});
    }
  }
  return out + aligned(rows);
}

std::string csv_field(const std::string& value) {
  if (value.find_first_of(",\"\r\n") == std::string::npos) return value;
  std::string quoted = "\"";
  for (char c : value) quoted += c == '"' ? "\"\"" : std::string(1, c);
  return quoted + "\"";
}

std::string csv_row(const std::string& system, const std::string& cluster, Measure m, double recall,
                    double precision, double f) {
  return csv_field(system) + "," + cluster + "," + std::string(measure_key(m)) + "," +
         number(recall) + "," + number(precision) + "," + number(f) + "\n";
}

std::string csv(const Evaluation& evaluation, const Statistics& statistics) {
  std::string out = "system,cluster,measure,recall,precision,f\n";
  for (size_t s = 0; s < evaluation.systems.size(); ++s) {
    for (const ClusterScores& c : evaluation.clusters) {
      for (size_t m = 0; m < kMeasures.size(); ++m) {
        const Score& score = c.systems[s][m];
        out += csv_row(evaluation.systems[s], std::to_string(c.cluster), kMeasures[m], score.recall,
                       score.precision, score.f);
      }
    }
  }
  for (size_t s = 0; s < statistics.means.size(); ++s) {
    for (size_t m = 0; m < kMeasures.size(); ++m) {
      const MeanScore& mean = statistics.means[s][m];
      out += csv_row(evaluation.systems[s], "mean", kMeasures[m], mean.recall.mean,
                     mean.precision.mean, mean.f.mean);
    }
  }
  return out;
}

std::string json_string(const std::string& value) {
  std::string out = "\"";
  for (char c : value) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string json_estimate(const Estimate& e) {
  return "{\"mean\": " + number(e.mean) + ", \"low\": " + number(e.low) +
         ", \"high\": " + number(e.high) + "}";
}

std::string json_system(const Evaluation& evaluation, const Statistics& statistics, size_t s) {
  std::string out =
      "    {\n      \"name\": " + json_string(evaluation.systems[s]) + ",\n      \"clusters\": [";
  for (size_t k = 0; k < evaluation.clusters.size(); ++k) {
    const ClusterScores& c = evaluation.clusters[k];
    out += std::string(k == 0 ? "" : ",") + "\n        {\"cluster\": " + std::to_string(c.cluster) +
           ", \"references\": " + std::to_string(c.references);
    for (size_t m = 0; m < kMeasures.size(); ++m) {
      const Score& score = c.systems[s][m];
      out += ", \"" + std::string(measure_key(kMeasures[m])) +
             "\": {\"recall\": " + number(score.recall) +
             ", \"precision\": " + number(score.precision) + ", \"f\": " + number(score.f) + "}";
    }
    out += "}";
  }
  out += evaluation.clusters.empty() ? "],\n" : "\n      ],\n";
  if (statistics.means.empty()) return out + "      \"mean\": null\n    }";
  out += "      \"mean\": {";
  for (size_t m = 0; m < kMeasures.size(); ++m) {
    const MeanScore& mean = statistics.means[s][m];
    out += std::string(m == 0 ? "" : ",") + "\n        \"" +
           std::string(measure_key(kMeasures[m])) +
           "\": {\"recall\": " + json_estimate(mean.recall) +
           ", \"precision\": " + json_estimate(mean.precision) +
           ", \"f\": " + json_estimate(mean.f) + "}";
  }
  return out + "\n      }\n    }";
}

std::string json_comparison(const Evaluation& evaluation, const Statistics& statistics, size_t d) {
  std::string out = "    {\"system\": " + json_string(evaluation.systems[d + 1]) +
                    ", \"baseline\": " + json_string(evaluation.systems[0]) + ", \"f\": {";
  for (size_t m = 0; m < kMeasures.size(); ++m) {
    const Estimate& e = statistics.differences[d][m];
    out += std::string(m == 0 ? "" : ",") + "\n      \"" + std::string(measure_key(kMeasures[m])) +
           "\": {\"mean_difference\": " + number(e.mean) + ", \"low\": " + number(e.low) +
           ", \"high\": " + number(e.high) +
           ", \"share_above_zero\": " + number(e.share_above_zero) + "}";
  }
  return out + "\n    }}";
}

std::string json(const Evaluation& evaluation, const Statistics& statistics) {
  std::string out = "{\n  \"first\": " + std::to_string(evaluation.first) +
                    ",\n  \"last\": " + std::to_string(evaluation.last) +
                    ",\n  \"rate\": " + number(evaluation.rate) +
                    ",\n  \"resamples\": " + std::to_string(statistics.resamples) +
                    ",\n  \"seed\": " + std::to_string(statistics.seed) + ",\n  \"left_out\": [";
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
  return std::nullopt;
}

std::string format_results(Format format, const Evaluation& evaluation,
                           const Statistics& statistics) {
  switch (format) {
    case Format::kTable: return table(evaluation, statistics);
    case Format::kCsv: return csv(evaluation, statistics);
    case Format::kJson: return json(evaluation, statistics);
  }
  return "";
}

}  // namespace tessela
