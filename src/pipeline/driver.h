// The pipeline for a range of clusters: each cluster from its annotation
// file to its ranking files and its summary (or its re-ranked external
// ranking), and the relation counts of the range in "xrel.txt".
//
// Threads: GraphLoader runs the clusters of its range on up to
// PipelineOptions::jobs threads of its own; each writes the files of the
// cluster it ran (each cluster's folder is its own), and the calling
// thread prints what the clusters printed, and writes "xrel.txt", in
// cluster order; call it from one thread.
#ifndef TESSELA_PIPELINE_DRIVER_H_
#define TESSELA_PIPELINE_DRIVER_H_

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "base/progress.h"
#include "corpus/run_record.h"
#include "files/files.h"
#include "files/text_file.h"
#include "operators/loader.h"
#include "text/encoding.h"

namespace tessela {

// What the console never asks for; the defaults are the console's.
struct PipelineOptions {
  // Every file goes under this folder instead (cluster N's in
  // output/C<N>/); empty: the corpus's cluster folders and the working
  // folder. No folder of its path may be a link, nor may it lie inside a
  // folder the run reads from (a cluster's CST/, texts or Sumarios/).
  std::string output;
  // The summary window counts only the words of the entries it takes.
  bool fill_budget = false;
  // Write "Explicacao.txt" and "Grafo.dot" beside each summary.
  bool explain = false;
  bool graph = false;
  // The operator file, from the working folder; empty: "operatorsv.xml".
  std::string operator_file;
  // The operator file as the run read it before it began, which every
  // cluster runs; null: GraphLoader reads operator_file once itself.
  const OperatorFileSnapshot* operators = nullptr;
  // Clusters processed at once; what the run prints and writes is the same
  // for any number.
  int jobs = 1;
  uint64_t max_input_bytes = kDefaultMaxInputBytes;
  // Read a TYPE spelt otherwise than a counted type as that type
  // (AnnotationOptions::canonical_types).
  bool canonical_types = false;
  // The encoding of the texts read (segmented texts, Debug<N>.txt) and of
  // the text files written (rankings, summaries, explanations, re-ranked
  // rankings); Grafo.dot is UTF-8 and xrel.txt ASCII whatever they are.
  TextEncoding encoding = TextEncoding::kWindows1252;
  TextEncoding output_encoding = TextEncoding::kWindows1252;
  // With output: how the run is made, written to output/run.json with
  // xrel.txt at the end (the corpus root filled in as the run reads it).
  std::optional<RunRecord> record;
  // Flush every file, journal and folder to the disk before a cluster
  // counts as written, so that a power loss leaves each cluster whole.
  bool sync = false;
  // What every file is read and written through.
  const FileOps* files = &system_files();
  // Set (from a signal handler) to stop before the next cluster; the run
  // then ends with every cluster folder wholly old or wholly new.
  const std::atomic<bool>* stop = nullptr;
  // When not empty, exactly these clusters, in this order, in place of
  // NC1..NC2 (tessela-batch --all).
  std::vector<int32_t> clusters;
  // When set, shows the clusters done, and is wiped while the run prints.
  ProgressLine* progress = nullptr;
};

// Where the run speaks: the path line of each cluster on out, messages
// through diagnostics.
struct RunContext {
  std::ostream& out;
  Diagnostics& diagnostics;
  PipelineOptions options;
};

// For each cluster NC1..NC2 (or of options.clusters): prints its annotation path, loads it, applies
// the operators named in OPUSL (and "Redundancy"), then writes the summary
// (flag other than 1) or re-ranks the external ranking (flag 1). Writes
// "xrel.txt" at the end. True when every cluster loaded and every file was
// written; what failed has been reported.
bool GraphLoader(int32_t NC1, int32_t NC2, float TC, std::vector<std::string> OPUSL, int32_t flag,
                 int32_t nmaxdocs, const RunContext& run);

}  // namespace tessela

#endif  // TESSELA_PIPELINE_DRIVER_H_
