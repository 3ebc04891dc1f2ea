// The scores of an evaluation as text: an aligned table for a terminal,
// csv for scripts, json with everything (intervals and comparisons too).
// Each is the whole output of a run; LF line ends, as other tools expect.
//
// Threads: functions of their arguments only; safe from any thread.
#ifndef TESSELA_EVALUATION_FORMATS_H_
#define TESSELA_EVALUATION_FORMATS_H_

#include <optional>
#include <string>
#include <string_view>

#include "evaluation/evaluate.h"

namespace tessela {

enum class Format { kTable, kCsv, kJson, kJsonl };

// "table", "csv", "json" or "jsonl"; nullopt for anything else.
std::optional<Format> parse_format(std::string_view name);

// Every format carries the settings' signature (scoring.h): the table as
// its last line, json as "signature", csv in a column of every row; and
// every summary's words.
//
// csv: the header kCsvHeader, then per system, scored cluster and measure a
// row with the cluster's number (recall, precision, f, words, references);
// per system and measure the row of cluster "mean" (the means, the mean
// words, and the bounds of each interval); per system after the first and
// measure the row of cluster "difference" (f: the mean F difference to the
// first system, named in compared_with, with its paired interval and the
// shares of resamples above, at and below 0). Numbers with six decimals,
// fields of no row empty. Names are valid UTF-8; one that a spreadsheet
// would read as a formula (a leading = + - @, tab or CR) gets a leading '.
//
// jsonl: one JSON object a line for each csv row, its members the csv's
// columns in their order with the same values: numbers as numbers, names
// (and the cluster of a "mean" or "difference" row) as strings, what the
// row leaves empty null; no header. Names are valid UTF-8, unguarded.
inline constexpr char kCsvHeader[] =
    "system,cluster,measure,recall,precision,f,words,references,recall_low,recall_high,"
    "precision_low,precision_high,f_low,f_high,compared_with,share_above,share_equal,"
    "share_below,signature";

std::string format_results(Format format, const Evaluation& evaluation,
                           const Statistics& statistics);

}  // namespace tessela

#endif  // TESSELA_EVALUATION_FORMATS_H_
