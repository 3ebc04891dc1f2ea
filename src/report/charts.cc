/*
 * Builds two charts as SVG strings: bars of mean F grouped by measure, and dots for how far each
 * later system lies from the first. Each function measures its labels and the largest value first,
 * fixes the axis from them, then maps values to pixels through a small lambda. Elements are
 * appended in painting order, so the grid lies under the bars and dots. Names, scores and colours
 * are matched by a system's position, while scores within a system are indexed by the value of
 * Measure. Without intervals, the bounds are neither drawn nor allowed to stretch the axis.
 */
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
// Tied to kCharWidth: a larger font needs a larger advance, or labels outgrow their room.
constexpr double kFontSize = 11;

constexpr const char* kSystemColours[] = {"#4c72b0", "#dd8452", "#55a868", "#c44e52",
                                          "#8172b3", "#937860", "#da8bc3", "#8c8c8c"};

std::string num(double v) { return fixed(v, 1); }

// Counts bytes, so a character of several bytes is reckoned wider than it is drawn.
double text_width(std::string_view text) { return static_cast<double>(text.size()) * kCharWidth; }

// Escapes the caption itself, unlike text() below. The caller appends the closing tag.
std::string svg_open(double width, double height, std::string_view caption,
                     std::string_view css_class) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"" + std::string(css_class) +
         "\" width=\"" + num(width) + "\" height=\"" + num(height) + "\" viewBox=\"0 0 " +
         num(width) + " " + num(height) + "\" role=\"img\" aria-label=\"" + escaped(caption) +
         "\" font-family=\"sans-serif\" font-size=\"" + num(kFontSize) + "\">\n<title>" +
         escaped(caption) + "</title>\n";
}

// Content and attributes go in as they stand, so callers pass text that is already fit for markup,
// such as the result of name_text.
std::string text(double x, double y, std::string_view content, std::string_view attributes = "") {
  return "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\"" +
         (attributes.empty() ? "" : " " + std::string(attributes)) + ">" + std::string(content) +
         "</text>\n";
}

std::string line(double x1, double y1, double x2, double y2, std::string_view attributes) {
  return "<line x1=\"" + num(x1) + "\" y1=\"" + num(y1) + "\" x2=\"" + num(x2) + "\" y2=\"" +
         num(y2) + "\" " + std::string(attributes) + "/>\n";
}

}  // namespace

// Colours repeat after the eighth system: k = 8 gets the colour of k = 0.
std::string system_colour(size_t k) { return kSystemColours[k % std::size(kSystemColours)]; }

