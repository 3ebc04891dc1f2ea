// The scores of an evaluation as text: an aligned table for a terminal,
// csv for scripts, json with everything (intervals and comparisons too).
// Each is the whole output of a run; LF line ends, as other tools expect.
#ifndef TESSELA_EVALUATION_FORMATS_H_
#define TESSELA_EVALUATION_FORMATS_H_

#include <optional>
#include <string>
#include <string_view>

#include "evaluation/evaluate.h"

namespace tessela {

enum class Format { kTable, kCsv, kJson };

// "table", "csv" or "json"; nullopt for anything else.
std::optional<Format> parse_format(std::string_view name);

// csv: the header "system,cluster,measure,recall,precision,f", a row per
// system, scored cluster and measure, then per system and measure the row
// of cluster "mean"; numbers with six decimals.
std::string format_results(Format format, const Evaluation& evaluation,
                           const Statistics& statistics);

}  // namespace tessela

#endif  // TESSELA_EVALUATION_FORMATS_H_
