// The record of how a run folder was made: "run.json", which
// tessela-batch --output DIR writes into DIR beside xrel.txt, and which
// tessela-eval and tessela-report read to name the run and to know its
// rate.
//
// The record is UTF-8 JSON and holds no time and nothing of how many
// clusters ran at once, so the same run writes the same bytes. Text the
// system keeps in the corpus's code page (operator names) is written as
// UTF-8 and read back into the code page; other names are written as
// lenient_utf8 makes them.
//
// Threads: plain values and functions of their arguments and the file
// system; safe from any thread.
#ifndef TESSELA_CORPUS_RUN_RECORD_H_
#define TESSELA_CORPUS_RUN_RECORD_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "files/text_file.h"

namespace tessela {

inline constexpr char kRunRecordFile[] = "run.json";
inline constexpr char kRunRecordProgram[] = "tessela-batch";
// A record is a few hundred bytes and some 150 for each file the run read
// (about 1.4 MB for 2,000 clusters); a file larger than this is no record
// of ours.
inline constexpr uint64_t kMaxRunRecordBytes = uint64_t{256} << 20;

// A file a run read and its bytes' SHA-256 then, so that a corpus edited
// since can be told from the one the run summarized.
struct InputDigest {
  int32_t cluster = 0;  // the cluster it is read for; 0 for the whole run's
  std::string path;     // as the run named it, from its working folder
  std::string sha256;   // empty when the run could not read it
};

struct RunRecord {
  std::string program = kRunRecordProgram;
  std::string version;
  // The program's name and arguments, without -C (the paths are taken from
  // the working folder), --jobs and --quiet (which change no output).
  std::vector<std::string> command_line;
  std::string label;  // names the run wherever it is scored or shown
  int32_t first = 0;
  int32_t last = 0;
  std::vector<std::string> operators;  // Windows-1252, in the order applied
  float rate = 0.3f;
  int32_t slots = 5;
  bool fill_budget = false;
  bool rerank = false;
  bool explain = false;
  bool graph = false;
  uint64_t max_input_bytes = 0;
  // How the texts were read and written (--canonical-types, --encoding,
  // --output-encoding); a record without them was made with the defaults.
  bool canonical_types = false;
  std::string encoding = "windows-1252";
  std::string output_encoding = "windows-1252";
  std::string corpus_root;           // as the run read it
  std::string operator_file;         // the path read, from the working folder
  std::string operator_file_sha256;  // empty when the file could not be read
  // Every input of the run (run_input_list); a record made before
  // versions wrote them has none.
  std::vector<InputDigest> inputs;
  // False while the run goes on, and after it when it stopped or failed
  // part way: its folder may then hold clusters of an earlier run. Written
  // only when false (a record without it is of a run that ended well).
  bool finished = true;
};

// The files a run over clusters reads, in the order of its record, each
// with its SHA-256: the corpus root file, the operator file, then per
// cluster in run order its annotation file, every visible file of its
// segmented texts' folder in name order and, with rerank, Debug<N>.txt. A
// file that cannot be read is listed without digest; a folder that cannot
// be listed adds nothing. The run hashes what it reads as it reads it and
// gives the digests here, so that nothing is read twice.
//
// The cluster's part of the list: annotation_sha256 is its annotation file's
// digest as the cluster read it (empty: the file is read now, for it), and
// texts its texts' folder as read_visible_files read it (null: read now).
// Debug<N>.txt, with rerank, is read now.
std::vector<InputDigest> cluster_input_digests(const std::string& root, int32_t cluster,
                                               const std::string& annotation_sha256,
                                               const std::vector<FolderFile>* texts, bool rerank,
                                               uint64_t max_bytes);

// The whole list: the corpus root file (read now), the operator file with
// operator_file_sha256 (the digest of the text the run read before it
// began; the file is not read again), then clusters, the parts of the
// run's clusters in run order.
std::vector<InputDigest> run_input_list(const std::string& operator_file,
                                        const std::string& operator_file_sha256,
                                        std::vector<InputDigest> clusters, uint64_t max_bytes);

// The inputs of record, of the whole run and of the clusters given, that
// no longer have the bytes it read (or that cannot be read now), in the
// record's order.
std::vector<InputDigest> changed_inputs(const RunRecord& record,
                                        const std::vector<int32_t>& clusters, uint64_t max_bytes);

// The bytes of run.json: an object, one member per line, LF line ends.
std::string run_record_json(const RunRecord& record);

// Reads a record from JSON text. Fails, naming the member, when the text
// is not JSON, a member is missing or of the wrong kind, or a value is out
// of its range; members it does not know are let be.
Status parse_run_record(std::string_view json, RunRecord& record);

// The record in folder/run.json: nullopt when the folder has none (a run
// made before records were written, or by hand). Fails, naming the file,
// when it is there but cannot be read or parsed, and when the run is not
// finished (naming the command that finishes it).
Status read_run_record(const std::string& folder, std::optional<RunRecord>& record,
                       const FileOps& files = system_files());

// How b was made otherwise than a, but for its preferences (the operators),
// its range and its label: "rate 0.25 against 0.3" and so on, in the order
// of the record; empty when they were made alike.
std::vector<std::string> made_otherwise(const RunRecord& a, const RunRecord& b);

// The shortest decimal text that reads back as rate ("0.3", "0.25").
std::string rate_decimal(float rate);

}  // namespace tessela

#endif  // TESSELA_CORPUS_RUN_RECORD_H_
