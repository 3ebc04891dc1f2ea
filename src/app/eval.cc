#include "app/eval.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ostream>

#include "app/cli.h"
#include "app/share.h"
#include "base/diagnostics.h"
#include "base/strings.h"
#include "corpus/corpus.h"
#include "evaluation/evaluate.h"
#include "evaluation/formats.h"

namespace tessela {

namespace {

constexpr int32_t kDefaultResamples = 1000;
constexpr int32_t kMaxResamples = 1000000;

struct EvalOptions {
  std::string folder;  // -C; empty for the current one
  EvaluationRequest request;
  TokenizerOptions tokens;
  std::string stopwords;  // --stopwords FILE
  Format format = Format::kTable;
  int32_t resamples = kDefaultResamples;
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
  });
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
  if (Status s = parse_rate_option(cli, r.rate); !s.ok()) return s;
  if (Status s = parse_names_option(cli, "--run", "folder", r.runs); !s.ok()) return s;
  if (Status s = parse_name_option(cli, "--references", "folder", r.references); !s.ok()) {
    return s;
  }
  if (Status s = parse_name_option(cli, "--stopwords", "file", options.stopwords); !s.ok()) {
    return s;
  }
  options.tokens.stem = cli.has("--stem");
  if (Status s = parse_encoding_option(cli, "--encoding", r.encoding); !s.ok()) return s;
  if (std::optional<std::string> v = cli.value("--format")) {
    std::optional<Format> format = parse_format(*v);
    if (!format) {
      return Status::Error("--format: " + in_quotes(*v) + " is none of table, csv, json");
    }
    options.format = *format;
  }
  if (Status s = parse_bounded_option(cli, "--bootstrap", 1, kMaxResamples, options.resamples);
      !s.ok()) {
    return s;
  }
  return Status();
}

std::string eval_synopsis() {
  return "usage: tessela-eval [-C DIR] (--first N [--last M] | --all) [--rate TC] [--run DIR]... "
         "[--references DIR] [--stem] [--stopwords FILE] [--format table|csv|json] "
         "[--bootstrap N] [--encoding ENCODING] [--quiet]";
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
         "\n"
         "Exit status: 0 when every cluster was scored, 1 when a summary or the\n"
         "references of a cluster could not be read (that cluster is left out),\n"
         "2 for a bad command line or folder.\n";
}

// The corpus root, when some path needs it.
Status corpus_root(const EvaluationRequest& request, Diagnostics& diagnostics, std::string& root) {
  if (!request.runs.empty() && !request.references.empty()) return Status();
  CorpusRoot corpus;
  if (Status s = read_corpus_root(corpus, diagnostics); !s.ok()) return s;
  root = corpus.root;
  return Status();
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
  EvaluationRequest& request = options.request;
  if (options.all) {
    if (Status s = select_all_clusters(request.first, request.last, request.clusters); !s.ok()) {
      diagnostics.error(s);
      return kExitUsage;
    }
  }
  if (!options.stopwords.empty()) {
    bool listed = false;
    const std::string path = stopwords_path(options.stopwords, listed);
    if (Status s = listed ? read_stopword_list(path, request.max_input_bytes,
                                               options.tokens.stopwords)
                          : read_stopwords(path, request.max_input_bytes, request.encoding,
                                           diagnostics, options.tokens.stopwords);
        !s.ok()) {
      diagnostics.error(s);
      return kExitUsage;
    }
  }
  Tokenizer tokenizer;
  if (Status s = Tokenizer::create(std::move(options.tokens), tokenizer); !s.ok()) {
    diagnostics.error(s);
    return kExitFailed;
  }
  request.run_encodings =
      runs_as_recorded(request.runs, request.encoding, diagnostics).output_encodings;
  if (Status s = corpus_root(request, diagnostics, request.root); !s.ok()) {
    diagnostics.error(s);
    return kExitFailed;
  }
  std::optional<ProgressLine> progress;
  Evaluation evaluation =
      evaluate(request, tokenizer, diagnostics,
               start_progress(terminals, options.quiet, err, diagnostics, progress));
  Statistics statistics = summarize(evaluation, options.resamples);
  out << format_results(options.format, evaluation, statistics) << std::flush;
  return evaluation.left_out.empty() ? kExitOk : kExitFailed;
}

}  // namespace tessela
