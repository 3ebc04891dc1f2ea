/*
 * Runs the report program: it reads a command line, gathers the systems and clusters to compare,
 * and writes one HTML page about them. report_main parses into a ReportOptions, parses again when
 * an experiment file is named, and hands it to report. That function completes the request inside
 * the options step by step (systems, settings, corpus root, clusters), and the order matters
 * because later steps read what earlier ones filled in. The output file is prepared before the
 * experiment is read and committed once the page is built.
 */
#include "app/report.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ostream>

#include "app/batch.h"
#include "app/cli.h"
#include "app/experiment_file.h"
#include "app/scoring_options.h"
#include "app/share.h"
#include "base/diagnostics.h"
#include "base/strings.h"
#include "corpus/corpus.h"
#include "corpus/run_record.h"
#include "files/output.h"
#include "report/experiment.h"
#include "report/html.h"
#include "report/workers.h"

namespace tessela {

namespace {

constexpr char kProgram[] = "tessela-report";

// The largest graph Graphviz lays out unless told otherwise, and how long
// one layout may take: a graph of 400 sentences and 1,000 relations takes
// a minute (docs/performance.md). The report's own drawing needs no bound:
// it grows with the graph, in microseconds.
constexpr int32_t kDefaultMaxSentences = 400;
constexpr int32_t kDefaultMaxRelations = 1000;
constexpr int32_t kDefaultLayoutSeconds = 120;
// The upper limit of all three layout bounds, the seconds included.
constexpr int32_t kMaxBound = 1000000;

// Filled by parse_report_options and then changed by report, which adds to request what can only
// be known once the records, the stop words and the corpus have been read.
struct ReportOptions {
  std::string folder;      // -C; empty for the current one
  std::string output;      // -o
  std::string experiment;  // --experiment FILE, read in the working folder
  // Its settings are a copy of scoring.settings: whatever changes those later has to be followed
  // by a new copy.
  ExperimentRequest request;
  std::vector<std::string> runs;  // --run, as given
  // Kept apart from a plain number so that make_systems can tell a rate that was given from none.
  std::optional<float> rate;      // --rate, when given
  ScoringOptions scoring;
  int workers = 1;
  LayoutBounds bounds{kDefaultMaxSentences, kDefaultMaxRelations, kDefaultLayoutSeconds};
  bool all = false;    // --all
  bool quiet = false;  // --quiet
  bool help = false;
  bool version = false;
};

// The parser, the help text and the experiment file's second parse all use this list. A name that
// report_table's form puts in braces must be found in it, or the help shows that whole form
// unexpanded.
std::vector<OptionDefinition> report_definitions() {
  OptionDefinition output = option("--output", "FILE", "write the page to FILE (required)");
  output.alias = "-o";
  std::vector<OptionDefinition> definitions = {
      option("--run", "DIR",
             "report the run tessela-batch --output DIR made (cluster\n"
             "N's files in DIR/C<N>/); repeat to compare runs, each\n"
             "with the first (default: the files in the corpus's\n"
             "cluster folders)",
             true),
      option("--references", "DIR",
             "read cluster N's reference summaries from DIR/C<N>/\n"
             "(default: Sumarios/ in the cluster's folder)"),
      option("--rate", "TC",
             "the compression rate the summaries were made with, which\n"
             "names their files (default: 0.3)"),
      option("--slots", "N",
             "document slots of each cluster's graph, as the runs had\n"
             "them, 1 to " +
                 std::to_string(kMaxSlots) + " (default: 5)"),
      choice("--drawing", "HOW", {"arcs", "graphviz"},
             "arcs (default): each graph drawn by the report, the\n"
             "documents one below the other, the relations as arcs;\n"
             "graphviz: laid out by Graphviz, as Grafo.dot is"),
      option("--jobs", "N",
             "with --drawing graphviz, graphs laid out at once, each\n"
             "in a process of its own (default: the number of cores);\n"
             "the page is the same for any N"),
      encoding_definition("segmented texts, summaries and references"),
      option("--max-sentences", "N",
             "with --drawing graphviz, lay out no graph of more than\n"
             "N sentences (default: " +
                 std::to_string(kDefaultMaxSentences) + ")"),
      option("--max-relations", "N",
             "with --drawing graphviz, lay out no graph of more than\n"
             "N relations (default: " +
                 std::to_string(kDefaultMaxRelations) + ")"),
      option("--layout-seconds", "N",
             "with --drawing graphviz, stop a graph's layout after N\n"
             "seconds (default: " +
                 std::to_string(kDefaultLayoutSeconds) + ")"),
  };
  // Options are listed in the help in the order they are added, so these come after the report's
  // own.
  for (OptionDefinition& d : scoring_definitions()) definitions.push_back(std::move(d));
  definitions.push_back(experiment_definition(""));
  definitions.push_back(output);
  return range_definitions(std::move(definitions), true);
}

// Stops at the first error. Options that are absent leave the defaults of ReportOptions in place,
// so the caller must pass a fresh one.
Status parse_report_options(const std::vector<std::string>& args, ReportOptions& options) {
  CommandLine cli(report_definitions());
  if (Status s = cli.parse(args); !s.ok()) return s;
  options.help = cli.help();
  options.version = cli.version();
  // Returning here lets --help and --version work without -o or a choice of clusters, which are
  // demanded further down.
  if (options.help || options.version) return Status();
  ExperimentRequest& r = options.request;
  if (Status s = parse_name_option(cli, "-C", "folder", options.folder); !s.ok()) return s;
  // The rest is read once the file is, in the working folder.
  if (cli.has("--experiment")) {
    // The missing -o is not noticed on this path; the second parse does that. The merged arguments
    // must not hold --experiment any more, or that parse would end here too, with everything below
    // unread.
    return parse_name_option(cli, "--experiment", "file", options.experiment);
  }
  if (Status s = parse_selection_options(cli, r.first, r.last, options.all, r.clusters); !s.ok()) {
    return s;
  }
  options.quiet = cli.has("--quiet");
  if (Status s = check_range(r.first, r.last, "reported"); !s.ok()) return s;
  if (Status s = parse_names_option(cli, "--run", "folder", options.runs); !s.ok()) return s;
  if (Status s = parse_name_option(cli, "--references", "folder", r.references); !s.ok()) {
    return s;
  }
  if (cli.has("--rate")) {
    // Read into a local first, so that options.rate stays empty unless the option was given and is
    // valid.
    float rate = 0;
    if (Status s = parse_rate_option(cli, rate); !s.ok()) return s;
    options.rate = rate;
  }
  if (Status s = parse_bounded_option(cli, "--slots", 1, kMaxSlots, r.slots); !s.ok()) return s;
  // Starts at the default for this machine, which replaces the 1 that ReportOptions starts with.
  int32_t workers = default_workers();
  if (Status s = parse_bounded_option(cli, "--jobs", 1, kMaxJobs, workers); !s.ok()) return s;
  options.workers = workers;
  if (std::optional<std::string> v = cli.value("--drawing")) {
    // After this check the value is one of the two listed, so anything but "graphviz" below means
    // arcs.
    if (Status s = cli.check_value("--drawing", *v); !s.ok()) return s;
    r.graphviz = *v == "graphviz";
  }
  if (Status s = parse_scoring_options(cli, options.scoring); !s.ok()) return s;
  if (Status s = parse_encoding_option(cli, "--encoding", options.scoring.settings.encoding);
      !s.ok()) {
    return s;
  }
  // Copied after both the scoring options and the encoding are parsed; any earlier and the request
  // would miss the encoding.
  r.settings = options.scoring.settings;
  LayoutBounds& b = options.bounds;
  // Each option is paired with the field it sets, and the value is written through the pointer:
  // "--max-relations 50" sets b.max_relations to 50 and leaves the other two at their defaults.
  for (auto [name, value] : {std::pair{"--max-sentences", &b.max_sentences},
                             std::pair{"--max-relations", &b.max_relations},
                             std::pair{"--layout-seconds", &b.seconds}}) {
    if (Status s = parse_bounded_option(cli, name, 1, kMaxBound, *value); !s.ok()) return s;
  }
  if (Status s = parse_name_option(cli, "--output", "file", options.output); !s.ok()) return s;
  if (options.output.empty()) return Status::Error("option -o (--output) is required");
  return Status();
}

}  // namespace

// operand and notes are left out and so stay empty. Designated initializers must follow the order
// of the members in ProgramTable. An option added to report_definitions has to be added to the
// form by hand, since nothing here compares the two.
ProgramTable report_table() {
  return {
      .name = kProgram,
      .forms =
          {"[{-C}] ({--first} [{--last}] | {--all} | {--clusters}) [{--run}]... [{--references}] "
           "[{--rate}] [{--slots}] [{--drawing}] [{--jobs}] [{--encoding}] [{--max-sentences}] "
           "[{--max-relations}] [{--layout-seconds}] [{--stem}] [{--stopwords}] [{--bootstrap}] "
           "[{--seed}] [{--measures}] [{--references-combine}] [{--max-words} | {--equal-length}] "
           "[{--fill}] [{--correction}] [{--baseline}]... [{--experiment}] [{--quiet}] {-o}"},
      .description = {"Writes one HTML page of an experiment over clusters N to M, which opens at\n"
                      "the result: the mean ROUGE F of every system with its 95% interval beside\n"
                      "the paired differences of each later system to the first, as charts and\n"
                      "tables; the signature of the scores; then each system (a run, the corpus\n"
                      "or a baseline) and how it was made, from the run's run.json, with its mean\n"
                      "words, and a table of every cluster's F for every system, the best of each\n"
                      "row marked (the upper bound apart, as the ceiling). Then each cluster,\n"
                      "closed until it is clicked: its ROUGE scores, the human summaries beside\n"
                      "each system's summary, its CST graph (the documents one below the other in\n"
                      "numeric order, the relations as arcs, a mark per system on the sentences\n"
                      "of its summary and those its preferences removed) and the sentences'\n"
                      "places in each run's rankings (from Explicacao.json, when the run was made\n"
                      "with --explain). The scores are tessela-eval's for the same options, which\n"
                      "the report takes as tessela-eval does, or for the same --experiment FILE.\n"
                      "The page needs nothing else to be viewed, not even JavaScript; printed, it\n"
                      "shows every cluster and every graph whole. With --drawing graphviz, a\n"
                      "graph larger than the bounds below, or whose layout takes too long, is\n"
                      "named in place of its drawing. The examples work where\n"
                      "those of tessela-batch made demo/ and its runs."},
      .options = report_definitions(),
      .examples =
          {
              {"tessela-report -C demo --first 1 --last 4 -o report.html",
               "the summaries in the demo corpus, written to demo/report.html"},
              {"tessela-report -C demo --all --run runs/general --run runs/contexto \\\n"
               "      -o runs/report.html",
               "two runs of tessela-batch --explain --graph --output, the second compared\n"
               "with the first"},
              {"tessela-report -C demo --clusters 1,3-4 --run runs/general --stem \\\n"
               "      --baseline lead -o runs/some.html",
               "clusters 1, 3 and 4 scored over word stems, beside the lead baseline"},
              {"tessela-report -C demo --first 3 --run runs/contexto --drawing graphviz \\\n"
               "      --jobs 2 -o runs/c3.html",
               "cluster 3 of the context run alone, its graph laid out by Graphviz"},
          },
      .exit_status =
          "0 when every file was read and the page written, 1 when a\n"
          "file was missing (its cluster is reported with what there is, marked\n"
          "incomplete) or the page could not be written, 2 for a bad command line or\n"
          "folder, or a run record that cannot be read or marks its run unfinished.",
  };
}

namespace {

// The page's folder, open, and its temporary file made before any other
// work, so that a page that cannot be written is known at once. The page
// must not replace, nor land among, what the programs read.
Status prepare_page(const ReportOptions& options, OutputFolder& folder, PendingFile& page) {
  // The folder keeps its slash: "runs/report.html" splits into "runs/" and "report.html",
  // "/a.html" into "/" and "a.html", and a plain "report.html" has an empty folder.
  const std::string& path = options.output;
  const size_t slash = path.rfind('/');
  const std::string folder_path = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = path.substr(folder_path.size());
  if (Status s = OutputFolder::open_given(folder_path, system_files(), folder); !s.ok()) {
    return s.context("-o");
  }
  const ExperimentRequest& r = options.request;
  if (Status s = check_outside_inputs(folder.fd(), path, r.root, r.references); !s.ok()) {
    return s.context("-o");
  }
  // Files are compared by what identify finds, not by the text of their paths, so two spellings of
  // one path can still match. When it finds nothing at the output's path, there is no file to
  // replace and the comparison is skipped.
  FileId target;
  if (identify(path, target)) {
    std::vector<std::string> inputs = experiment_inputs(r);
    // And what the report reads besides the clusters' files: each run's
    // record and the stop word list.
    for (const std::string& run : options.runs) {
      // Trailing slashes are dropped so that the path, which the error may show, has a single one:
      // "runs/general//" gives "runs/general/" and the record's name. A lone "/" is kept.
      std::string run_folder = run;
      while (run_folder.size() > 1 && run_folder.back() == '/') run_folder.pop_back();
      inputs.push_back(run_folder + "/" + kRunRecordFile);
    }
    if (!options.scoring.stopwords.empty()) {
      // stopwords_path requires this argument; its result is not used here.
      bool listed = false;
      inputs.push_back(stopwords_path(options.scoring.stopwords, share_folders(), listed));
    }
    for (const std::string& input : inputs) {
      FileId id;
      if (identify(input, id) && id == target) {
        return Status::Error("-o: " + quoted_path(path) + " is " + quoted_path(input) +
                             ", which the report reads; write the page elsewhere");
      }
    }
  }
  // Created last, so a path refused above leaves no temporary file behind.
  return PendingFile::create(folder, name, page);
}

// Returns the exit status. The steps up to prepare_page only read and check, and each failure ends
// the run with its own message, so a refused request costs no reading of the clusters and no
// layout.
int report(ReportOptions& options, Diagnostics& diagnostics, std::ostream& err,
           Terminals terminals) {
  // The parser has no diagnostics to write to, so its notes wait in the options until now.
  for (const std::string& note : options.scoring.notes) diagnostics.note(note);
  // The runs' records name them and give their rates, as tessela-eval reads them.
  if (Status s = make_systems(options.runs, options.rate, options.scoring.baselines, diagnostics,
                              options.request.systems);
      !s.ok()) {
    diagnostics.error(s);
    return kExitUsage;
  }
  if (Status s =
          read_scoring_stopwords(options.scoring, options.request.max_input_bytes, diagnostics);
      !s.ok()) {
    diagnostics.error(s);
    return kExitUsage;
  }
  // Copied a second time because the stop words were read into options.scoring after the parser
  // made its copy; the tokenizer below is created from the request's.
  options.request.settings = options.scoring.settings;
  Tokenizer tokenizer;
  if (Status s = Tokenizer::create(options.request.settings.tokens, tokenizer); !s.ok()) {
    diagnostics.error(s);
    return kExitFailed;
  }
  CorpusRoot corpus;
  if (Status s = read_corpus_root(corpus, diagnostics); !s.ok()) {
    diagnostics.error(s);
    return kExitFailed;
  }
  // Must be set before prepare_page, which checks the output's folder against this root.
  options.request.root = corpus.root;
  ExperimentRequest& request = options.request;
  // The graph is drawn as the first run read the annotations.
  const System& first = request.systems.front();
  request.canonical_types = first.record && first.record->canonical_types;
  // Done before scored is built, so that the checks on the runs cover the clusters found here and
  // not the empty selection the parser left.
  if (options.all) {
    if (Status s = select_all_clusters(request.first, request.last, request.clusters); !s.ok()) {
      diagnostics.error(s);
      return kExitUsage;
    }
  }
  // Used for the two checks that follow; the experiment itself is read from request.
  EvaluationRequest scored = scoring_request(request);
  scored.clusters = request.clusters;
  if (!check_runs_finished(scored, diagnostics)) return kExitFailed;
  warn_of_changed_inputs(scored, diagnostics);
  // The folder is declared first so that it is destroyed last, after the pending page that was
  // created in it.
  OutputFolder folder;
  PendingFile page;
  if (Status s = prepare_page(options, folder, page); !s.ok()) {
    diagnostics.error(s.message());
    return kExitFailed;
  }
  std::optional<ProgressLine> progress;
  ProgressLine* shown = start_progress(terminals, options.quiet, err, diagnostics, progress);
  Experiment experiment = read_experiment(request, tokenizer, diagnostics, shown);
  // The number of workers and the layout bounds matter only here; with arcs they have no effect.
  if (request.graphviz) {
    lay_out_graphs(experiment, options.workers, options.bounds, diagnostics, shown);
  }
  std::string program = version_text(kProgram);
  while (!program.empty() && program.back() == '\n') program.pop_back();
  // The whole page is built in memory before commit is called. Errors counted while reading do not
  // prevent this, so a page can be written and the exit status still be kExitFailed.
  if (Status s = page.commit(report_page(experiment, program)); !s.ok()) {
    diagnostics.error(s.message());
    return kExitFailed;
  }
  return diagnostics.errors() == 0 ? kExitOk : kExitFailed;
}

}  // namespace

// Parses, lets start_program settle what ends the program early, then reports.
int report_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                Terminals terminals) {
  Diagnostics diagnostics(kProgram, err);
  ReportOptions options;
  // Not tested here: start_program receives it with the help and version flags, and a status it
  // returns ends the program. The folder goes with it, and so comes before the experiment file,
  // whose path is relative to it.
  const Status parsed = parse_report_options(args, options);
  const ProgramTable table = report_table();
  if (std::optional<int> done = start_program(parsed, options.help, options.version, options.folder,
                                              table, diagnostics, out)) {
    return *done;
  }
  if (!options.experiment.empty() && !parse_with_experiment(
                                         options.experiment, report_definitions(), args,
                                         [&options](const std::vector<std::string>& merged) {
                                           // Starts from fresh options so that nothing of the
                                           // first parse is mixed with the merged arguments.
                                           options = ReportOptions();
                                           return parse_report_options(merged, options);
                                         },
                                         synopsis(table), diagnostics)) {
    return kExitUsage;
  }
  // The report runs inside the wrapper, so the memory taken by the experiment and the page is
  // covered by it; the parsing above is not.
  return out_of_memory_is_an_error(diagnostics,
                                   [&] { return report(options, diagnostics, err, terminals); });
}

}  // namespace tessela
