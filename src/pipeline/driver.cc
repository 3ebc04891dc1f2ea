#include "pipeline/driver.h"

#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>
#include <ostream>
#include <thread>

#include "base/output.h"
#include "base/strings.h"
#include "base/xml.h"
#include "corpus/annotation.h"
#include "corpus/corpus.h"
#include "graph/graph.h"
#include "ranking/preferences.h"
#include "ranking/rerank.h"
#include "report/dot.h"
#include "report/explain.h"
#include "summary/summary.h"

namespace tessela {

namespace {

// What the clusters of one call share.
struct Setup {
  std::string root;
  float TC;
  std::vector<std::string> OPUSL;
  int32_t flag;
  int32_t nmaxdocs;
  const PipelineOptions* options;
  // Where the files that are not a cluster's go: "" (the working folder)
  // or the output folder with its '/'.
  std::string top;
  // The note for a root that does not end in a separator.
  std::string root_note;
  CommitJournal* journal = nullptr;
  OperatorFileCache* operators = nullptr;
};

// Everything one cluster prints and counts, kept until its turn comes so
// that the run's output is in cluster order however the clusters ran.
struct ClusterResult {
  std::string out;
  Diagnostics diagnostics;
  RelationCounts counts{};
  bool loaded = false;
  bool ok = false;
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
  return a;
}

// The folder (with its '/') where cluster N's own files go.
Status cluster_output_folder(const Setup& setup, int32_t N, std::string& folder) {
  if (setup.options->output.empty()) {
    folder = cluster_folder(setup.root, N) + "/";
    return Status();
  }
  folder = setup.top + "C" + std::to_string(N) + "/";
  return make_folders(folder);
}

void process_cluster(const Setup& setup, int32_t N, ClusterResult& r) {
  const std::string path = annotation_path(setup.root, N);
  r.out = path + "\n";
  GrafoCST grafo(N, setup.nmaxdocs);
  Status loaded = load_annotations(path, segmented_texts_folder(setup.root, N), grafo,
                                   r.counts, r.diagnostics,
                                   annotation_options(*setup.options));
  if (!loaded.ok()) {
    if (!setup.root_note.empty() && loaded.code() == StatusCode::kCannotOpen) {
      r.diagnostics.error(loaded.message() + setup.root_note);
    } else {
      r.diagnostics.error(loaded);
    }
    return;
  }
  r.loaded = true;
  std::string folder;
  if (Status s = cluster_output_folder(setup, N, folder); !s.ok()) {
    r.diagnostics.error(s);
    return;
  }
  bool ok = true;
  OutputSet files;
  const PipelineOptions& options = *setup.options;
  std::vector<OperatorRun> runs;
  Ranking initial;
  Status applied = ApplyCSmethods(grafo, setup.OPUSL, folder, files, r.diagnostics,
                                  options.explain ? &runs : nullptr,
                                  options.explain ? &initial : nullptr, setup.operators);
  if (!applied.ok()) {
    r.diagnostics.error(applied);
    ok = false;
  }
  std::optional<Summary> summary;
  if (setup.flag == 1) {
    std::vector<RerankedSentence> reranked;
    Status s = reranquearPelorama(N, grafo, grafo.ranque, setup.options->max_input_bytes,
                                  r.diagnostics, reranked, options.encoding);
    if (!s.ok()) {
      // Nothing of the cluster is written: its earlier output stays whole.
      r.diagnostics.error(s.followed_by("nothing is written for cluster " + std::to_string(N)));
      return;
    }
    files.add(setup.top + "resPeloramaCST#" + std::to_string(N) + ".txt",
              reranked_file(reranked));
  } else {
    summary = resumir(grafo, setup.TC, folder, files, SummaryOptions{options.fill_budget});
  }
  if (options.explain) {
    ExplanationInput in{&grafo, &initial, &runs, summary ? &*summary : nullptr, setup.TC,
                        options.fill_budget};
    files.add(folder + kExplanationFile, explanation(in));
  }
  // Every file so far is text in the code page; the graph is UTF-8 already.
  if (options.output_encoding != TextEncoding::kWindows1252) {
    files.convert_contents(
        [&options](std::string text) { return encoded_text(std::move(text), options.output_encoding); });
  }
  if (options.graph) files.add(folder + kGraphFile, graph_dot(grafo, summary ? &*summary : nullptr));
  ok = files.commit(r.diagnostics, *setup.journal) && ok;
  r.ok = ok;
}

void process_cluster_safely(const Setup& setup, int32_t N, ClusterResult& r) {
  try {
    process_cluster(setup, N, r);
  } catch (const std::bad_alloc&) {
    r.loaded = false;
    r.ok = false;
    r.diagnostics.error("cluster " + std::to_string(N) +
                        ": out of memory; the cluster is skipped and nothing is written for it");
  }
}

bool stop_requested(const PipelineOptions& options) {
  return options.stop != nullptr && options.stop->load();
}

// Runs the clusters first..last (or those listed), on jobs threads, and
// hands each result to emit in cluster order. False when a stop was
// requested before the end.
template <class Emit>
bool run_range(const Setup& setup, int32_t first, int32_t last, int jobs, Emit emit) {
  const PipelineOptions& options = *setup.options;
  const std::vector<int32_t>& listed = options.clusters;
  const int64_t count = run_cluster_count(first, last, listed);
  if (jobs <= 1 || count <= 1) {
    for (int64_t i = 0; i < count; ++i) {
      if (stop_requested(options)) return false;
      ClusterResult r;
      process_cluster_safely(setup, run_cluster_at(first, listed, i), r);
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
  auto work = [&] {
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
  std::vector<std::thread> threads;
  const int64_t n_threads = std::min<int64_t>(jobs, count);
  for (int64_t t = 0; t < n_threads; ++t) threads.emplace_back(work);
  bool complete = true;
  for (int64_t i = 0; i < count; ++i) {
    std::unique_lock<std::mutex> lock(mutex);
    done.wait(lock, [&] { return ready[static_cast<size_t>(i)] || (stopped && i >= next); });
    if (!ready[static_cast<size_t>(i)]) {
      complete = false;
      break;
    }
    ClusterResult r = std::move(*results[static_cast<size_t>(i)]);
    results[static_cast<size_t>(i)].reset();
    lock.unlock();
    emit(r);
  }
  for (std::thread& t : threads) t.join();
  return complete && !stopped;
}

// Locks every folder the run writes into, so that a second run fails at
// once instead of mixing its files with ours.
Status lock_folders(const Setup& setup, std::vector<FolderLock>& locks) {
  std::vector<std::string> folders;
  if (setup.options->output.empty()) {
    folders.push_back(".");
    const std::string corpus = setup.root + kCorpusFolder;
    if (::access(corpus.c_str(), F_OK) == 0) folders.push_back(corpus);
  } else {
    folders.push_back(setup.options->output);
  }
  for (const std::string& folder : folders) {
    FolderLock lock;
    if (Status s = FolderLock::take(folder, lock); !s.ok()) return s;
    locks.push_back(std::move(lock));
  }
  return Status();
}

}  // namespace

bool GraphLoader(int32_t NC1, int32_t NC2, float TC, std::vector<std::string> OPUSL,
                 int32_t flag, int32_t nmaxdocs, const RunContext& run) {
  Diagnostics& diagnostics = run.diagnostics;
  CorpusRoot root;
  if (Status s = read_corpus_root(root, diagnostics); !s.ok()) {
    diagnostics.error(s);
    return false;
  }
  Setup setup{root.root, TC, std::move(OPUSL), flag, nmaxdocs, &run.options, "", ""};
  setup.root_note = root_hint(root);
  if (!run.options.output.empty()) {
    if (Status s = make_folders(run.options.output); !s.ok()) {
      diagnostics.error(s);
      return false;
    }
    setup.top = run.options.output + "/";
  }
  std::vector<FolderLock> locks;
  if (Status s = lock_folders(setup, locks); !s.ok()) {
    diagnostics.error(s);
    return false;
  }
  // A run killed among its moves left them in the journal: they are
  // finished before anything else is written.
  CommitJournal journal(run.options.output.empty() ? "." : run.options.output);
  if (Status s = journal.open(diagnostics); !s.ok()) {
    diagnostics.error(s);
    return false;
  }
  setup.journal = &journal;
  OperatorFileCache operators(run.options.operator_file.empty() ? std::string(kOperatorFile)
                                                               : run.options.operator_file);
  setup.operators = &operators;
  if (run.options.jobs > 1) init_xml();

  bool ok = true;
  RelationCounts totals{};
  ProgressLine* progress = run.options.progress;
  if (progress != nullptr) {
    progress->start(run_cluster_count(NC1, NC2, run.options.clusters), "clusters");
  }
  const bool complete =
      run_range(setup, NC1, NC2, run.options.jobs, [&](ClusterResult& r) {
        if (progress != nullptr) progress->before_output();
        run.out << r.out << std::flush;
        diagnostics.replay(r.diagnostics);
        // A cluster's counts join the totals only when it could be loaded.
        if (r.loaded) {
          for (size_t i = 0; i < totals.size(); ++i) totals[i] += r.counts[i];
        }
        ok = r.ok && ok;
        if (progress != nullptr) progress->advance();
      });
  if (progress != nullptr) progress->finish();
  if (!complete) {
    journal.close();
    std::string kept = quoted_path(setup.top + "xrel.txt");
    if (run.options.record && !run.options.output.empty()) {
      kept += ", " + quoted_path(setup.top + kRunRecordFile);
    }
    diagnostics.error("the run was interrupted; " + kept +
                      " and the clusters not reached are left as they were");
    return false;
  }
  OutputSet counts;
  counts.add(setup.top + "xrel.txt", counts_file(totals));
  if (run.options.record && !run.options.output.empty()) {
    RunRecord record = *run.options.record;
    record.corpus_root = root.root;
    counts.add(setup.top + kRunRecordFile, run_record_json(record));
  }
  ok = counts.commit(diagnostics, journal) && ok;
  journal.close();
  return ok;
}

}  // namespace tessela
