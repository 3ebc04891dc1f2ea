/*
 * Defines the scoring options and turns those given into a ScoringOptions. parse_scoring_options
 * runs one helper after another and returns at the first failure, so a refused command line can
 * leave options partly filled. Stop words take two steps: parsing only records the name, and
 * read_scoring_stopwords later resolves it to a path and loads the words into the settings'
 * tokens. That second call must come after parsing, and after settings.encoding is set, since a
 * user's own file is read in that encoding.
 */
#include "app/scoring_options.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>

#include "app/share.h"
#include "base/strings.h"

namespace tessela {

namespace {

// Both limits serve the range check and the help text alike, so a change here keeps the two in
// step.
constexpr int32_t kMaxResamples = 1000000;
constexpr int32_t kMaxWords = 1000000;

// A whole number from 0 to 2^64 - 1, all of the argument.
Status parse_seed_option(const CommandLine& cli, uint64_t& seed) {
  // Without the option, seed keeps the value the caller put there.
  std::optional<std::string> v = cli.value("--seed");
  if (!v) return Status();
  uint64_t value = 0;
  // An empty argument never enters the loop, so it has to start out as refused; otherwise it would
  // read as 0.
  bool digits = !v->empty();
  for (char c : *v) {
    // Asks whether value * 10 + digit would pass 2^64 - 1 without computing it, since unsigned
    // arithmetic would wrap silently. With value 1844674407370955161, the digit 5 gives a limit of
    // 1844674407370955161 and is accepted; the digit 6 gives 1844674407370955160 and is refused.
    if (c < '0' || c > '9' || value > (UINT64_MAX - static_cast<uint64_t>(c - '0')) / 10) {
      digits = false;
      break;
    }
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (!digits) {
    return Status::Error("--seed: " + in_quotes(*v) + " must be a whole number from 0 to " +
                         std::to_string(UINT64_MAX));
  }
  // Written only once the whole argument has passed, so a refused one leaves seed as it was.
  seed = value;
  return Status();
}

// The measures of a comma-separated list, kept in their fixed order.
// rougeL named the summary-level LCS before it took rouge-score's meaning,
// so a list that names it is told, for one release, what it now means.
Status parse_measures_option(const CommandLine& cli, std::vector<Measure>& measures,
                             std::vector<std::string>& notes) {
  std::optional<std::string> v = cli.value("--measures");
  if (!v) return Status();
  // One flag for each measure, indexed by its enum value, so those values must run from 0 to
  // kAllMeasures.size() - 1. A measure named twice just sets the same flag again.
  std::vector<bool> chosen(kAllMeasures.size(), false);
  std::vector<std::string_view> keys;
  for (Measure m : kAllMeasures) keys.push_back(measure_key(m));
  size_t start = 0;
  // Cuts the list at its commas: in "rouge1,rougeL" the first comma is at 6, so the first key is
  // characters 0 to 5 and the next starts at 7. After a trailing comma start equals the size,
  // where substr still works and gives an empty key.
  for (;;) {
    size_t comma = v->find(',', start);
    std::string key =
        v->substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    std::optional<Measure> m = parse_measure(key);
    if (!m) {
      std::string message = "--measures: " + in_quotes(key) +
                            " is none of rouge1, rouge2, rougeL, rougeLsum, rougeSU4";
      // The keys differ in case only where they differ in meaning, so a
      // key in other capitals is the likeliest one meant.
      std::optional<std::string> near;
      for (std::string_view k : keys) {
        // The form of std::equal with four iterators also compares lengths, so "ROUGEL" matches
        // rougeL but not rougeLsum. The casts are needed because tolower is undefined for negative
        // char values.
        if (std::equal(k.begin(), k.end(), key.begin(), key.end(), [](char a, char b) {
              return std::tolower(static_cast<unsigned char>(a)) ==
                     std::tolower(static_cast<unsigned char>(b));
            })) {
          near = std::string(k);
        }
      }
      // Spelling distance is tried only when no key matches apart from its capitals; if nearest
      // finds nothing either, the message goes out without a suggestion.
      if (!near) near = nearest(key, keys);
      if (near) message += "; did you mean " + in_quotes(*near) + "?";
      return Status::Error(message);
    }
    chosen[static_cast<size_t>(*m)] = true;
    // The check for empty notes keeps a list such as "rougeL,rougeL" from adding the note twice.
    if (*m == Measure::kRougeL && notes.empty()) {
      notes.push_back(
          "--measures rougeL: rougeL is now rouge-score's rougeL, the LCS over the whole text; "
          "the sentence-by-sentence LCS that rougeL named in version 1.2 is rougeLsum");
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // Reached only when every key was valid, so a bad list leaves the previous measures in place.
  // The loop above has set at least one flag by now, so the result is not empty, and it follows
  // kAllMeasures whatever order the user typed.
  measures.clear();
  for (Measure m : kAllMeasures) {
    if (chosen[static_cast<size_t>(m)]) measures.push_back(m);
  }
  return Status();
}

// The length rule and the combination of references.
Status parse_length_options(const CommandLine& cli, ScoringSettings& settings) {
  // check_value must come before the dereference: parse_combine gives an optional, and only a
  // value already accepted may be unwrapped unchecked. A new choice in scoring_definitions
  // therefore needs its counterpart in parse_combine; --correction and --baseline work the same
  // way.
  if (std::optional<std::string> v = cli.value("--references-combine")) {
    if (Status s = cli.check_value("--references-combine", *v); !s.ok()) return s;
    settings.combine = *parse_combine(*v);
  }
  // Checked before either rule is applied, as settings.length holds just one and the later
  // assignment would silently win.
  if (cli.has("--max-words") && cli.has("--equal-length")) {
    return Status::Error("--max-words and --equal-length are two length rules: give one");
  }
  if (cli.has("--max-words")) {
    if (Status s = parse_bounded_option(cli, "--max-words", 1, kMaxWords, settings.max_words);
        !s.ok()) {
      return s;
    }
    settings.length = LengthRule::kMaxWords;
  }
  if (cli.has("--equal-length")) settings.length = LengthRule::kEqualLength;
  if (std::optional<std::string> v = cli.value("--correction")) {
    if (Status s = cli.check_value("--correction", *v); !s.ok()) return s;
    settings.correction = *parse_correction(*v);
  }
  // Must stay below the two length options, because it tests the rule they set. A rule the caller
  // had already put in settings counts too.
  if (cli.has("--fill")) {
    if (settings.length == LengthRule::kNone) {
      return Status::Error("--fill fills to a length: give --max-words N or --equal-length");
    }
    settings.fill = true;
  }
  return Status();
}

// Appends the baselines in the order given. The search for a duplicate covers the entire vector,
// so one the caller had put there also counts as given twice.
Status parse_baseline_options(const CommandLine& cli, std::vector<Baseline>& baselines) {
  for (const std::string& v : cli.values("--baseline")) {
    if (Status s = cli.check_value("--baseline", v); !s.ok()) return s;
    const std::optional<Baseline> b = parse_baseline(v);
    if (std::find(baselines.begin(), baselines.end(), *b) != baselines.end()) {
      return Status::Error("--baseline " + v + " is given twice");
    }
    baselines.push_back(*b);
  }
  return Status();
}

}  // namespace

// The limits and defaults in the texts come from the constants the code uses. The names given to
// choice() must stay among those parse_combine, parse_correction and parse_baseline know, as their
// results are unwrapped without a further test.
std::vector<OptionDefinition> scoring_definitions() {
  return {
      option("--stem", "", "compare Snowball Portuguese stems instead of words"),
      completed(Completion::kStopwordLists,
                option("--stopwords", "FILE",
                       "leave out the words of FILE (one a line, written as\n"
                       "--encoding says),\n"
                       "or of a list installed with the programs: pt, the\n"
                       "Portuguese function words (./pt for a file named pt)")),
      option("--bootstrap", "N",
             "resamples of the clusters for the 95% intervals,\n1 to " +
                 std::to_string(kMaxResamples) + " (default: " + std::to_string(kDefaultResamples) +
                 ")"),
      option("--seed", "N",
             "seed of the resamples and of the random baseline's\n"
             "draws, 0 to 2^64-1 (default: " +
                 std::to_string(kBootstrapSeed) + ")"),
      option("--measures", "LIST",
             "the measures, comma-separated, of rouge1, rouge2,\n"
             "rougeL (LCS of the whole text), rougeLsum (LCS\n"
             "sentence by sentence) and rougeSU4, as rouge-score\n"
             "names them (default: rouge1,rouge2,rougeLsum)"),
      choice("--references-combine", "HOW", {"pooled", "mean", "max"},
             "pooled (default): every reference's hits and sizes\n"
             "added up; mean: each reference scored alone, R, P\n"
             "and F averaged; max: the scores of the reference\n"
             "with the best F"),
      option("--max-words", "N",
             "cut every summary and baseline to its first N words\n"
             "(runs between spaces, as the word budget counts them)\n"
             "before scoring, 1 to " +
                 std::to_string(kMaxWords)),
      option("--equal-length", "",
             "cut, in each cluster, every system to the words of\n"
             "the first run's summary"),
      option("--fill", "",
             "with --max-words or --equal-length: continue a shorter\n"
             "summary with the next sentences of its run's final\n"
             "ranking (Ranque_Final.txt) before the cut, a baseline\n"
             "in its own order, so that every system has the length"),
      choice("--correction", "HOW", {"none", "bonferroni", "holm"},
             "widen the intervals of the paired differences for\n"
             "their number (every later system on every measure):\n"
             "holm (Holm's step-down), bonferroni or none (default)"),
      choice("--baseline", "KIND", {"lead", "random", "oracle"},
             "score a baseline too, made from the cluster's texts at\n"
             "the length in force (--max-words, else the first\n"
             "run's words): lead, random (the mean of " +
                 std::to_string(kRandomDraws) +
                 " draws)\n"
                 "or oracle (the extractive upper bound: greedy F\n"
                 "per word, then swaps); repeat for more",
             true),
  };
}

// The order decides which error the user sees: with a bad --seed and a bad --baseline, only the
// seed is reported.
Status parse_scoring_options(const CommandLine& cli, ScoringOptions& options) {
  if (Status s = parse_name_option(cli, "--stopwords", "file", options.stopwords); !s.ok()) {
    return s;
  }
  ScoringSettings& settings = options.settings;
  settings.tokens.stem = cli.has("--stem");
  if (Status s = parse_bounded_option(cli, "--bootstrap", 1, kMaxResamples, settings.resamples);
      !s.ok()) {
    return s;
  }
  if (Status s = parse_seed_option(cli, settings.seed); !s.ok()) return s;
  if (Status s = parse_measures_option(cli, settings.measures, options.notes); !s.ok()) return s;
  if (Status s = parse_length_options(cli, settings); !s.ok()) return s;
  return parse_baseline_options(cli, options.baselines);
}

Status read_scoring_stopwords(ScoringOptions& options, uint64_t max_bytes,
                              Diagnostics& diagnostics) {
  return read_scoring_stopwords(options, max_bytes, diagnostics, share_folders());
}

Status read_scoring_stopwords(ScoringOptions& options, uint64_t max_bytes, Diagnostics& diagnostics,
                              const std::vector<std::string>& share) {
  // No --stopwords means nothing to read, and the stop words in the settings stay untouched.
  if (options.stopwords.empty()) return Status();
  ScoringSettings& settings = options.settings;
  bool listed = false;
  const std::string path = stopwords_path(options.stopwords, share, listed);
  // An installed list is read without regard to settings.encoding and tells nothing on
  // diagnostics; both apply only to a file the user named by path.
  return listed ? read_stopword_list(path, max_bytes, settings.tokens.stopwords)
                : read_stopwords(path, max_bytes, settings.encoding, diagnostics,
                                 settings.tokens.stopwords);
}

}  // namespace tessela
