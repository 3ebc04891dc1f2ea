/*
 * Scores summaries against reference summaries and prints the results in the chosen format.
 * eval_main parses the command line into EvalOptions, enters the folder of -C, parses again when
 * an experiment file is named, and then calls eval. There the request is completed step by step,
 * with clusters, stop words, systems and the corpus root, before evaluate, summarize and
 * format_results take it to the output. The order matters: relative paths are read in the folder
 * of -C, and corpus_root looks at the systems that make_systems has filled in.
 */
#include "app/eval.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ostream>

#include "app/cli.h"
#include "app/experiment_file.h"
#include "app/scoring_options.h"
#include "base/diagnostics.h"
#include "base/strings.h"
#include "base/version.h"
#include "corpus/corpus.h"
#include "evaluation/evaluate.h"
#include "evaluation/formats.h"

namespace tessela {

namespace {

// Filled by parse_eval_options and completed by eval, which changes it in place. The defaults are
// what holds for an option not given.
struct EvalOptions {
  std::string folder;      // -C; empty for the current one
  std::string experiment;  // --experiment FILE, read in the working folder
  // Parsing sets the clusters and the references folder; the systems and the corpus root are added
  // by eval, once the working folder is the right one.
  EvaluationRequest request;
  std::vector<std::string> runs;  // --run, as given
  // Optional rather than preset to 0.3, so that make_systems can tell a rate that was asked for
  // from none: a run with a record brings its own rate, and only a given --rate can disagree with
  // it.
  std::optional<float> rate;      // --rate, when given
  ScoringOptions scoring;
  Format format = Format::kTable;
  bool all = false;    // --all
  bool quiet = false;  // --quiet
  bool help = false;
  bool version = false;
};

// One list for the help, the parser and the merging with an experiment file; an option added here
// also needs its reading in parse_eval_options and its place in the forms of eval_table.
std::vector<OptionDefinition> eval_definitions() {
  std::vector<OptionDefinition> definitions = {
      option("--rate", "TC",
             "the compression rate the summaries were made with, which\n"
             "names their files (default: 0.3)"),
      option("--run", "DIR",
             "score the summaries tessela-batch --output DIR wrote\n"
             "(cluster N's in DIR/C<N>/); repeat to compare runs,\n"
             "each with the first (default: the summaries in the\n"
             "corpus's cluster folders)",
             true),
      option("--references", "DIR",
             "read cluster N's reference summaries from DIR/C<N>/\n"
             "(default: Sumarios/ in the cluster's folder)"),
  };
  // The two insertions below go by position, and the second counts the entry the first has added.
  // From s0 s1 s2 s3 the first gives s0 s1 format s2 s3, the second s0 s1 format s2 encoding s3.
  // scoring_definitions must therefore return at least three entries, and a change of its order
  // moves these two in --help.
  std::vector<OptionDefinition> scoring = scoring_definitions();
  // --format and --encoding among them, where --help has always listed them.
  scoring.insert(scoring.begin() + 2,
                 choice("--format", "FORMAT", {"table", "csv", "json", "jsonl"},
                        "table (default), csv, json or jsonl (a csv row a line)"));
  scoring.insert(scoring.begin() + 4, encoding_definition("summaries, references and stop words"));
  definitions.insert(definitions.end(), scoring.begin(), scoring.end());
  definitions.push_back(experiment_definition(""));
  // Puts the options that choose clusters in front, --clusters among them because of the true, and
  // --quiet at the end.
  return range_definitions(std::move(definitions), true);
}

// Reads the options in a fixed order and returns the first failure, with options then filled only
// up to that point. It opens no file itself, since the folder of -C has not been entered yet when
// it first runs.
Status parse_eval_options(const std::vector<std::string>& args, EvalOptions& options) {
  CommandLine cli(eval_definitions());
  if (Status s = cli.parse(args); !s.ok()) return s;
  options.help = cli.help();
  options.version = cli.version();
  // Leaves before the range is read: --first is required without --all, so a plain "tessela-eval
  // --help" would otherwise be refused.
  if (options.help || options.version) return Status();
  EvaluationRequest& r = options.request;
  // Read ahead of the --experiment branch, which returns early, because start_program needs the
  // folder before the experiment file can be found in it.
  if (Status s = parse_name_option(cli, "-C", "folder", options.folder); !s.ok()) return s;
  // The rest is read once the file is, in the working folder.
  if (cli.has("--experiment"))
    return parse_name_option(cli, "--experiment", "file", options.experiment);
  // With --all the two bounds are not final yet: they only limit the search that eval makes later
  // with select_all_clusters.
  if (Status s = parse_selection_options(cli, r.first, r.last, options.all, r.clusters); !s.ok()) {
    return s;
  }
  options.quiet = cli.has("--quiet");
  if (Status s = check_range(r.first, r.last, "scored"); !s.ok()) return s;
  if (cli.has("--rate")) {
    float rate = 0;
    if (Status s = parse_rate_option(cli, rate); !s.ok()) return s;
    options.rate = rate;
  }
  if (Status s = parse_names_option(cli, "--run", "folder", options.runs); !s.ok()) return s;
  if (Status s = parse_name_option(cli, "--references", "folder", r.references); !s.ok()) {
    return s;
  }
  if (Status s = parse_encoding_option(cli, "--encoding", options.scoring.settings.encoding);
      !s.ok()) {
    return s;
  }
  // Without --format the table stays. check_value comes first because the result of parse_format
  // is dereferenced untested; each name in the choice list of eval_definitions must therefore be
  // one that parse_format knows.
  if (std::optional<std::string> v = cli.value("--format")) {
    if (Status s = cli.check_value("--format", *v); !s.ok()) return s;
    options.format = *parse_format(*v);
  }
  return parse_scoring_options(cli, options.scoring);
}

}  // namespace

// The notes are plain text, not derived from the code that writes the output. In the sample
// signature only the version is filled in, from tessela_version(); a change to the signature or to
// the csv columns has to be repeated here by hand.
ProgramTable eval_table() {
  return {
      .name = "tessela-eval",
      .forms = {"[{-C}] ({--first} [{--last}] | {--all} | {--clusters}) [{--rate}] [{--run}]... "
                "[{--references}] [{--stem}] [{--stopwords}] [{--format}] [{--bootstrap}] "
                "[{--encoding}] "
                "[{--quiet}] [{--seed}] [{--measures}] [{--references-combine}] "
                "[{--max-words} | {--equal-length}] [{--fill}] [{--correction}] [{--baseline}]... "
                "[{--experiment}]"},
      .description =
          {"Scores the plain summaries resCluster<N>v1._TC<rate>.txt of clusters N to M\n"
           "against the human summaries of each cluster (every visible file of its\n"
           "Sumarios/ folder) with ROUGE-1, ROUGE-2 and ROUGE-Lsum (rouge-score's\n"
           "rougeLsum: the LCS sentence by sentence), and prints recall, precision and\n"
           "F per cluster, their means over the clusters with 95% bootstrap intervals,\n"
           "and, for two runs or more, how the F of each later run differs from the\n"
           "first's, cluster by cluster. Words are runs of\n"
           "letters and digits, lower-cased; each line of a summary is a sentence.\n"
           "The examples work where those of tessela-batch made demo/ and its runs."},
      .options = eval_definitions(),
      .examples =
          {
              {"tessela-eval -C demo --first 1 --last 4",
               "the summaries in the demo corpus against its reference summaries"},
              {"tessela-eval -C demo --all --run runs/general --run runs/contexto",
               "two runs of tessela-batch --output, the second compared with the first"},
              {"tessela-eval -C demo --all --run runs/contexto --stem --stopwords pt --format csv",
               "ROUGE over word stems without the Portuguese function words, one csv\n"
               "row per cluster and measure"},
              {"tessela-eval -C demo --all --run runs/general --baseline lead --baseline oracle "
               "\\\n"
               "      --max-words 60",
               "the run beside lead and the extractive upper bound, all cut to 60 words"},
          },
      .notes = {"A run made by tessela-batch --output has its record DIR/run.json: the run\n"
                "is named by its label there, and its summaries are those of its rate\n"
                "(--rate must then agree). Runs made otherwise than the first in more than\n"
                "their preferences are compared with a warning, and so is a run whose\n"
                "input files no longer have the bytes its record lists.",
                "Every output carries the words of each summary as scored (runs between\n"
                "spaces, as the word budget counts them) and the signature of the scoring,\n"
                "the one line to cite with a score, for instance\n"
                "  Signature: measures:rouge1+rouge2+rougeLsum|tok:alnum-lc|stem:none|stop:none|\n"
                "  refs:pooled|cut:none|corr:none|boot:1000|seed:20240917|version:" +
                    std::string(tessela_version()) +
                    "\n"
                    "(one line): the measures, the tokens (runs of letters and digits,\n"
                    "lower-cased), the stemmer, the stop words (the SHA-256 of their sorted\n"
                    "list), how references combine, the cut (fill: in its place with --fill),\n"
                    "the correction of the paired intervals, the resamples, the seed and the\n"
                    "version. Two scores compare only under one signature.",
                "The csv columns, in order: system, cluster (a number, \"mean\" or\n"
                "\"difference\"), measure, recall, precision, f, words, references,\n"
                "recall_low, recall_high, precision_low, precision_high, f_low, f_high\n"
                "(the 95% interval of a mean or a difference), compared_with (the first\n"
                "system, in a difference row, whose f is the mean F difference),\n"
                "share_above, share_equal, share_below (the shares of resamples of the\n"
                "difference above, at and below 0) and signature; a row leaves empty what\n"
                "is not its."},
      .exit_status =
          "0 when every cluster was scored, 1 when a summary, the\n"
          "references or the texts of a cluster could not be read or a reference\n"
          "has no words (that cluster is left out), 2 for a bad command line or\n"
          "folder, or a run record that cannot be read or marks its run unfinished.",
  };
}

namespace {

// The corpus root, when some path needs it: the corpus's summaries, its
// references, or its texts for a baseline.
Status corpus_root(const EvaluationRequest& request, Diagnostics& diagnostics, std::string& root) {
  // Needs request.systems filled in: on an empty list any_of is false and only the references
  // would count. With --references and nothing but run folders to score, root is left alone and
  // the corpus need not be readable at all.
  const bool needed =
      request.references.empty() || std::any_of(request.systems.begin(), request.systems.end(),
                                                [](const System& s) { return s.folder.empty(); });
  if (!needed) return Status();
  CorpusRoot corpus;
  if (Status s = read_corpus_root(corpus, diagnostics); !s.ok()) return s;
  root = corpus.root;
  return Status();
}

int eval(EvalOptions& options, Diagnostics& diagnostics, std::ostream& out, std::ostream& err,
         Terminals terminals) {
  EvaluationRequest& request = options.request;
  // Done here and not while parsing, because the corpus is looked up in the working folder. The
  // bounds given are replaced by the lowest and highest cluster found: if --all --first 2 finds 3,
  // 5 and 8, first becomes 3 and last 8.
  if (options.all) {
    if (Status s = select_all_clusters(request.first, request.last, request.clusters); !s.ok()) {
      diagnostics.error(s);
      return kExitUsage;
    }
  }
  for (const std::string& note : options.scoring.notes) diagnostics.note(note);
  // A reference into options.scoring, so whatever read_scoring_stopwords changes in the settings
  // is seen by Tokenizer::create and evaluate. That is why the stop words are read before the
  // tokenizer is made.
  ScoringSettings& settings = options.scoring.settings;
  if (Status s = read_scoring_stopwords(options.scoring, request.max_input_bytes, diagnostics);
      !s.ok()) {
    diagnostics.error(s);
    return kExitUsage;
  }
  Tokenizer tokenizer;
  if (Status s = Tokenizer::create(settings.tokens, tokenizer); !s.ok()) {
    diagnostics.error(s);
    return kExitFailed;
  }
  // A run folder whose record cannot be trusted spoils the whole evaluation.
  if (Status s = make_systems(options.runs, options.rate, options.scoring.baselines, diagnostics,
                              request.systems);
      !s.ok()) {
    diagnostics.error(s);
    return kExitUsage;
  }
  // Follows make_systems, whose systems decide whether the root is needed.
  if (Status s = corpus_root(request, diagnostics, request.root); !s.ok()) {
    diagnostics.error(s);
    return kExitFailed;
  }
  // Both checks come before any scoring. An unfinished run ends the program here, while changed
  // inputs only bring a warning and leave the exit status as it is.
  if (!check_runs_finished(request, diagnostics)) return kExitFailed;
  warn_of_changed_inputs(request, diagnostics);
  // Owns the line that start_progress makes and returns a pointer to, so it has to outlive the
  // call of evaluate. The pointer is null, and no progress is shown, with --quiet or when err is
  // no terminal.
  std::optional<ProgressLine> progress;
  Evaluation evaluation =
      evaluate(request, settings, tokenizer, diagnostics,
               start_progress(terminals, options.quiet, err, diagnostics, progress));
  Statistics statistics = summarize(evaluation);
  out << format_results(options.format, evaluation, statistics) << std::flush;
  // The results are already printed at this point. If one of four clusters was left out, the
  // output still appears and only the status tells a script that it is incomplete.
  return evaluation.left_out.empty() ? kExitOk : kExitFailed;
}

}  // namespace

int eval_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              Terminals terminals) {
  Diagnostics diagnostics("tessela-eval", err);
  EvalOptions options;
  const Status parsed = parse_eval_options(args, options);
  // Kept in a variable because it serves twice: for start_program and for the synopsis that goes
  // with a refused experiment file.
  const ProgramTable table = eval_table();
  // Enters the folder of -C, so it must run before the experiment file is opened. It is called
  // only once: a folder that the second parse puts into options is not entered again.
  if (std::optional<int> done = start_program(parsed, options.help, options.version, options.folder,
                                              table, diagnostics, out)) {
    return *done;
  }
  if (!options.experiment.empty() && !parse_with_experiment(
                                         options.experiment, eval_definitions(), args,
                                         [&options](const std::vector<std::string>& merged) {
                                           // Starts from the defaults again, so that nothing of
                                           // the first parse remains. parse_names_option appends
                                           // to runs, for example, and options already used could
                                           // list a run twice.
                                           options = EvalOptions();
                                           return parse_eval_options(merged, options);
                                         },
                                         synopsis(table), diagnostics)) {
    return kExitUsage;
  }
  // From here on options is final as far as the command line goes. The work takes everything by
  // reference, which holds because these locals last until the call returns.
  return out_of_memory_is_an_error(diagnostics,
                                   [&] { return eval(options, diagnostics, out, err, terminals); });
}

}  // namespace tessela
