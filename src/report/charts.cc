#include "report/charts.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "report/markup.h"

namespace tessela {

namespace {

// Sizes in CSS pixels. Label widths are reckoned at kCharWidth a
// character, a little above the average of the sans-serif faces at 11px,
// so that a label never takes more room than was kept for it.
constexpr double kCharWidth = 7.0;
constexpr double kFontSize = 11;

constexpr const char* kSystemColours[] = {"#4c72b0", "#dd8452", "#55a868", "#c44e52",
                                          "#8172b3", "#937860", "#da8bc3", "#8c8c8c"};

std::string num(double v) { return fixed(v, 1); }

double text_width(std::string_view text) { return static_cast<double>(text.size()) * kCharWidth; }

std::string svg_open(double width, double height, std::string_view caption,
                     std::string_view css_class) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"" + std::string(css_class) +
         "\" width=\"" + num(width) + "\" height=\"" + num(height) + "\" viewBox=\"0 0 " +
         num(width) + " " + num(height) + "\" role=\"img\" aria-label=\"" + escaped(caption) +
         "\" font-family=\"sans-serif\" font-size=\"" + num(kFontSize) + "\">\n<title>" +
         escaped(caption) + "</title>\n";
}

std::string text(double x, double y, std::string_view content, std::string_view attributes = "") {
  return "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\"" +
         (attributes.empty() ? "" : " " + std::string(attributes)) + ">" + std::string(content) +
         "</text>\n";
}

std::string line(double x1, double y1, double x2, double y2, std::string_view attributes) {
  return "<line x1=\"" + num(x1) + "\" y1=\"" + num(y1) + "\" x2=\"" + num(x2) + "\" y2=\"" +
         num(y2) + "\" " + std::string(attributes) + "/>\n";
}

// --- The bump chart ------------------------------------------------------

enum class Move { kRemoved, kSame, kDown, kUp, kTaken };  // drawing order

struct MoveStyle {
  const char* label;
  const char* stroke;
  const char* attributes;
};

constexpr MoveStyle kMoveStyles[] = {
    {"removed", "#a0a0a0", "stroke-width=\"1.2\" stroke-dasharray=\"3 2\""},
    {"unchanged", "#b9c3d3", "stroke-width=\"1.2\""},
    {"moved down", "#e07b39", "stroke-width=\"1.4\""},
    {"moved up", "#2e9d5b", "stroke-width=\"1.4\""},
    {"in the summary", "#1f4e9c", "stroke-width=\"2.6\""},
};

const MoveStyle& style_of(Move m) { return kMoveStyles[static_cast<int>(m)]; }

Move move_of(size_t from, size_t to, const ExplainedRanking::Entry& e) {
  if (e.removed) return Move::kRemoved;
  if (e.in_summary) return Move::kTaken;
  if (to < from) return Move::kUp;
  return to > from ? Move::kDown : Move::kSame;
}

std::string label_attributes(const ExplainedRanking::Entry& e) {
  if (e.removed) return "fill=\"#8a8a8a\" text-decoration=\"line-through\"";
  return e.in_summary ? "font-weight=\"bold\"" : "";
}

constexpr double kRow = 15;
constexpr double kLegendTop = 14;
constexpr double kHeaderY = 54;
constexpr double kFirstRow = 72;
constexpr double kLeftAxis = 96;    // the initial ranking's lines start here
constexpr double kRightAxis = 420;  // the final ranking's end here
constexpr double kStub = 16;        // what a removed entry's line stops short by
constexpr double kBumpWidth = 530;
constexpr char kStubStyle[] = "stroke=\"#a0a0a0\" stroke-width=\"5\"";
constexpr char kWindowFill[] = "#e3eaf8";
constexpr char kWindowEdge[] = "#1f4e9c";

double row_y(size_t pos) { return kFirstRow + kRow * static_cast<double>(pos); }

std::string move_legend() {
  // Two rows of fixed slots, wide enough for the longest label.
  std::string out;
  const Move order[] = {Move::kTaken, Move::kUp, Move::kDown, Move::kSame, Move::kRemoved};
  const double slot = 150;
  for (size_t k = 0; k < std::size(order); ++k) {
    const MoveStyle& s = style_of(order[k]);
    const double x = 4 + slot * static_cast<double>(k % 3);
    const double y = kLegendTop + 18 * static_cast<double>(k / 3);
    out +=
        line(x, y - 4, x + 22, y - 4, "stroke=\"" + std::string(s.stroke) + "\" " + s.attributes);
    if (order[k] == Move::kRemoved) {
      out += line(x + 22, y - 4, x + 30, y - 4, kStubStyle);
    }
    out += text(x + 36, y, s.label);
  }
  const double x = 4 + slot * 2, y = kLegendTop + 18;
  out += "<rect x=\"" + num(x) + "\" y=\"" + num(y - 10) + "\" width=\"30\" height=\"10\" fill=\"" +
         kWindowFill + "\"/>\n";
  out +=
      line(x, y, x + 30, y, "stroke=\"" + std::string(kWindowEdge) + "\" stroke-dasharray=\"4 3\"");
  out += text(x + 36, y, "the summary window");
  return out;
}

}  // namespace