std::string score_chart(const std::vector<std::string>& systems,
                        const std::vector<Measure>& measures, const std::vector<MeanScores>& means,
                        bool intervals) {
  // Narrower bars for many systems, so that the chart leaves room for the
  // table beside it.
  const double kBar = systems.size() <= 3 ? 40 : 24;
  constexpr double kBarGap = 4, kGroupGap = 36, kPlotHeight = 200;
  constexpr double kLeft = 56, kRight = 16, kBottom = 44;
  const size_t groups = measures.size();
  // n bars have n - 1 gaps between them: three systems give 3 * 40 + 2 * 4 = 128. The test for
  // empty keeps the unsigned size() - 1 from wrapping round.
  const double group_width =
      static_cast<double>(systems.size()) * kBar +
      static_cast<double>(systems.empty() ? 0 : systems.size() - 1) * kBarGap;
  // Half a group gap before, between and after the groups: two groups of 128 take 256 + 3 * 18 =
  // 310. The left edge of each group below relies on the same spacing.
  const double plot_width =
      static_cast<double>(groups) * group_width + static_cast<double>(groups + 1) * kGroupGap / 2;
  const double width = std::max(kLeft + plot_width + kRight, 360.0);
  // The legend, wrapped into as many rows as the names need.
  std::string legend;
  double x = kLeft, y = 16;
  for (size_t k = 0; k < systems.size(); ++k) {
    const std::string name = name_text(systems[k]);
    // 18 for the colour box and its margin, then the name, then 18 before the next item. The raw
    // name is measured, as markup would count characters that are not drawn.
    const double item = 18 + text_width(systems[k]) + 18;
    // The first item of a row is never wrapped, so a name wider than the chart leaves no empty row
    // above it.
    if (x > kLeft && x + item > width) {
      x = kLeft;
      y += 18;
    }
    legend += "<rect x=\"" + num(x) + "\" y=\"" + num(y - 10) +
              "\" width=\"12\" height=\"12\" fill=\"" + system_colour(k) + "\"/>\n";
    legend += text(x + 18, y, name);
    x += item;
  }
  // The plot starts below the last legend row: at 42 for one row, at 60 for two.
  const double top = y + 26;
  const double height = top + kPlotHeight + kBottom;
  double high = 0;
  for (const MeanScores& m : means) {
    for (Measure measure : measures) {
      const MeanScore& s = m[static_cast<size_t>(measure)];
      high = std::max({high, intervals ? s.f.high : 0.0, s.f.mean});
    }
  }
  // The axis reaches the next tenth above every interval.
  const double axis_max = std::max(0.1, std::ceil(high * 10 - 1e-9) / 10);
  const double step = axis_max <= 0.3 ? 0.05 : 0.1;
  // SVG's y grows downwards, so 0 maps to the bottom of the plot and axis_max to top.
  auto y_of = [&](double v) { return top + kPlotHeight * (1 - v / axis_max); };
  std::string out =
      svg_open(width, height,
               intervals ? "Mean ROUGE F of each run with 95% intervals" : "ROUGE F of each run",
               "score-chart");
  out += legend;
  // Repeated addition drifts, so the bound has a tolerance; without it the topmost grid line could
  // be lost. The exact test for 0 holds for the first step.
  for (double v = 0; v <= axis_max + 1e-9; v += step) {
    out += line(kLeft, y_of(v), kLeft + plot_width, y_of(v),
                v == 0 ? "stroke=\"#444\"" : "stroke=\"#e2e2e2\"");
    out += text(kLeft - 6, y_of(v) + 4, fixed(v, 2), "text-anchor=\"end\" fill=\"#555\"");
  }
  // The rotation centre repeats the text's own x and y, so the label turns in place; change them
  // together.
  out += text(
      14, top + kPlotHeight / 2, "mean F",
      "text-anchor=\"middle\" transform=\"rotate(-90 14 " + num(top + kPlotHeight / 2) + ")\"");
  for (size_t g = 0; g < groups; ++g) {
    const double left =
        kLeft + kGroupGap / 2 + static_cast<double>(g) * (group_width + kGroupGap / 2);
    out += text(left + group_width / 2, top + kPlotHeight + 18,
                std::string(measure_title(measures[g])),
                "text-anchor=\"middle\" font-weight=\"bold\"");
    // A system with no entry in means keeps its legend item but gets no bar.
    for (size_t k = 0; k < systems.size() && k < means.size(); ++k) {
      const Estimate& f = means[k][static_cast<size_t>(measures[g])].f;
      const double bx = left + static_cast<double>(k) * (kBar + kBarGap);
      const double cx = bx + kBar / 2;
      out += "<rect x=\"" + num(bx) + "\" y=\"" + num(y_of(f.mean)) + "\" width=\"" + num(kBar) +
             "\" height=\"" + num(y_of(0) - y_of(f.mean)) + "\" fill=\"" + system_colour(k) +
             "\"><title>" + name_text(systems[k]) + ", " + std::string(measure_title(measures[g])) +
             ": mean F " + fixed(f.mean, 4) +
             (intervals ? ", 95% interval " + fixed(f.low, 4) + " to " + fixed(f.high, 4) : "") +
             "</title></rect>\n";
      if (intervals) {
        const std::string bar_style = "stroke=\"#222\" stroke-width=\"1.3\"";
        out += line(cx, y_of(f.low), cx, y_of(f.high), bar_style);
        out += line(cx - 6, y_of(f.low), cx + 6, y_of(f.low), bar_style);
        out += line(cx - 6, y_of(f.high), cx + 6, y_of(f.high), bar_style);
      }
      // Placed above the interval's upper end when there is one, so that the whisker does not
      // cross the number.
      out += text(cx, y_of(intervals ? f.high : f.mean) - 5, fixed(f.mean, 3),
                  "text-anchor=\"middle\" font-size=\"10\" fill=\"#222\"");
    }
  }
  return out + "</svg>";
}

