/*
 * Turns a command line into a checked, fully described batch run over a range of clusters and
 * hands it to GraphLoader. Arguments become a BatchOptions, whose nested pipeline options gather
 * what the run needs: output folder, encodings, job count, operator snapshot, run record, stop
 * flag and progress. Three paths part after parsing: copying the demo, making the runs of an
 * experiment file (which calls batch_main again for each), and an ordinary run. For the last,
 * range, operators and ranking files are checked in that order, and the first failure ends the
 * program before GraphLoader starts. The operator file is read once into a snapshot, which serves
 * the checks, the record's hash and the run.
 */
#include "app/batch.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string_view>
#include <thread>
#include <unordered_set>

#include "app/cli.h"
#include "app/experiment_file.h"
#include "app/share.h"
#include "base/codepage.h"
#include "base/sha256.h"
#include "base/strings.h"
#include "base/version.h"
#include "operators/loader.h"
#include "operators/vocabulary.h"
#include "ranking/rerank.h"

namespace tessela {

namespace {

// One table for parsing, for the --help text, for check_demo_alone and for taking options out of
// an argument list, so that an option added here is known to all four. It still has to be read in
// parse_batch_options to have an effect, and named in the forms of batch_table to appear in the
// synopsis.
std::vector<OptionDefinition> batch_definitions() {
  return range_definitions({
      completed(Completion::kOperators,
                option("--operator", "NAME",
                       "apply the preference operator NAME of the operator file;\n"
                       "repeat for more, in order (default: none; \"Redundancy\"\n"
                       "always runs last)",
                       true)),
      option("--operator-file", "FILE",
             "read the operators from FILE (a path from the working\n"
             "folder) instead of operatorsv.xml: a draft tried\n"
             "without touching the file the console reads"),
      option("--rate", "TC", "compression rate, above 0 and at most 1 (default: 0.3)"),
      option("--rerank", "",
             "re-rank Pelorama's ranking Debug<N>.txt instead of\n"
             "writing a summary"),
      option("--slots", "N",
             "document slots per cluster, 1 to " + std::to_string(kMaxSlots) + " (default: 5)"),
      option("--output", "DIR",
             "write every file under DIR (cluster N's in DIR/C<N>/,\n"
             "xrel.txt in DIR) and only read the corpus; DIR/run.json\n"
             "records how the run was made"),
      option("--label", "NAME",
             "the run's name in DIR/run.json, which tessela-eval and\n"
             "tessela-report show (default: the name of DIR)"),
      option("--fill-budget", "",
             "count only the words of the sentences the summary\n"
             "takes, so that removed ones leave room for others"),
      option("--explain", "",
             "write Explicacao.txt beside each summary: why each\n"
             "sentence is where it is; and Explicacao.json, the\n"
             "same as data for programs"),
      option("--graph", "",
             "write Grafo.dot beside each summary: the cluster's CST\n"
             "graph for Graphviz"),
      option("--jobs", "N",
             "clusters processed at once (default: the number of\n"
             "cores); the output is the same for any N"),
      option("--max-input", "SIZE",
             "refuse a text or ranking file larger than SIZE\n"
             "(bytes, or with K, M or G; default: 256M)"),
      option("--demo", "DIR",
             "copy the demo working folder installed with the\n"
             "programs to DIR (new or empty), and do nothing else"),
      canonical_types_definition(),
      encoding_definition("segmented texts and Debug<N>.txt"),
      output_encoding_definition(),
      option("--sync", "",
             "flush each cluster's files to the disk before it counts\n"
             "as written, so that a power loss leaves it whole"),
      option("--experiment", "FILE",
             "make every run the experiment file FILE names (JSON,\n"
             "described in the README), one after the other, over its\n"
             "clusters, each with its \"make\" arguments and those\n"
             "given beside FILE, into its folder"),
  });
}

// --demo DIR is the whole command: with another option (but -C) it is a
// mistake.
Status check_demo_alone(const CommandLine& cli) {
  // Walks the whole table instead of a fixed list, so an option added to batch_definitions is
  // refused beside --demo with no change here.
  for (const OptionDefinition& d : batch_definitions()) {
    if (d.name != "--demo" && d.name != "-C" && cli.has(d.name)) {
      return Status::Error("--demo DIR takes no other option than -C; " + d.name + " was given");
    }
  }
  return Status();
}

// Beside --experiment, the options that are the runs' own are the file's.
Status check_experiment_beside(const CommandLine& cli) {
  // A fixed list, unlike the check for --demo: an option not named here passes, and
  // make_experiment_runs appends it to the arguments of each run. A new option that belongs to
  // single runs has to be added by hand.
  for (const char* name : {"--first", "--last", "--all", "--output", "--label", "--demo"}) {
    if (cli.has(name)) {
      return Status::Error(std::string(name) +
                           " is the experiment file's to give: --experiment FILE makes the runs it "
                           "names over its clusters");
    }
  }
  return Status();
}

}  // namespace

Status parse_batch_options(const std::vector<std::string>& args, BatchOptions& options) {
  // Starts from the defaults, so nothing of an earlier parse stays in a reused object. After an
  // error the fields read so far remain set, so the options count only when the status is ok.
  options = BatchOptions();
  CommandLine cli(batch_definitions());
  if (Status s = cli.parse(args); !s.ok()) return s;
  options.help = cli.help();
  options.version = cli.version();
  // Help and version win before any value is looked at: "--help --slots 0" gives the help, not a
  // complaint about the slots.
  if (options.help || options.version) return Status();
  if (Status s = parse_name_option(cli, "-C", "folder", options.folder); !s.ok()) return s;
  if (Status s = parse_name_option(cli, "--demo", "folder", options.demo); !s.ok()) return s;
  // Returns before the range is read, so first, last and the pipeline keep their defaults;
  // batch_main has to branch on demo before it checks the range.
  if (cli.has("--demo")) return check_demo_alone(cli);
  // Only the file's name is taken here. The options beside it, such as --rate, are not validated
  // at this point but when batch_main parses them again as part of each run.
  if (cli.has("--experiment")) {
    if (Status s = check_experiment_beside(cli); !s.ok()) return s;
    return parse_name_option(cli, "--experiment", "file", options.experiment);
  }
  if (Status s = parse_range_options(cli, options.first, options.last, options.all); !s.ok()) {
    return s;
  }
  options.quiet = cli.has("--quiet");
  if (Status s = parse_name_option(cli, "--operator-file", "file", options.operator_file);
      !s.ok()) {
    return s;
  }
  // The default is filled in after parsing, so an empty operator_file means that the option was
  // absent. The pipeline gets its copy afterwards and thus sees the final name.
  if (options.operator_file.empty()) options.operator_file = kOperatorFile;
  options.pipeline.operator_file = options.operator_file;
  // The order of the command line is kept, as it is the order in which the operators apply.
  // Without the conversion, the byte-by-byte comparison in check_read_operators would miss
  // accented names: "é" is two bytes in UTF-8 and one in the code page.
  for (const std::string& name : cli.values("--operator")) {
    if (name.empty()) return Status::Error("--operator: the name is empty");
    // Operator names are kept in the corpus's code page, as the operator
    // file's loader stores them.
    options.operators.push_back(utf8_to_cp1252(name));
  }
  if (Status s = parse_rate_option(cli, options.rate); !s.ok()) return s;
  options.flag = cli.has("--rerank") ? 1 : 0;
  if (Status s = parse_bounded_option(cli, "--slots", 1, kMaxSlots, options.slots); !s.ok()) {
    return s;
  }
  PipelineOptions& p = options.pipeline;
  // Trailing slashes are dropped next, so "runs/x//" becomes "runs/x"; the size test leaves "/"
  // itself alone rather than turning it into an empty name, which would mean no output folder.
  if (Status s = parse_name_option(cli, "--output", "folder", p.output); !s.ok()) return s;
  while (p.output.size() > 1 && p.output.back() == '/') p.output.pop_back();
  if (Status s = parse_name_option(cli, "--label", "run", options.label); !s.ok()) return s;
  if (has_control_characters(options.label)) {
    return Status::Error("--label: " + shown(options.label) + " holds a control character");
  }
  // Checked once both options are read, since their order on the command line is free.
  if (!options.label.empty() && p.output.empty()) {
    return Status::Error("--label names the run in DIR/run.json: give --output DIR as well");
  }
  p.canonical_types = cli.has("--canonical-types");
  if (Status s = parse_encoding_option(cli, "--encoding", p.encoding); !s.ok()) return s;
  if (Status s = parse_encoding_option(cli, "--output-encoding", p.output_encoding); !s.ok()) {
    return s;
  }
  p.fill_budget = cli.has("--fill-budget");
  p.explain = cli.has("--explain");
  p.graph = cli.has("--graph");
  p.sync = cli.has("--sync");
  // hardware_concurrency may return 0 when the number of cores is unknown; the max turns that into
  // one job.
  p.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  int32_t jobs = p.jobs;
  if (Status s = parse_bounded_option(cli, "--jobs", 1, kMaxJobs, jobs); !s.ok()) return s;
  p.jobs = jobs;
  // Without the option, max_input_bytes keeps the default that PipelineOptions gave it.
  if (std::optional<std::string> v = cli.value("--max-input")) {
    if (Status s = parse_size_option("--max-input", *v, p.max_input_bytes); !s.ok()) return s;
  }
  return Status();
}

ProgramTable batch_table() {
  return {
      .name = "tessela-batch",
      .forms =
          {
              "[{-C}] ({--first} [{--last}] | {--all}) [{--operator}]... [{--operator-file}] "
              "[{--rate}] "
              "[{--rerank}] [{--slots}] [{--output} [{--label}]] [{--fill-budget}] [{--explain}] "
              "[{--graph}] [{--jobs}] [{--max-input}] [{--canonical-types}] [{--encoding}] "
              "[{--output-encoding}] [{--sync}] [{--quiet}]",
              "[{-C}] {--demo}",
              "[{-C}] {--experiment} [OPTION]...",
          },
      .description = {"Summarizes the clusters N to M of the corpus named by\n"
                      "Corpus_root_folder.txt, as the console program does for one cluster,\n"
                      "and writes the relation counts of the range to xrel.txt."},
      .options = batch_definitions(),
      .examples =
          {
              {"tessela-batch --demo demo",
               "copies the demo working folder to demo/, where the other examples\n"
               "(and those of tessela-eval, tessela-report and tessela-check) work"},
              {"tessela-batch -C demo --first 1 --last 4",
               "the general summary of the four demo clusters, in the corpus"},
              {"tessela-batch -C demo --all --explain --graph --output runs/general",
               "every cluster of the corpus, each file under demo/runs/general, with\n"
               "Explicacao.txt, Explicacao.json and Grafo.dot beside each summary"},
              {"tessela-batch -C demo --all --operator Contexto --explain --graph --output "
               "runs/contexto",
               "the same with the context preference, under demo/runs/contexto"},
              {"tessela-batch -C demo --first 1 --rerank",
               "re-ranks Pelorama's ranking demo/Debug1.txt with the CST scores of\n"
               "cluster 1, into demo/resPeloramaCST#1.txt"},
          },
      .exit_status =
          "0 when every cluster was processed and every file\n"
          "written, 1 otherwise, 2 for a bad command line or folder, an operator\n"
          "file that cannot be read whole, or a chosen operator none of whose\n"
          "rules can run (nothing is written then).",
  };
}

namespace {

// The names --operator may take, as a message lists them.
std::string listed(const std::vector<std::string>& names) {
  std::string out;
  // The comma goes before each name but the first, which is recognised by the still empty text.
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + shown(n);
  return out.empty() ? "none" : out;
}

// An operator file that cannot be read whole would give summaries that
// look like any others without the operators it failed to give, and an
// operator name that matches no operator, or one none of whose rules can
// run, would run nothing: all are refused before any work.
Status check_read_operators(const std::string& path, const std::vector<std::string>& names,
                            uint64_t max_bytes, const FileOps& files,
                            OperatorFileSnapshot& snapshot, std::string_view option = "--operator",
                            bool* unknown_name = nullptr) {
  // Cleared first, so that the caller can tell a name that is not in the file (true) from any
  // other failure, such as an unreadable file or an idle operator (false).
  if (unknown_name != nullptr) *unknown_name = false;
  // Both references are taken before read fills the snapshot and looked at only after it succeeds.
  // This relies on the accessors returning the snapshot's own members, not copies.
  const OperatorList& operators = snapshot.operators();
  const OperatorFileReport& report = snapshot.report();
  if (Status s = snapshot.read(path, max_bytes, files); !s.ok()) {
    // The advice to copy the demo's file or name another fits only a file that cannot be opened;
    // one that opens but cannot be read whole keeps its own message.
    if (s.code() == StatusCode::kCannotOpen) {
      s = s.followed_by(
          "copy the demo's to begin with (tessela-batch --demo demo && cp "
          "demo/operatorsv.xml .), or name another with --operator-file");
    }
    return s.followed_by("no cluster is processed");
  }
  // Each name once, in file order; a set keeps a file of many operators
  // from taking time that grows with the square of their number.
  std::vector<std::string> known;
  // The set holds views of the names owned by the operators, which stay unchanged for as long as
  // it is used. Operators named Contexto, Redundancy and Contexto again leave just Contexto in
  // known.
  std::unordered_set<std::string_view> listed_once;
  for (const auto& op : operators) {
    if (op->name != kRedundancyOperator && listed_once.insert(op->name).second) {
      known.push_back(op->name);
    }
  }
  // Names are checked in the order given, and the first bad one ends the check, so a message
  // speaks of one name at a time.
  for (const std::string& name : names) {
    // The search covers the whole list, kRedundancyOperator included: that name is accepted if the
    // file has it, although the list of known names leaves it out.
    bool found = std::any_of(operators.begin(), operators.end(),
                             [&name](const auto& op) { return op->name == name; });
    if (found) {
      // The name exists, but its rules may all be unable to run; the loader's report is what lets
      // this be told from an operator that works.
      Status s = check_chosen_operator(operators, report, name);
      if (!s.ok()) {
        return s.in_file(path).followed_by(kIdleOperatorFix).followed_by("no cluster is processed");
      }
      continue;
    }
    if (unknown_name != nullptr) *unknown_name = true;
    std::string message = std::string(option) + " " + shown(name) + ": " + quoted_path(path) +
                          " has no operator of that name; its operators are " + listed(known);
    // The views point into known, which must not grow or change from here on. As known omits the
    // redundancy operator, it is never suggested either.
    std::vector<std::string_view> candidates(known.begin(), known.end());
    if (std::optional<std::string> near = nearest(name, candidates)) {
      message += "; did you mean " + shown(*near) + "?";
    }
    return Status::Error(message);
  }
  return Status();
}

// Re-ranking needs the external rankings: a range for which the working
// folder holds none is a typing error.
Status check_rerank_inputs(int32_t first, int32_t last, const FileOps& files) {
  std::vector<int64_t> present;
  std::vector<FolderEntry> entries;
  list_folder_at(AT_FDCWD, ".", files, entries);
  for (const FolderEntry& e : entries) {
    const std::string& name = e.name;
    // "Debug" and ".txt" take 9 characters, so a longer name has at least one between them. For
    // "Debug12.txt", of 11 characters, the next step parses the 2 characters from position 5,
    // "12".
    if (name.size() <= 9 || name.rfind("Debug", 0) != 0 || name.substr(name.size() - 4) != ".txt") {
      continue;
    }
    std::optional<int32_t> n = parse_int32(name.substr(5, name.size() - 9));
    // Building the name again from the number keeps only the exact spelling pelorama_file
    // produces, the one offered in the message. A variant such as "Debug01.txt" parses as 1 too,
    // but is not the name Debug<N>.txt gives for 1.
    if (n && pelorama_file(*n) == name) present.push_back(*n);
  }
  // A folder listing comes in no numeric order; sorting numbers rather than names puts 2 before 10
  // in the message.
  std::sort(present.begin(), present.end());
  // One ranking within the range is enough to go on. With rankings 1 and 7, the range 1 to 4
  // passes, while 2 to 4 is refused with a message naming both files.
  for (int64_t n : present) {
    if (n >= first && n <= last) return Status();
  }
  std::string have;
  for (int64_t n : present) {
    have += (have.empty() ? "" : ", ") + pelorama_file(static_cast<int32_t>(n));
  }
  std::string range = first == last
                          ? "cluster " + std::to_string(first)
                          : "clusters " + std::to_string(first) + " to " + std::to_string(last);
  return Status::Error("--rerank: the working folder holds no Debug<N>.txt for " + range +
                       "; it holds " + (have.empty() ? std::string("none") : have));
}

// The name of the folder itself, even when given as "." or "runs/x/".
std::string folder_name(const std::string& folder) {
  // A relative folder is resolved against the current one, so this has to run after the program
  // has entered its working folder. Normalising works on the text alone and does not follow
  // symbolic links.
  std::filesystem::path path = std::filesystem::absolute(folder).lexically_normal();
  // A path ending in a slash has an empty last part: from /work, "." becomes "/work/." and then
  // "/work/", whose parent path "/work" gives the name "work". For "/" the result stays empty.
  if (path.filename().empty()) path = path.parent_path();
  return path.filename().string();
}

// How the run is made, for DIR/run.json: the same command line gives the
// same record, whatever --jobs and --quiet and wherever -C pointed from.
RunRecord run_record(const std::vector<std::string>& args, const BatchOptions& options,
                     const OperatorFileSnapshot& operators) {
  RunRecord r;
  r.version = std::string(tessela_version());
  r.command_line = {"tessela-batch"};
  // This object never parses; it lends its option table to arguments_without, which works on the
  // args it is given.
  const CommandLine cli(batch_definitions());
  for (std::string& arg : cli.arguments_without(args, {"-C", "--jobs", "--quiet"})) {
    r.command_line.push_back(std::move(arg));
  }
  // A folder's name may hold control characters, which a label may not:
  // they are written out, as tessela-eval shows a folder without a record.
  r.label =
      options.label.empty() ? control_escaped(folder_name(options.pipeline.output)) : options.label;
  // With --all these are the bounds as they stand after select_all_clusters, which batch_main
  // calls before it asks for the record.
  r.first = options.first;
  r.last = options.last;
  r.operators = options.operators;
  r.rate = options.rate;
  r.slots = options.slots;
  r.fill_budget = options.pipeline.fill_budget;
  r.rerank = options.flag == 1;
  r.explain = options.pipeline.explain;
  r.graph = options.pipeline.graph;
  r.max_input_bytes = options.pipeline.max_input_bytes;
  r.canonical_types = options.pipeline.canonical_types;
  r.encoding = encoding_name(options.pipeline.encoding);
  r.output_encoding = encoding_name(options.pipeline.output_encoding);
  // A path does not tell two states of the same file apart, hence the hash beside it. It is taken
  // from the bytes in the snapshot, not from a second read, so an edit made meanwhile cannot make
  // the record disagree with the run.
  r.operator_file = options.operator_file;
  // The bytes every cluster runs.
  r.operator_file_sha256 = sha256_hex(operators.bytes());
  return r;
}

}  // namespace

// The same check for callers outside batch_main, with the default size limit and the system's file
// functions. The option's name is a parameter so that the message names what the user typed, and
// the caller keeps the snapshot that was checked.
Status check_operators(const std::string& path, const std::vector<std::string>& names,
                       std::string_view option, bool& unknown_name,
                       OperatorFileSnapshot& snapshot) {
  return check_read_operators(path, names, kDefaultMaxInputBytes, system_files(), snapshot, option,
                              &unknown_name);
}

namespace {

// Each run of the experiment file, made as its own tessela-batch would make
// it, one after the other; the status is the worst of theirs.
int make_experiment_runs(const std::vector<std::string>& args, const std::string& path,
                         std::ostream& out, std::ostream& err, const std::atomic<bool>* stop,
                         Terminals terminals, const FileOps& files, Diagnostics& diagnostics) {
  std::vector<std::vector<std::string>> runs;
  // Nothing has been run at this point, so a bad experiment file counts as a usage error, not as a
  // failed run.
  if (Status s = experiment_runs(path, runs); !s.ok()) {
    diagnostics.error(s);
    return kExitUsage;
  }
  CommandLine cli(batch_definitions());
  if (Status s = cli.parse(args); !s.ok()) return kExitUsage;  // parsed before
  // From "-C demo --experiment e.json --explain" only "--explain" is left. The folder has been
  // dealt with already, and a relative one given again would be looked for inside itself;
  // --experiment left in place would make each run start the whole experiment again.
  const std::vector<std::string> beside = cli.arguments_without(args, {"-C", "--experiment"});
  int status = kExitOk;
  // Copied on purpose, since the shared arguments are appended to it.
  for (std::vector<std::string> run : runs) {
    run.insert(run.end(), beside.begin(), beside.end());
    // Each run goes through its own parsing and checks. The exit statuses grow with severity, so
    // runs ending in 0, 2 and 1 give 2, and a failed run does not keep the later ones from being
    // made.
    status = std::max(status, batch_main(run, out, err, stop, terminals, files));
    // A stop request ends the series after the current run and replaces the worst status so far
    // with the one batch_main returns for a stopped run.
    if (stop != nullptr && stop->load()) return 130;
  }
  return status;
}

}  // namespace

int batch_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const std::atomic<bool>* stop, Terminals terminals, const FileOps& files) {
  Diagnostics diagnostics("tessela-batch", err);
  BatchOptions options;
  const Status parsed = parse_batch_options(args, options);
  // A value here means the program is already over, as with help, version or a bad command line;
  // otherwise the work goes on, and relative paths below count from the working folder.
  if (std::optional<int> done = start_program(parsed, options.help, options.version, options.folder,
                                              batch_table(), diagnostics, out)) {
    return *done;
  }
  if (!options.demo.empty()) {
    if (Status s = copy_demo(options.demo, files); !s.ok()) {
      diagnostics.error(s.message());
      return kExitFailed;
    }
    return kExitOk;
  }
  // Branches off before the range check, because parse_batch_options has read no range for an
  // experiment; each run brings its own.
  if (!options.experiment.empty())
    return make_experiment_runs(args, options.experiment, out, err, stop, terminals, files,
                                diagnostics);
  // Mistakes that would spoil the whole run are refused before any work.
  Status checked = check_range(options.first, options.last, "processed");
  // Each check runs only if those before it passed, so the message is about the first mistake. The
  // bounds and the cluster list for --all have to be settled before the ranking check and the run
  // record use them.
  if (checked.ok() && options.all) {
    checked = select_all_clusters(options.first, options.last, options.pipeline.clusters);
  }
  // Declared at this level because the pipeline keeps a pointer to it: it has to live until
  // GraphLoader returns.
  OperatorFileSnapshot operators;
  if (checked.ok()) {
    // --max-input is about the corpus's texts; an operator file is the
    // user's own, held to the default limit alone.
    checked = check_read_operators(options.operator_file, options.operators, kDefaultMaxInputBytes,
                                   files, operators);
  }
  if (checked.ok() && options.flag == 1) {
    checked = check_rerank_inputs(options.first, options.last, files);
  }
  if (!checked.ok()) {
    diagnostics.error(checked);
    return kExitUsage;
  }
  options.pipeline.operators = &operators;
  // Only a run with an output folder has a run.json to fill. The record needs the final range and
  // the snapshot's bytes, so it is made after all the checks.
  if (!options.pipeline.output.empty()) {
    options.pipeline.record = run_record(args, options, operators);
  }
  options.pipeline.stop = stop;
  // Holds the progress line for the whole run; it stays in this scope because the pipeline's
  // progress, set up from it, is used until the loader is done.
  std::optional<ProgressLine> progress;
  options.pipeline.progress = start_progress(terminals, options.quiet, err, diagnostics, progress);
  options.pipeline.files = &files;
  RunContext run{out, diagnostics, options.pipeline};
  // The lambda has no declared return type, so each of its returns has to have the same type as
  // the others, the plain 130 included.
  return out_of_memory_is_an_error(diagnostics, [&] {
    bool ok = GraphLoader(options.first, options.last, options.rate, options.operators,
                          options.flag, options.slots, run);
    // Looked at before ok, so a stopped run is reported as stopped whether or not the clusters it
    // reached went well.
    if (stop != nullptr && stop->load()) return 130;
    return ok ? kExitOk : kExitFailed;
  });
}

}  // namespace tessela