std::string system_colour(size_t k) { return kSystemColours[k % std::size(kSystemColours)]; }

std::string ranking_chart(const ExplainedRanking& ranking, std::string_view caption) {
  const std::vector<ExplainedRanking::Entry>& initial = ranking.initial;
  const std::vector<ExplainedRanking::Entry>& final_ranking = ranking.final_ranking;
  const size_t rows = std::max(initial.size(), final_ranking.size());
  const double height = row_y(rows) + 4;
  std::string out = svg_open(kBumpWidth, height, caption, "ranking-chart");
  out += move_legend();
  out += text(4, kHeaderY, "initial ranking", "font-weight=\"bold\"");
  out +=
      text(kBumpWidth - 4, kHeaderY, "final ranking", "font-weight=\"bold\" text-anchor=\"end\"");
  // The summary window, shaded behind the final ranking's labels.
  if (ranking.window_end > 0) {
    const double top = row_y(0) - kRow * 0.7;
    const double bottom = row_y(ranking.window_end - 1) + kRow * 0.3;
    out += "<rect x=\"" + num(kRightAxis + 2) + "\" y=\"" + num(top) + "\" width=\"" +
           num(kBumpWidth - kRightAxis - 4) + "\" height=\"" + num(bottom - top) + "\" fill=\"" +
           kWindowFill + "\"/>\n";
    out += line(kRightAxis + 2, bottom, kBumpWidth - 2, bottom,
                "stroke=\"" + std::string(kWindowEdge) + "\" stroke-dasharray=\"4 3\"");
  }
  std::map<std::string, size_t> final_position;
  for (size_t pos = 0; pos < final_ranking.size(); ++pos) {
    final_position.emplace(final_ranking[pos].sentence, pos);
  }
  // The labels of both rankings.
  for (size_t pos = 0; pos < initial.size(); ++pos) {
    out += text(22, row_y(pos), std::to_string(pos), "text-anchor=\"end\" fill=\"#777\"");
    out += text(28, row_y(pos), escaped(initial[pos].sentence));
  }
  for (size_t pos = 0; pos < final_ranking.size(); ++pos) {
    const ExplainedRanking::Entry& e = final_ranking[pos];
    const double x = kRightAxis + 8;
    out += text(x + 22, row_y(pos), std::to_string(pos), "text-anchor=\"end\" fill=\"#777\"");
    out += text(x + 28, row_y(pos), escaped(e.sentence), label_attributes(e));
  }
  // The lines, the faint ones first so that the summary's lie on top.
  struct Path {
    Move move;
    std::string svg;
  };
  std::vector<Path> paths;
  const double middle = (kLeftAxis + kRightAxis) / 2;
  for (size_t from = 0; from < initial.size(); ++from) {
    auto found = final_position.find(initial[from].sentence);
    const double y1 = row_y(from) - 4;
    if (found == final_position.end()) {
      // Not in the final ranking at all: only a stub on the left.
      paths.push_back({Move::kRemoved, line(kLeftAxis, y1, kLeftAxis + kStub, y1, kStubStyle)});
      continue;
    }
    const size_t to = found->second;
    const ExplainedRanking::Entry& e = final_ranking[to];
    const Move move = move_of(from, to, e);
    const double y2 = row_y(to) - 4;
    const double end = e.removed ? kRightAxis - kStub : kRightAxis;
    const MoveStyle& s = style_of(move);
    std::string svg = "<path d=\"M" + num(kLeftAxis) + "," + num(y1) + " C" + num(middle) + "," +
                      num(y1) + " " + num(middle) + "," + num(y2) + " " + num(end) + "," + num(y2) +
                      "\" fill=\"none\" stroke=\"" + s.stroke + "\" " + s.attributes + "><title>" +
                      escaped(initial[from].sentence) + ": " + std::to_string(from) +
                      " \xE2\x86\x92 " + std::to_string(to) + (e.removed ? ", removed" : "") +
                      "</title></path>\n";
    if (e.removed) {
      svg += line(end, y2, end + kStub - 6, y2, kStubStyle);
    }
    paths.push_back({move, std::move(svg)});
  }
  std::stable_sort(paths.begin(), paths.end(),
                   [](const Path& a, const Path& b) { return a.move < b.move; });
  for (const Path& p : paths) out += p.svg;
  return out + "</svg>";
}

