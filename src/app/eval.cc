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
#include "app/share.h"
#include "base/diagnostics.h"
#include "base/version.h"
#include "base/strings.h"
#include "corpus/corpus.h"
#include "evaluation/evaluate.h"
#include "evaluation/formats.h"

namespace tessela {

namespace {

constexpr int32_t kMaxResamples = 1000000;
constexpr int32_t kMaxWords = 1000000;

struct EvalOptions {
  std::string folder;  // -C; empty for the current one
  EvaluationRequest request;
  std::vector<std::string> runs;   // --run, as given
  std::optional<float> rate;       // --rate, when given
  std::vector<Baseline> baselines;  // --baseline, in order
  ScoringSettings settings;
  std::string stopwords;  // --stopwords FILE
  Format format = Format::kTable;
  bool all = false;    // --all
  bool quiet = false;  // --quiet
  bool help = false;
  bool version = false;
};

std::vector<OptionDefinition> eval_definitions() {
  return range_definitions({
      option("--rate", "TC", "the compression rate the summaries were made with, which\n"
                             "names their files (default: 0.3)"),
      option("--run", "DIR", "score the summaries tessela-batch --output DIR wrote\n"
                             "(cluster N's in DIR/C<N>/); repeat to compare runs,\n"
                             "each with the first (default: the summaries in the\n"
                             "corpus's cluster folders)",
             true),
      option("--references", "DIR", "read cluster N's reference summaries from DIR/C<N>/\n"
                                    "(default: Sumarios/ in the cluster's folder)"),
      option("--stem", "", "compare Snowball Portuguese stems instead of words"),
      option("--stopwords", "FILE", "leave out the words of FILE (one a line, written as\n"
                                    "--encoding says),\n"
                                    "or of a list installed with the programs: pt, the\n"
                                    "Portuguese function words (./pt for a file named pt)"),
      option("--format", "FORMAT", "table (default), csv or json"),
      option("--bootstrap", "N", "resamples of the clusters for the 95% intervals,\n1 to " +
                                     std::to_string(kMaxResamples) + " (default: " +
                                     std::to_string(kDefaultResamples) + ")"),
      encoding_definition("summaries, references and stop words"),
      option("--seed", "N", "seed of the resamples and of the random baseline's\n"
                            "draws, 0 to 2^64-1 (default: " +
                                std::to_string(kBootstrapSeed) + ")"),
      option("--measures", "LIST", "the measures, comma-separated, of rouge1, rouge2,\n"
                                   "rougeL and rougeSU4 (default: rouge1,rouge2,rougeL)"),
      option("--references-combine", "HOW",
             "pooled (default): every reference's hits and sizes\n"
             "added up; mean: each reference scored alone, R, P\n"
             "and F averaged; max: the scores of the reference\n"
             "with the best F"),
      option("--max-words", "N", "cut every summary and baseline to its first N words\n"
                                 "(runs between spaces, as the word budget counts them)\n"
                                 "before scoring, 1 to " + std::to_string(kMaxWords)),
      option("--equal-length", "", "cut, in each cluster, every system to the words of\n"
                                   "the first run's summary"),
      option("--baseline", "KIND", "score a baseline too, made from the cluster's texts at\n"
                                   "the length in force (--max-words, else the first\n"
                                   "run's words): lead, random (the mean of " +
                                       std::to_string(kRandomDraws) + " draws)\n"
                                   "or oracle (greedy ROUGE-1 recall); repeat for more",
             true),
  });
}

// A whole number from 0 to 2^64 - 1, all of the argument.
Status parse_seed_option(const CommandLine& cli, uint64_t& seed) {
  std::optional<std::string> v = cli.value("--seed");
  if (!v) return Status();
  uint64_t value = 0;
  bool digits = !v->empty();
  for (char c : *v) {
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
  seed = value;
  return Status();
}

// The measures of a comma-separated list, kept in their fixed order.
Status parse_measures_option(const CommandLine& cli, std::vector<Measure>& measures) {
  std::optional<std::string> v = cli.value("--measures");
  if (!v) return Status();
  std::vector<bool> chosen(kAllMeasures.size(), false);
  std::vector<std::string_view> keys;
  for (Measure m : kAllMeasures) keys.push_back(measure_key(m));
  size_t start = 0;
  for (;;) {
    size_t comma = v->find(',', start);
    std::string key = v->substr(start, comma == std::string::npos ? std::string::npos
                                                                  : comma - start);
    std::optional<Measure> m = parse_measure(key);
    if (!m) {
      std::string message = "--measures: " + in_quotes(key) +
                            " is none of rouge1, rouge2, rougeL, rougeSU4";
      // The keys differ in case only where they differ in meaning, so a
      // key in other capitals is the likeliest one meant.
      std::optional<std::string> near;
      for (std::string_view k : keys) {
        if (std::equal(k.begin(), k.end(), key.begin(), key.end(), [](char a, char b) {
              return std::tolower(static_cast<unsigned char>(a)) ==
                     std::tolower(static_cast<unsigned char>(b));
            })) {
          near = std::string(k);
        }
      }
      if (!near) near = nearest(key, keys);
      if (near) message += "; did you mean " + in_quotes(*near) + "?";
      return Status::Error(message);
    }
    chosen[static_cast<size_t>(*m)] = true;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  measures.clear();
  for (Measure m : kAllMeasures) {
    if (chosen[static_cast<size_t>(m)]) measures.push_back(m);
  }
  return Status();
}

// The length rule and the combination of references.
Status parse_length_options(const CommandLine& cli, ScoringSettings& settings) {
  if (std::optional<std::string> v = cli.value("--references-combine")) {
    std::optional<ReferencesCombine> combine = parse_combine(*v);
    if (!combine) {
      return Status::Error("--references-combine: " + in_quotes(*v) +
                           " is none of pooled, mean, max");
    }
    settings.combine = *combine;
  }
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
  return Status();
}

Status parse_baseline_options(const CommandLine& cli, std::vector<Baseline>& baselines) {
  for (const std::string& v : cli.values("--baseline")) {
    std::optional<Baseline> b = parse_baseline(v);
    if (!b) {
      return Status::Error("--baseline: " + in_quotes(v) + " is none of lead, random, oracle");
    }
    if (std::find(baselines.begin(), baselines.end(), *b) != baselines.end()) {
      return Status::Error("--baseline " + v + " is given twice");
    }
    baselines.push_back(*b);
  }
  return Status();
}

Status parse_eval_options(const std::vector<std::string>& args, EvalOptions& options) {
  CommandLine cli(eval_definitions());
  if (Status s = cli.parse(args); !s.ok()) return s;
  options.help = cli.help();
  options.version = cli.version();
  if (options.help || options.version) return Status();
  EvaluationRequest& r = options.request;
  if (Status s = parse_name_option(cli, "-C", "folder", options.folder); !s.ok()) return s;
  if (Status s = parse_range_options(cli, r.first, r.last, options.all); !s.ok()) return s;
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
  if (Status s = parse_name_option(cli, "--stopwords", "file", options.stopwords); !s.ok()) {
    return s;
  }
  ScoringSettings& settings = options.settings;
  settings.tokens.stem = cli.has("--stem");
  if (Status s = parse_encoding_option(cli, "--encoding", settings.encoding); !s.ok()) {
    return s;
  }
  if (std::optional<std::string> v = cli.value("--format")) {
    std::optional<Format> format = parse_format(*v);
    if (!format) {
      return Status::Error("--format: " + in_quotes(*v) + " is none of table, csv, json");
    }
    options.format = *format;
  }
  if (Status s = parse_bounded_option(cli, "--bootstrap", 1, kMaxResamples, settings.resamples);
      !s.ok()) {
    return s;
  }
  if (Status s = parse_seed_option(cli, settings.seed); !s.ok()) return s;
  if (Status s = parse_measures_option(cli, settings.measures); !s.ok()) return s;
  if (Status s = parse_length_options(cli, settings); !s.ok()) return s;
  return parse_baseline_options(cli, options.baselines);
}

std::string eval_synopsis() {
  return "usage: tessela-eval [-C DIR] (--first N [--last M] | --all) [--rate TC] [--run DIR]... "
         "[--references DIR] [--stem] [--stopwords FILE] [--format table|csv|json] "
         "[--bootstrap N] [--encoding ENCODING] [--quiet] [--seed N] [--measures LIST] "
         "[--references-combine pooled|mean|max] [--max-words N | --equal-length] "
         "[--baseline lead|random|oracle]...";
}

std::string eval_usage() {
  return eval_synopsis() + "\n"
         "\n"
         "Scores the plain summaries resCluster<N>v1._TC<rate>.txt of clusters N to M\n"
         "against the human summaries of each cluster (every visible file of its\n"
         "Sumarios/ folder) with ROUGE-1, ROUGE-2 and summary-level ROUGE-L, and\n"
         "prints recall, precision and F per cluster, their means over the clusters\n"
         "with 95% bootstrap intervals, and, for two runs or more, how the F of each\n"
         "later run differs from the first's, cluster by cluster. Words are runs of\n"
         "letters and digits, lower-cased; each line of a summary is a sentence.\n"
         "The examples work where those of tessela-batch made demo/ and its runs.\n"
         "\n" +
         CommandLine(eval_definitions()).options_text() +
         "\n"
         "Examples:\n"
         "  tessela-eval -C demo --first 1 --last 4\n"
         "      the summaries in the demo corpus against its reference summaries\n"
         "  tessela-eval -C demo --all --run runs/general --run runs/contexto\n"
         "      two runs of tessela-batch --output, the second compared with the first\n"
         "  tessela-eval -C demo --all --run runs/contexto --stem --stopwords pt --format csv\n"
         "      ROUGE over word stems without the Portuguese function words, one csv\n"
         "      row per cluster and measure\n"
         "  tessela-eval -C demo --all --run runs/general --baseline lead --baseline oracle \\\n"
         "      --max-words 60\n"
         "      the run beside lead and the extractive upper bound, all cut to 60 words\n"
         "\n"
         "A run made by tessela-batch --output has its record DIR/run.json: the run\n"
         "is named by its label there, and its summaries are those of its rate\n"
         "(--rate must then agree). Runs made otherwise than the first in more than\n"
         "their preferences are compared with a warning.\n"
         "\n"
         "Every output carries the words of each summary as scored (runs between\n"
         "spaces, as the word budget counts them) and the signature of the scoring,\n"
         "the one line to cite with a score, for instance\n"
         "  Signature: measures:rouge1+rouge2+rougeL|tok:alnum-lc|stem:none|stop:none|\n"
         "  refs:pooled|cut:none|boot:1000|seed:20240917|version:" +
         std::string(tessela_version()) +
         "\n"
         "(one line): the measures, the tokens (runs of letters and digits,\n"
         "lower-cased), the stemmer, the stop words (the SHA-256 of their sorted\n"
         "list), how references combine, the cut, the resamples, the seed and the\n"
         "version. Two scores compare only under one signature.\n"
         "\n"
         "The csv columns, in order: system, cluster (a number, \"mean\" or\n"
         "\"difference\"), measure, recall, precision, f, words, references,\n"
         "recall_low, recall_high, precision_low, precision_high, f_low, f_high\n"
         "(the 95% interval of a mean or a difference), compared_with (the first\n"
         "system, in a difference row, whose f is the mean F difference),\n"
         "share_above, share_equal, share_below (the shares of resamples of the\n"
         "difference above, at and below 0) and signature; a row leaves empty what\n"
         "is not its.\n"
         "\n"
         "Exit status: 0 when every cluster was scored, 1 when a summary, the\n"
         "references or the texts of a cluster could not be read or a reference\n"
         "has no words (that cluster is left out), 2 for a bad command line or\n"
         "folder, or a run record that cannot be read.\n";
}

// The corpus root, when some path needs it: the corpus's summaries, its
// references, or its texts for a baseline.
Status corpus_root(const EvaluationRequest& request, Diagnostics& diagnostics, std::string& root) {
  const bool needed =
      request.references.empty() ||
      std::any_of(request.systems.begin(), request.systems.end(),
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
  if (options.all) {
    if (Status s = select_all_clusters(request.first, request.last, request.clusters); !s.ok()) {
      diagnostics.error(s);
      return kExitUsage;
    }
  }
  ScoringSettings& settings = options.settings;
  if (!options.stopwords.empty()) {
    bool listed = false;
    const std::string path = stopwords_path(options.stopwords, listed);
    if (Status s = listed ? read_stopword_list(path, request.max_input_bytes,
                                               settings.tokens.stopwords)
                          : read_stopwords(path, request.max_input_bytes, settings.encoding,
                                           diagnostics, settings.tokens.stopwords);
        !s.ok()) {
      diagnostics.error(s);
      return kExitUsage;
    }
  }
  Tokenizer tokenizer;
  if (Status s = Tokenizer::create(settings.tokens, tokenizer); !s.ok()) {
    diagnostics.error(s);
    return kExitFailed;
  }
  // A run folder whose record cannot be trusted spoils the whole evaluation.
  if (Status s = make_systems(options.runs, options.rate, options.baselines, diagnostics,
                              request.systems);
      !s.ok()) {
    diagnostics.error(s);
    return kExitUsage;
  }
  if (Status s = corpus_root(request, diagnostics, request.root); !s.ok()) {
    diagnostics.error(s);
    return kExitFailed;
  }
  if (!check_runs_finished(request, diagnostics)) return kExitFailed;
  std::optional<ProgressLine> progress;
  Evaluation evaluation =
      evaluate(request, settings, tokenizer, diagnostics,
               start_progress(terminals, options.quiet, err, diagnostics, progress));
  Statistics statistics = summarize(evaluation);
  out << format_results(options.format, evaluation, statistics) << std::flush;
  return evaluation.left_out.empty() ? kExitOk : kExitFailed;
}

}  // namespace

int eval_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              Terminals terminals) {
  Diagnostics diagnostics("tessela-eval", err);
  EvalOptions options;
  const Status parsed = parse_eval_options(args, options);
  const ProgramTexts texts{"tessela-eval", eval_synopsis(), eval_usage()};
  if (std::optional<int> done = start_program(parsed, options.help, options.version, options.folder,
                                              texts, diagnostics, out)) {
    return *done;
  }
  return out_of_memory_is_an_error(
      diagnostics, [&] { return eval(options, diagnostics, out, err, terminals); });
}

}  // namespace tessela
