// An experiment file: the runs, the baselines, the clusters and every
// scoring option of one experiment, written once and read alike by
// tessela-eval and tessela-report (--experiment FILE), and by
// tessela-batch, which makes the runs it names. It is a JSON object:
//
//   {
//     "first": 1, "last": 4,                  or "all": true, or "clusters": "1,3,7-9"
//     "runs": [
//       {"folder": "runs/general"},
//       {"folder": "runs/contexto", "make": ["--operator", "Contexto"]}
//     ],
//     "baselines": ["lead", "random", "oracle"],
//     "measures": ["rouge1", "rouge2", "rougeLsum"],
//     "stem": true, "stopwords": "pt",
//     "equal_length": true, "fill": true,     or "max_words": 100
//     "references_combine": "pooled", "correction": "holm",
//     "bootstrap": 1000, "seed": 20240917,
//     "references": "DIR", "rate": 0.3, "encoding": "utf-8"
//   }
//
// Each member stands for the option of its name (underscores for hyphens)
// and is checked as that option is; "runs" gives --run for each folder,
// "make" the arguments tessela-batch makes that run with (beside the
// clusters and --output FOLDER). A member the format does not have is an
// error, so that a misspelt setting is never silently left out. An option
// given beside the file overrides the members it stands for (the clusters'
// four together, --max-words and --equal-length together), with a note.
//
// Threads: functions of their arguments and the file system; safe from
// any thread.
#ifndef TESSELA_APP_EXPERIMENT_FILE_H_
#define TESSELA_APP_EXPERIMENT_FILE_H_

#include <functional>
#include <string>
#include <vector>

#include "app/cli.h"
#include "base/diagnostics.h"
#include "base/status.h"

namespace tessela {

// The option every program that reads an experiment file lists.
OptionDefinition experiment_definition(const std::string& what);

// The arguments the file at path stands for, then those of given (the
// program's command line, which options describes) but -C and
// --experiment, which have been dealt with, into merged: what parsing
// merged gives is the experiment.
// Each member left out for an option of given is told in notes. Fails,
// naming the file, when it cannot be read, is not JSON or holds a member
// that is not one of the format's or of the wrong kind.
Status experiment_arguments(const std::string& path, const std::vector<OptionDefinition>& options,
                            const std::vector<std::string>& given, std::vector<std::string>& merged,
                            std::vector<std::string>& notes);

// What tessela-eval and tessela-report do with --experiment, once in the
// working folder: the file's arguments with args beside them
// (experiment_arguments) given to parse, each override told as a note.
// False, after telling the error and the synopsis as for a bad command
// line, when the file or the arguments are refused.
bool parse_with_experiment(const std::string& path, const std::vector<OptionDefinition>& options,
                           const std::vector<std::string>& args,
                           const std::function<Status(const std::vector<std::string>&)>& parse,
                           const std::string& synopsis, Diagnostics& diagnostics);

// For tessela-batch: the arguments of each run the file names, in order:
// the clusters ("clusters" is refused: a run is made over a range), the
// run's "make", then --output and its folder.
Status experiment_runs(const std::string& path, std::vector<std::vector<std::string>>& runs);

}  // namespace tessela

#endif  // TESSELA_APP_EXPERIMENT_FILE_H_