// differences[d] belongs to systems[d + 1], as the first system is the baseline. systems must not
// be empty, since the title takes its front.
std::string difference_chart(
    const std::vector<std::string>& systems, const std::vector<Measure>& measures,
    const std::vector<std::array<Estimate, kAllMeasures.size()>>& differences, bool intervals) {
  constexpr double kRow = 20, kTop = 28, kBottom = 34, kPlot = 300, kRight = 56;
  double label = 0;
  // Written as d + 1 < size() rather than d < size() - 1, which would wrap round for an empty
  // list.
  for (size_t d = 0; d < differences.size() && d + 1 < systems.size(); ++d) {
    for (Measure m : measures) {
      label = std::max(label, text_width(systems[d + 1]) + text_width(measure_title(m)) + 16);
    }
  }
  const double left = label + 12;
  double reach = 0;
  for (const auto& row : differences) {
    for (Measure m : measures) {
      const Estimate& e = row[static_cast<size_t>(m)];
      reach = std::max({reach, std::fabs(e.mean), intervals ? std::fabs(e.low) : 0.0,
                        intervals ? std::fabs(e.high) : 0.0});
    }
  }
  // The axis reaches the next twentieth beyond every interval, both ways.
  const double axis = std::max(0.05, std::ceil(reach * 20 - 1e-9) / 20);
  const size_t rows = differences.size() * measures.size();
  const double plot_bottom = kTop + kRow * static_cast<double>(rows);
  const double width = left + kPlot + kRight;
  // Maps -axis to left, 0 to the middle and +axis to the right edge: with axis 0.1, a value of
  // 0.05 lands at left + 225.
  auto x_of = [&](double v) { return left + kPlot * (v + axis) / (2 * axis); };
  std::string out = svg_open(width, plot_bottom + kBottom,
                             intervals ? "F minus the first system's F, with paired intervals"
                                       : "F minus the first system's F",
                             "difference-chart");
  out += text(left + kPlot / 2, 16, "F minus " + name_text(systems.front()),
              "text-anchor=\"middle\" font-weight=\"bold\"");
  const double step = axis <= 0.1 ? 0.025 : axis <= 0.2 ? 0.05 : 0.1;
  // Each position is computed from i, so rounding does not build up from line to line. A value
  // meant as zero can still be slightly off, hence the tolerance in the test for zero below.
  for (int i = 0; - axis + i * step <= axis + 1e-9; ++i) {
    const double v = -axis + i * step;
    const bool zero = std::fabs(v) < 1e-9;
    out += line(x_of(v), kTop - 4, x_of(v), plot_bottom,
                zero ? "stroke=\"#444\"" : "stroke=\"#e2e2e2\"");
    // A step of 0.025 needs three decimals, or neighbouring labels would be rounded. Only the plus
    // sign is added here; a negative number brings its own.
    out += text(x_of(v), plot_bottom + 16,
                zero ? "0" : (v > 0 ? "+" : "") + fixed(v, step < 0.05 ? 3 : 2),
                "text-anchor=\"middle\" fill=\"#555\"");
  }
  // The middle of the first row. It moves on by kRow for each measure, so one system's measures
  // stand together.
  double y = kTop + kRow / 2;
  for (size_t d = 0; d < differences.size() && d + 1 < systems.size(); ++d) {
    for (Measure m : measures) {
      const Estimate& e = differences[d][static_cast<size_t>(m)];
      // The same index as in score_chart, so a system keeps its colour across both charts.
      const std::string colour = system_colour(d + 1);
      const std::string what = name_text(systems[d + 1]) + ", " + std::string(measure_title(m));
      out += text(left - 10, y + 4,
                  name_text(systems[d + 1]) + " \xC2\xB7 " + std::string(measure_title(m)),
                  "text-anchor=\"end\"");
      if (intervals) {
        out +=
            line(x_of(e.low), y, x_of(e.high), y, "stroke=\"" + colour + "\" stroke-width=\"2.5\"");
      }
      out += "<circle cx=\"" + num(x_of(e.mean)) + "\" cy=\"" + num(y) + "\" r=\"4.5\" fill=\"" +
             colour + "\" stroke=\"#222\"><title>" + what + ": " + fixed(e.mean, 4) +
             (intervals ? ", interval " + fixed(e.low, 4) + " to " + fixed(e.high, 4) : "") +
             "</title></circle>\n";
      out += text(left + kPlot + 6, y + 4, (e.mean >= 0 ? "+" : "") + fixed(e.mean, 4),
                  "fill=\"#222\"");
      y += kRow;
    }
  }
  return out + "</svg>";
}

}  // namespace tessela
