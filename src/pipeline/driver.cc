#include "pipeline/driver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <ostream>
#include <system_error>
#include <thread>

#include "base/sha256.h"
#include "base/strings.h"
#include "corpus/annotation.h"
#include "corpus/corpus.h"
#include "explain/dot.h"
#include "explain/explain.h"
#include "files/output.h"
#include "graph/graph.h"
#include "ranking/preferences.h"
#include "ranking/rerank.h"
#include "summary/summary.h"
#include "xml/xml.h"

namespace tessela {

namespace {

// The folders the run's clusters are read from (annotation, texts,
// reference summaries), by identity, links followed, each with the path it
// was found at: a link can make one of them any folder at all, one the run
// writes into among them.
using InputFolders = std::map<std::pair<uint64_t, uint64_t>, std::string>;

// What the clusters of one call share.
struct Setup {
  std::string root;
  float TC;
  std::vector<std::string> OPUSL;
  int32_t flag;
  int32_t nmaxdocs;
  const PipelineOptions* options;
  // The note for a root that does not end in a separator.
  std::string root_note;
  // Where the files that are not a cluster's go (the working folder or the
  // output folder), and the folder that holds the cluster folders C<N>
  // (the corpus folder or the output folder; not valid when the corpus
  // folder cannot be opened, so that no cluster can load either).
  const OutputFolder* top = nullptr;
  const OutputFolder* clusters = nullptr;
  CommitOptions commit;
  const OperatorFileSnapshot* operators = nullptr;
  // The output folder was made by this run: nothing in it is an input or
  // an earlier run's file.
  bool output_fresh = false;
  // The folders the clusters are read from, when the run writes into
  // folders that were there before it (in a folder it made, none can be),
  // and where links among them point at nothing yet, by the paths of the
  // cluster folders the run would make there.
  InputFolders inputs;
  std::map<std::string, std::string> dangling;
  // The run records its inputs: each cluster reads every file of its texts'
  // folder, hashing each as it reads it.
  bool record_inputs = false;
};

// Everything one cluster prints and counts, kept until its turn comes so
// that the run's output is in cluster order however the clusters ran.
struct ClusterResult {
  std::string out;
  Diagnostics diagnostics;
  RelationCounts counts{};
  bool loaded = false;
  bool ok = false;
  // Memory ran out in the cluster: its message is made when it is emitted,
  // where there may be memory for it again.
  bool out_of_memory = false;
  // The cluster's part of the run's inputs, with record_inputs.
  std::vector<InputDigest> inputs;
};

std::string reranked_file(const std::vector<RerankedSentence>& sentences) {
  std::string content;
  for (const RerankedSentence& s : sentences) append_line(content, s.sentenca);
  return content;
}

std::string counts_file(const RelationCounts& counts) {
  std::string content;
  for (size_t i = 0; i < counts.size(); ++i) {
    append_line(content, std::string(kCountedRelationTypes[i]) + " " + std::to_string(counts[i]));
  }
  return content;
}

AnnotationOptions annotation_options(const PipelineOptions& options) {
  AnnotationOptions a;
  a.max_text_bytes = options.max_input_bytes;
  a.canonical_types = options.canonical_types;
  a.encoding = options.encoding;
  a.files = options.files;
  return a;
}

// The names of the files a run writes into a cluster's folder, whatever
// its options and rate: those an earlier run may have left there.
bool cluster_file_of_ours(std::string_view name) {
  return name == "Ranque_Inicial.txt" || name == "Ranque_Final.txt" || name == kExplanationFile ||
         name == kRecordFile || name == kGraphFile ||
         (name.starts_with("resCluster") && name.ends_with(".txt"));
}

std::pair<uint64_t, uint64_t> key_of(const FileId& id) {
  return {static_cast<uint64_t>(id.device), static_cast<uint64_t>(id.inode)};
}

// The input folders, and the paths that links among them point at where
// nothing is yet (a folder the run would make there would become one).
void input_folders(const std::string& root, int32_t first, int32_t last,
                   const std::vector<int32_t>& listed, const FileOps& files, InputFolders& inputs,
                   std::map<std::string, std::string>& dangling) {
  const int64_t count = run_cluster_count(first, last, listed);
  for (int64_t i = 0; i < count; ++i) {
    const std::string cluster = cluster_folder(root, run_cluster_at(first, listed, i));
    for (const char* input : {kAnnotationFolder, kTextsFolder, kSummariesFolder}) {
      const std::string path = cluster + "/" + input;
      FileId id;
      struct stat info;
      if (identify(path, id, files)) {
        inputs.emplace(key_of(id), path);
      } else if (files.stat(AT_FDCWD, path.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                 S_ISLNK(info.st_mode)) {
        namespace fs = std::filesystem;
        std::error_code error;
        fs::path target = fs::read_symlink(path, error);
        if (!error && target.is_relative()) target = fs::path(path).parent_path() / target;
        if (!error) target = fs::weakly_canonical(target, error);
        if (!error) dangling.emplace(target.string(), path);
      }
    }
  }
}

// Fails when the folder open as output is one the run reads from.
Status check_not_an_input(const InputFolders& inputs, const OutputFolder& output) {
  const auto found = inputs.find(key_of(output.id()));
  if (found == inputs.end()) return Status();
  const std::string name = output.prefix().empty() ? "." : output.prefix();
  return Status::Error(quoted_path(name) + " is " + quoted_path(found->second) +
                       ", which the run reads; an output there would become one of its inputs, "
                       "so write it elsewhere");
}

// The folder where the cluster's own files go, ready for this run's set: a
// folder of the corpus is never made, one of the output folder is.
Status cluster_output_folder(const Setup& setup, int32_t cluster, Diagnostics& diagnostics,
                             OutputFolder& folder) {
  const std::string name = "C" + std::to_string(cluster);
  if (!setup.clusters->valid()) {
    return Status::Error("cannot write into " + quoted_path(cluster_folder(setup.root, cluster)) +
                         ": its folder cannot be opened");
  }
  const bool create = !setup.options->output.empty();
  if (!setup.dangling.empty()) {
    std::error_code error;
    const std::string made =
        std::filesystem::weakly_canonical(setup.options->output + "/" + name, error).string();
    if (const auto found = setup.dangling.find(made); !error && found != setup.dangling.end()) {
      return Status::Error(quoted_path(setup.clusters->prefix() + name) + " is where " +
                           quoted_path(found->second) +
                           " points, which the run reads; an output there would become one of "
                           "its inputs, so write it elsewhere");
    }
  }
  if (Status s = OutputFolder::open_child(*setup.clusters, name, create, folder); !s.ok()) {
    return s;
  }
  if (!folder.fresh()) {
    if (Status s = check_not_an_input(setup.inputs, folder); !s.ok()) return s;
  }
  return folder.recover(diagnostics);
}

void process_cluster(const Setup& setup, int32_t cluster, ClusterResult& r) {
  const std::string path = annotation_path(setup.root, cluster);
  r.out = path + "\n";
  GrafoCST graph(cluster, setup.nmaxdocs);
  AnnotationTally tally;
  AnnotationOptions reading = annotation_options(*setup.options);
  const std::string texts_folder = segmented_texts_folder(setup.root, cluster);
  // The record lists every file of the texts' folder: read once, for the
  // load and the record both.
  std::vector<FolderFile> texts;
  const bool texts_listed =
      setup.record_inputs &&
      read_visible_files(texts_folder, setup.options->max_input_bytes, texts, *reading.files).ok();
  if (texts_listed) reading.texts_read = &texts;
  reading.hash_annotation = setup.record_inputs;
  Status loaded =
      load_annotations(path, texts_folder, graph, r.counts, r.diagnostics, reading, &tally);
  if (loaded.ok() && setup.record_inputs) {
    r.inputs =
        cluster_input_digests(setup.root, cluster, tally.sha256, texts_listed ? &texts : nullptr,
                              setup.flag == 1, setup.options->max_input_bytes);
  }
  texts = {};
  if (!loaded.ok()) {
    if (!setup.root_note.empty() && loaded.code() == StatusCode::kCannotOpen) {
      r.diagnostics.error(loaded.message() + setup.root_note);
    } else {
      r.diagnostics.error(loaded);
    }
    return;
  }
  r.loaded = true;
  if (tally.relations > 0 && tally.taken == 0) {
    // Its files would be empty, as if the cluster had no relation at all.
    r.diagnostics.error(
        "cluster " + std::to_string(cluster) + ": " +
        (tally.relations == 1
             ? std::string("its one relation is refused")
             : "every one of its " + std::to_string(tally.relations) + " relations is refused") +
        "; nothing is written for it");
    return;
  }
  OutputFolder output;
  if (Status s = cluster_output_folder(setup, cluster, r.diagnostics, output); !s.ok()) {
    r.diagnostics.error(s.message() + "; nothing is written for cluster " +
                        std::to_string(cluster));
    return;
  }
  const std::string& folder = output.prefix();
  bool ok = true;
  OutputSet files;
  const PipelineOptions& options = *setup.options;
  std::vector<OperatorRun> runs;
  Ranking initial;
  Status applied = ApplyCSmethods(graph, setup.OPUSL, folder, files, r.diagnostics,
                                  options.explain ? &runs : nullptr,
                                  options.explain ? &initial : nullptr, setup.operators);
  if (!applied.ok()) {
    // Files made without the chosen operators, or without Redundancy,
    // would look like any others.
    r.diagnostics.error(
        applied.followed_by("nothing is written for cluster " + std::to_string(cluster)));
    return;
  }
  std::optional<Summary> summary;
  OutputSet top_files;
  if (setup.flag == 1) {
    std::vector<RerankedSentence> reranked;
    Status s = reranquearPelorama(cluster, graph, graph.ranque, setup.options->max_input_bytes,
                                  r.diagnostics, reranked, options.encoding);
    if (!s.ok()) {
      // Nothing of the cluster is written: its earlier output stays whole.
      r.diagnostics.error(
          s.followed_by("nothing is written for cluster " + std::to_string(cluster)));
      return;
    }
    top_files.add(setup.top->prefix() + "resPeloramaCST#" + std::to_string(cluster) + ".txt",
                  reranked_file(reranked));
  } else {
    summary = resumir(graph, setup.TC, folder, files, SummaryOptions{options.fill_budget});
  }
  std::string record;  // Explicacao.json
  if (options.explain) {
    const ExplanationRecord made = explanation_record(
        {&graph, &initial, &runs, summary ? &*summary : nullptr, setup.TC, options.fill_budget});
    files.add(folder + kExplanationFile, explanation(made));
    record = record_json(made);
  }
  // Every file so far is text in the code page; the record and the graph
  // are UTF-8 already.
  if (options.output_encoding != TextEncoding::kWindows1252) {
    auto encoded = [&options](std::string text) {
      return encoded_text(std::move(text), options.output_encoding);
    };
    files.convert_contents(encoded);
    top_files.convert_contents(encoded);
  }
  if (options.explain) files.add(folder + kRecordFile, std::move(record));
  if (options.graph)
    files.add(folder + kGraphFile, graph_dot(graph, summary ? &*summary : nullptr));
  // The re-ranked file goes to another folder, in a set of its own: it is
  // written only once the cluster's own files are. A run folder keeps no
  // file of an earlier run beside them.
  CommitOptions commit = setup.commit;
  if (!options.output.empty()) commit.ours = cluster_file_of_ours;
  const bool written = files.commit(r.diagnostics, output, commit);
  ok = written && ok;
  if (written && !top_files.empty()) {
    ok = top_files.commit(r.diagnostics, *setup.top, setup.commit) && ok;
  }
  r.ok = ok;
}

void process_cluster_safely(const Setup& setup, int32_t cluster, ClusterResult& r) {
  try {
    process_cluster(setup, cluster, r);
  } catch (const std::bad_alloc&) {
    r.loaded = false;
    r.ok = false;
    r.out_of_memory = true;
  }
}

// A cluster's result as the run tells it.
void tell_out_of_memory(int32_t cluster, ClusterResult& r) {
  if (!r.out_of_memory) return;
  r.diagnostics.error("cluster " + std::to_string(cluster) +
                      ": out of memory; the cluster is skipped and nothing is written for it");
}

bool stop_requested(const PipelineOptions& options) {
  return options.stop != nullptr && options.stop->load();
}

// Starts up to wanted threads running work. A thread the system cannot
// make means fewer of them, with a note.
template <class Work>
void start_workers(int64_t wanted, Work& work, std::vector<std::thread>& threads,
                   Diagnostics& diagnostics) {
  std::string why;
  threads.reserve(static_cast<size_t>(wanted));
  for (int64_t t = 0; t < wanted; ++t) {
    try {
      threads.emplace_back(work);
    } catch (const std::system_error& e) {
      why = e.code().message();
      break;
    }
  }
  if (!why.empty()) {
    diagnostics.note(
        "only " + std::to_string(threads.size()) + " of the " + std::to_string(wanted) +
        " threads asked for could be started (" + why + "); the run goes on with " +
        (threads.empty() ? std::string("this one alone") : std::to_string(threads.size())));
  }
}

// Runs the clusters first..last (or those listed), on jobs threads, and
// hands each result to emit in cluster order. False when a stop was
// requested before the end.
template <class Emit>
bool run_range(const Setup& setup, int32_t first, int32_t last, int jobs, Diagnostics& diagnostics,
               Emit emit) {
  const PipelineOptions& options = *setup.options;
  const std::vector<int32_t>& listed = options.clusters;
  const int64_t count = run_cluster_count(first, last, listed);
  if (jobs <= 1 || count <= 1) {
    for (int64_t i = 0; i < count; ++i) {
      if (stop_requested(options)) return false;
      ClusterResult r;
      const int32_t cluster = run_cluster_at(first, listed, i);
      process_cluster_safely(setup, cluster, r);
      tell_out_of_memory(cluster, r);
      emit(r);
    }
    return true;
  }
  std::vector<std::optional<ClusterResult>> results(static_cast<size_t>(count));
  std::vector<bool> ready(static_cast<size_t>(count), false);
  std::mutex mutex;
  std::condition_variable done;
  int64_t next = 0;
  bool stopped = false;
  int working = 0;     // the threads that may still take a cluster
  size_t readied = 0;  // the threads that have readied libxml2 for themselves
  bool go = false;     // set once they all have
  auto take_clusters = [&] {
    for (;;) {
      int64_t i;
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (next >= count || stopped) return;
        if (stop_requested(options)) {
          stopped = true;
          done.notify_all();
          return;
        }
        i = next++;
        results[static_cast<size_t>(i)].emplace();
      }
      process_cluster_safely(setup, run_cluster_at(first, listed, i),
                             *results[static_cast<size_t>(i)]);
      {
        std::lock_guard<std::mutex> lock(mutex);
        ready[static_cast<size_t>(i)] = true;
      }
      done.notify_all();
    }
  };
  // Each worker readies libxml2 for itself before any takes a cluster:
  // libxml2 cannot survive memory running out as it does so, which the
  // clusters of the other workers could make happen. A worker that cannot
  // ready it takes no cluster; when no worker is left, this thread takes
  // the rest.
  auto work = [&] {
    const bool xml_ready = init_xml_in_this_thread();
    {
      std::unique_lock<std::mutex> lock(mutex);
      ++readied;
      done.notify_all();
      done.wait(lock, [&] { return go; });
    }
    if (xml_ready) take_clusters();
    std::lock_guard<std::mutex> lock(mutex);
    --working;
    done.notify_all();
  };
  std::vector<std::thread> threads;
  // However this thread leaves (memory running out while it emits), the
  // workers stop after their cluster and are joined.
  struct Joiner {
    std::vector<std::thread>& threads;
    std::mutex& mutex;
    bool& stopped;
    bool& go;
    std::condition_variable& done;
    ~Joiner() {
      {
        std::lock_guard<std::mutex> lock(mutex);
        stopped = true;
        go = true;
      }
      done.notify_all();
      for (std::thread& t : threads) t.join();
    }
  };
  bool complete = true;
  bool stopped_before_the_end = false;
  {
    Joiner joiner{threads, mutex, stopped, go, done};
    start_workers(std::min<int64_t>(jobs, count), work, threads, diagnostics);
    {
      // No worker ends before go, so they are all counted here.
      std::unique_lock<std::mutex> lock(mutex);
      working = static_cast<int>(threads.size());
      done.wait(lock, [&] { return readied == threads.size(); });
      go = true;
    }
    done.notify_all();
    for (int64_t i = 0; i < count; ++i) {
      std::unique_lock<std::mutex> lock(mutex);
      done.wait(lock, [&] {
        return ready[static_cast<size_t>(i)] || (stopped && i >= next) || working == 0;
      });
      if (!ready[static_cast<size_t>(i)] && !(stopped && i >= next)) {
        // No worker is left to take the clusters: this thread takes them,
        // then hands them on.
        lock.unlock();
        take_clusters();
        lock.lock();
      }
      if (!ready[static_cast<size_t>(i)]) {
        complete = false;
        break;
      }
      ClusterResult r = std::move(*results[static_cast<size_t>(i)]);
      results[static_cast<size_t>(i)].reset();
      lock.unlock();
      tell_out_of_memory(run_cluster_at(first, listed, i), r);
      emit(r);
    }
    std::lock_guard<std::mutex> lock(mutex);
    stopped_before_the_end = stopped;
  }
  return complete && !stopped_before_the_end;
}

// The longest leading part of path that names something already there
// ("" for the working folder).
std::string existing_part(std::string path, const FileOps& files) {
  struct stat info;
  while (!path.empty() && files.stat(AT_FDCWD, path.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    const size_t slash = path.find_last_of('/');
    path = slash == std::string::npos ? "" : slash == 0 ? "/" : path.substr(0, slash);
  }
  return path;
}

// Opens the folders the run writes into and locks them, so that a second
// run fails at once instead of mixing its files with ours: the working
// folder and the corpus folder, or the output folder. The top folder is
// made ready for the run's sets.
Status open_folders(const Setup& setup, Diagnostics& diagnostics, OutputFolder& top,
                    OutputFolder& clusters) {
  const PipelineOptions& options = *setup.options;
  if (options.output.empty()) {
    if (Status s = OutputFolder::open_given("", *options.files, top); !s.ok()) return s;
    if (Status s = top.lock(); !s.ok()) return s;
    // A missing corpus folder is no failure here: every cluster then
    // fails to load, each with its path.
    const std::string corpus = setup.root + kCorpusFolder;
    if (OutputFolder::open_given(corpus, *options.files, clusters).ok()) {
      if (Status s = clusters.lock(); !s.ok()) return s;
    }
  } else {
    // Checked at the nearest folder that is there, so that none is made
    // among the inputs.
    OutputFolder existing;
    if (Status s = OutputFolder::open_owned(existing_part(options.output, *options.files), false,
                                            *options.files, existing);
        !s.ok()) {
      return s;
    }
    if (Status s =
            check_outside_inputs(existing.fd(), options.output, setup.root, "", *options.files);
        !s.ok()) {
      return s.context("--output");
    }
    if (Status s = OutputFolder::open_owned(options.output, true, *options.files, top); !s.ok()) {
      return s;
    }
    if (Status s = top.lock_with_parents(options.output); !s.ok()) return s;
  }
  return top.recover(diagnostics);
}

// What a run that did not end well leaves its folder as.
std::string unfinished_note(const OutputFolder& top) {
  const std::string record = quoted_path(top.prefix() + kRunRecordFile);
  return "; " + record + " marks the folder unfinished, and tessela-eval and tessela-report " +
         "refuse it until the same command, run again, ends without an error";
}

bool in_run(const Setup& setup, int32_t first, int32_t last, int32_t cluster) {
  const std::vector<int32_t>& listed = setup.options->clusters;
  if (listed.empty()) return cluster >= first && cluster <= last;
  return std::find(listed.begin(), listed.end(), cluster) != listed.end();
}

// Removes from the output folder what an earlier run left and this run
// did not write: the cluster folders of other clusters (their files of
// our naming, then the folder when nothing else is left in it) and
// re-ranked rankings of other clusters or of a run without --rerank.
bool remove_earlier_runs(const Setup& setup, int32_t first, int32_t last, OutputFolder& top,
                         Diagnostics& diagnostics) {
  std::vector<std::string> names;
  if (!folder_names(top, names)) {
    diagnostics.error("cannot read " + quoted_path(top.prefix()) +
                      " to remove the files of an earlier run");
    return false;
  }
  bool ok = true;
  for (const std::string& name : names) {
    std::optional<int32_t> n =
        name.size() > 1 && name[0] == 'C' ? parse_int32(name.substr(1)) : std::nullopt;
    if (!n || "C" + std::to_string(*n) != name || in_run(setup, first, last, *n)) continue;
    OutputFolder stale;
    if (!OutputFolder::open_child(top, name, false, stale).ok()) continue;
    if (Status s = stale.recover(diagnostics); !s.ok()) {
      diagnostics.error(s);
      ok = false;
      continue;
    }
    ok = remove_files_of_ours(stale, cluster_file_of_ours, diagnostics) && ok;
    ::unlinkat(top.fd(), name.c_str(), AT_REMOVEDIR);  // only when it is empty
  }
  const bool rerank = setup.flag == 1;
  auto stale_ranking = [&](std::string_view name) {
    constexpr std::string_view kHead = "resPeloramaCST#";
    if (!name.starts_with(kHead) || !name.ends_with(".txt")) return false;
    std::optional<int32_t> n =
        parse_int32(name.substr(kHead.size(), name.size() - kHead.size() - 4));
    return !n || !rerank || !in_run(setup, first, last, *n);
  };
  return remove_files_of_ours(top, stale_ranking, diagnostics) && ok;
}

// The run's record with the run marked unfinished, written before any
// cluster: a run that stops or fails part way leaves its folder marked so,
// and the programs that read runs refuse it until a run of it ends well.
bool mark_unfinished(const RunContext& run, const Setup& setup, OutputFolder& top) {
  RunRecord record = *run.options.record;
  record.corpus_root = setup.root;
  record.finished = false;
  OutputSet marked;
  marked.add(top.prefix() + kRunRecordFile, run_record_json(record));
  const bool ok = marked.commit(run.diagnostics, top, setup.commit);
  top.no_longer_fresh();
  return ok;
}

}  // namespace

bool GraphLoader(int32_t NC1, int32_t NC2, float TC, std::vector<std::string> OPUSL, int32_t flag,
                 int32_t nmaxdocs, const RunContext& run) {
  Diagnostics& diagnostics = run.diagnostics;
  CorpusRoot root;
  if (Status s = read_corpus_root(root, diagnostics); !s.ok()) {
    diagnostics.error(s);
    return false;
  }
  Setup setup{root.root, TC, std::move(OPUSL), flag,  nmaxdocs, &run.options, "",   nullptr,
              nullptr,   {}, nullptr,          false, {},       {},           false};
  setup.root_note = root_hint(root);
  OutputFolder top, clusters;
  if (Status s = open_folders(setup, diagnostics, top, clusters); !s.ok()) {
    diagnostics.error(s);
    return false;
  }
  setup.top = &top;
  setup.clusters = run.options.output.empty() ? &clusters : &top;
  const bool output_run = !run.options.output.empty();
  setup.output_fresh = output_run && top.fresh();
  if (!setup.output_fresh) {
    input_folders(setup.root, NC1, NC2, run.options.clusters, *run.options.files, setup.inputs,
                  setup.dangling);
    if (Status s = check_not_an_input(setup.inputs, top); !s.ok()) {
      diagnostics.error(s.followed_by("no cluster is processed"));
      return false;
    }
  }
  const bool recorded = output_run && run.options.record;
  setup.record_inputs = recorded;
  if (recorded && !mark_unfinished(run, setup, top)) {
    diagnostics.error("no cluster is processed");
    return false;
  }
  setup.commit.sync = run.options.sync;
  const std::string operator_file =
      run.options.operator_file.empty() ? std::string(kOperatorFile) : run.options.operator_file;
  OperatorFileSnapshot read_here;
  setup.operators = run.options.operators;
  if (setup.operators == nullptr) {
    // A file that cannot be read is each cluster's error, as the console
    // has it.
    (void)read_here.read(operator_file, kDefaultMaxInputBytes, *run.options.files);
    setup.operators = &read_here;
  }
  if (run.options.jobs > 1) init_xml();

  bool ok = true;
  RelationCounts totals{};
  std::vector<InputDigest> cluster_inputs;
  ProgressLine* progress = run.options.progress;
  if (progress != nullptr) {
    progress->start(run_cluster_count(NC1, NC2, run.options.clusters), "clusters");
  }
  const bool complete =
      run_range(setup, NC1, NC2, run.options.jobs, diagnostics, [&](ClusterResult& r) {
        if (progress != nullptr) progress->before_output();
        run.out << r.out << std::flush;
        diagnostics.replay(r.diagnostics);
        // A cluster's counts join the totals only when it could be loaded.
        if (r.loaded) {
          for (size_t i = 0; i < totals.size(); ++i) totals[i] += r.counts[i];
        }
        ok = r.ok && ok;
        std::move(r.inputs.begin(), r.inputs.end(), std::back_inserter(cluster_inputs));
        if (progress != nullptr) progress->advance();
      });
  if (progress != nullptr) progress->finish();
  if (!complete) {
    std::string said = "the run was interrupted; " + quoted_path(top.prefix() + "xrel.txt") +
                       " and the clusters not reached are left as they were";
    if (recorded) said += unfinished_note(top);
    diagnostics.error(said);
    return false;
  }
  if (recorded && ok && !setup.output_fresh) {
    ok = remove_earlier_runs(setup, NC1, NC2, top, diagnostics);
  }
  OutputSet counts;
  counts.add(top.prefix() + "xrel.txt", counts_file(totals));
  // Only a run that wrote every cluster is marked finished, and its record
  // goes in last, alone: the one move that makes the run whole.
  const bool finished = ok;
  ok = counts.commit(diagnostics, top, setup.commit) && ok;
  if (recorded && finished && ok) {
    RunRecord record = *run.options.record;
    record.corpus_root = root.root;
    // Every file as the run read it, the operator file as the text the run
    // read before it began, however the files have changed since.
    record.inputs = run_input_list(operator_file, sha256_hex(setup.operators->bytes()),
                                   std::move(cluster_inputs), run.options.max_input_bytes);
    OutputSet whole;
    whole.add(top.prefix() + kRunRecordFile, run_record_json(record));
    ok = whole.commit(diagnostics, top, setup.commit);
  }
  if (recorded && !finished) {
    diagnostics.note("the run did not end well" + unfinished_note(top));
  }
  return ok;
}

}  // namespace tessela