std::string score_chart(const std::vector<std::string>& systems,
                        const std::vector<MeanScores>& means) {
  constexpr double kBar = 40, kBarGap = 6, kGroupGap = 48, kPlotHeight = 240;
  constexpr double kLeft = 56, kRight = 16, kBottom = 44;
  const size_t groups = kDefaultMeasures.size();
  const double group_width =
      static_cast<double>(systems.size()) * kBar +
      static_cast<double>(systems.empty() ? 0 : systems.size() - 1) * kBarGap;
  const double plot_width =
      static_cast<double>(groups) * group_width + static_cast<double>(groups + 1) * kGroupGap / 2;
  const double width = std::max(kLeft + plot_width + kRight, 360.0);
  // The legend, wrapped into as many rows as the names need.
  std::string legend;
  double x = kLeft, y = 16;
  for (size_t k = 0; k < systems.size(); ++k) {
    const std::string name = name_text(systems[k]);
    const double item = 18 + text_width(systems[k]) + 18;
    if (x > kLeft && x + item > width) {
      x = kLeft;
      y += 18;
    }
    legend += "<rect x=\"" + num(x) + "\" y=\"" + num(y - 10) +
              "\" width=\"12\" height=\"12\" fill=\"" + system_colour(k) + "\"/>\n";
    legend += text(x + 18, y, name);
    x += item;
  }
  const double top = y + 26;
  const double height = top + kPlotHeight + kBottom;
  double high = 0;
  for (const MeanScores& m : means) {
    for (const MeanScore& s : m) high = std::max({high, s.f.high, s.f.mean});
  }
  // The axis reaches the next tenth above every interval.
  const double axis_max = std::max(0.1, std::ceil(high * 10 - 1e-9) / 10);
  const double step = axis_max <= 0.3 ? 0.05 : 0.1;
  auto y_of = [&](double v) { return top + kPlotHeight * (1 - v / axis_max); };
  std::string out =
      svg_open(width, height, "Mean ROUGE F of each run with 95% intervals", "score-chart");
  out += legend;
  for (double v = 0; v <= axis_max + 1e-9; v += step) {
    out += line(kLeft, y_of(v), kLeft + plot_width, y_of(v),
                v == 0 ? "stroke=\"#444\"" : "stroke=\"#e2e2e2\"");
    out += text(kLeft - 6, y_of(v) + 4, fixed(v, 2), "text-anchor=\"end\" fill=\"#555\"");
  }
  out += text(
      14, top + kPlotHeight / 2, "mean F",
      "text-anchor=\"middle\" transform=\"rotate(-90 14 " + num(top + kPlotHeight / 2) + ")\"");
  for (size_t g = 0; g < groups; ++g) {
    const double left =
        kLeft + kGroupGap / 2 + static_cast<double>(g) * (group_width + kGroupGap / 2);
    out += text(left + group_width / 2, top + kPlotHeight + 18,
                std::string(measure_title(kDefaultMeasures[g])),
                "text-anchor=\"middle\" font-weight=\"bold\"");
    for (size_t k = 0; k < systems.size() && k < means.size(); ++k) {
      const Estimate& f = means[k][g].f;
      const double bx = left + static_cast<double>(k) * (kBar + kBarGap);
      const double cx = bx + kBar / 2;
      out += "<rect x=\"" + num(bx) + "\" y=\"" + num(y_of(f.mean)) + "\" width=\"" + num(kBar) +
             "\" height=\"" + num(y_of(0) - y_of(f.mean)) + "\" fill=\"" + system_colour(k) +
             "\"><title>" + name_text(systems[k]) + ", " +
             std::string(measure_title(kDefaultMeasures[g])) + ": mean F " + fixed(f.mean, 4) +
             ", 95% interval " + fixed(f.low, 4) + " to " + fixed(f.high, 4) + "</title></rect>\n";
      const std::string bar_style = "stroke=\"#222\" stroke-width=\"1.3\"";
      out += line(cx, y_of(f.low), cx, y_of(f.high), bar_style);
      out += line(cx - 6, y_of(f.low), cx + 6, y_of(f.low), bar_style);
      out += line(cx - 6, y_of(f.high), cx + 6, y_of(f.high), bar_style);
      out += text(cx, y_of(f.high) - 5, fixed(f.mean, 3),
                  "text-anchor=\"middle\" font-size=\"10\" fill=\"#222\"");
    }
  }
  return out + "</svg>";
}

}  // namespace tessela
