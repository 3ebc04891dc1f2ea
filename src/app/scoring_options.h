// The options that decide a score, read alike by tessela-eval and
// tessela-report so that the report's figures are tessela-eval's for the
// same command line: --stem, --stopwords, --bootstrap, --seed, --measures,
// --references-combine, --max-words, --equal-length and --baseline. How
// the texts are stored (--encoding) is each program's to read, as each
// reads other texts too.
//
// Threads: functions of their arguments only; safe from any thread.
#ifndef TESSELA_APP_SCORING_OPTIONS_H_
#define TESSELA_APP_SCORING_OPTIONS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "app/cli.h"
#include "base/diagnostics.h"
#include "base/status.h"
#include "evaluation/baselines.h"
#include "evaluation/scoring.h"
#include "evaluation/tokens.h"

namespace tessela {

struct ScoringOptions {
  ScoringSettings settings;
  std::string stopwords;            // --stopwords FILE; empty when not given
  std::vector<Baseline> baselines;  // --baseline, in order
  // What the user should know of how the options were read (a name whose
  // meaning changed), for the program to show as notes.
  std::vector<std::string> notes;
};

// Their definitions, in the order --help lists them.
std::vector<OptionDefinition> scoring_definitions();

// Reads the options given; those not given leave options as they were.
// Fails with the message to show for a value that is not one.
Status parse_scoring_options(const CommandLine& cli, ScoringOptions& options);

// The stop words of options.stopwords, when given, into the settings'
// tokens: a file written as the settings' encoding says (what does not fit
// told on diagnostics), or a list installed with the programs
// (stopwords_path). Fails, naming the file, when it cannot be read.
Status read_scoring_stopwords(ScoringOptions& options, uint64_t max_bytes,
                              Diagnostics& diagnostics);
// The same with the installed lists looked for in share (share_folders()
// for the programs).
Status read_scoring_stopwords(ScoringOptions& options, uint64_t max_bytes, Diagnostics& diagnostics,
                              const std::vector<std::string>& share);

}  // namespace tessela

#endif  // TESSELA_APP_SCORING_OPTIONS_H_
