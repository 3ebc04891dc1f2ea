// What the Python module does, in plain C++: a corpus opened once, a
// cluster loaded once and summarized as often as asked, ROUGE of any texts,
// and an operator file checked, each with the programs' own stages, so that
// every result is the one tessela-batch writes or tessela-eval prints.
//
// Nothing here touches Python: the module converts its arguments, releases
// the interpreter's lock, calls these functions, takes the lock again and
// converts the values back. A failure is thrown as Failure, carrying the
// library's status code and message (and what the loader warned of), which
// the module turns into tessela.Error.
//
// Texts are in the corpus's code page (Windows-1252) throughout, as the
// programs hold and write them; a corpus read as UTF-8 is converted to it as
// its texts are read, as the programs do.
//
// Threads: a Corpus is read only once made (its operator file cache locks
// itself), so any thread may use it. A Cluster takes one call at a time: each
// of its calls holds the cluster's lock, so calls from several threads wait
// for each other instead of sharing its graph. Distinct clusters run at once
// on distinct threads.
#ifndef TESSELA_PYTHON_ENGINE_H_
#define TESSELA_PYTHON_ENGINE_H_

#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "base/status.h"
#include "corpus/annotation.h"
#include "corpus/corpus.h"
#include "evaluation/rouge.h"
#include "graph/graph.h"
#include "operators/loader.h"
#include "text/encoding.h"

namespace tessela::python {

// The code a failure of the caller's arguments carries (a bad value, as the
// programs refuse a bad command line); every other code is a StatusCode's.
inline constexpr char kUsageCode[] = "usage";

// A message of the library as the module hands it over: file and line when
// it points at a line, the text in UTF-8.
struct Finding {
  std::string file;
  long line = 0;
  std::string severity;  // "error", "warning" or "note"
  std::string message;
};

class Failure : public std::exception {
 public:
  Failure(const Status& status, std::vector<Finding> warnings = {});
  // A bad argument: code kUsageCode.
  static Failure usage(std::string message);

  // The same with more put at the end of the message.
  Failure& append(const std::string& more) {
    message_ += more;
    return *this;
  }

  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& code() const { return code_; }
  const std::string& message() const { return message_; }
  const std::string& file() const { return file_; }
  long line() const { return line_; }
  const std::vector<Finding>& warnings() const { return warnings_; }

 private:
  Failure() = default;
  std::string code_;
  std::string message_;
  std::string file_;
  long line_ = 0;
  std::vector<Finding> warnings_;
};

// The name of a status code in the module ("cannot_open", "malformed", ...).
const char* code_name(StatusCode code);

struct SentenceValue {
  int32_t document = 0;  // the document's slot number (D<document>)
  int32_t number = 0;    // the sentence's number in it (S<number>)
  int32_t words = 0;     // as the word budget counts them
  std::string data;      // in the code page
};

struct RelationValue {
  SentenceValue source;
  SentenceValue target;
  std::string type;  // as the loader stored it
};

struct ReferenceValue {
  std::string name;  // the file's name in the cluster's reference folder
  std::string data;  // in the code page
};

struct CorpusOptions {
  std::string operator_file;  // from the working folder; empty: "operatorsv.xml"
  TextEncoding encoding = TextEncoding::kWindows1252;
  int32_t slots = 5;
  bool canonical_types = false;
  uint64_t max_input_bytes = kDefaultMaxInputBytes;
};

// A working folder (with its Corpus_root_folder.txt) or a corpus root (the
// folder that holds "Lumenar 3.0"), its paths made absolute once, so that
// the caller's working folder never matters afterwards.
class Corpus {
 public:
  // Fails when path is neither, or its root file holds no usable path; a bad
  // option (slots) is a usage failure.
  static std::shared_ptr<Corpus> open(const std::string& path, const CorpusOptions& options);

  const std::string& folder() const { return folder_; }  // "" for a corpus root
  const std::string& root() const { return root_.root; }
  const std::string& operator_file() const { return operator_file_; }  // "" when none
  const CorpusOptions& options() const { return options_; }

  std::vector<int32_t> clusters() const;
  // The names of the operators of the operator file, in file order, each
  // once.
  std::vector<std::string> operators() const;
  // root_hint() of the corpus root: why a cluster's path may not open.
  std::string root_hint() const;

 private:
  std::string folder_;
  CorpusRoot root_;
  std::string operator_file_;
  CorpusOptions options_;
};

class Cluster {
 public:
  // Loads cluster n as tessela-batch does; fails as it fails (its file
  // missing or broken, every relation refused), with the warnings given.
  static std::unique_ptr<Cluster> load(std::shared_ptr<const Corpus> corpus, int32_t n);

  int32_t number() const { return graph_.nro_colecao; }
  const std::vector<Finding>& warnings() const { return warnings_; }
  const RelationCounts& counts() const { return counts_; }

  // The sentences that the relations name, document by document, each in
  // the order the annotation first named it.
  std::vector<SentenceValue> sentences();
  std::vector<RelationValue> relations();
  // Every visible file of the cluster's reference folder, as tessela-eval
  // reads them.
  std::vector<ReferenceValue> references();
  // The final ranking (what Ranque_Final.txt lists) and the plain summary
  // (what resCluster<N>v1._TC<rate>.txt holds) after the operators named,
  // then "Redundancy". Each call starts again from the general ranking.
  std::vector<SentenceValue> ranking(const std::vector<std::string>& operators);
  std::vector<SentenceValue> summary(float rate, const std::vector<std::string>& operators,
                                     bool fill_budget);

 private:
  Cluster(std::shared_ptr<const Corpus> corpus, int32_t n);
  void rank(const std::vector<std::string>& operators);
  SentenceValue value_of(NodeId id) const;

  std::shared_ptr<const Corpus> corpus_;
  std::mutex mutex_;
  GrafoCST graph_;
  RelationCounts counts_{};
  std::vector<Finding> warnings_;
};

// The options of tessela-eval that decide a score, as the module takes
// them; empty and unset ones are not given.
struct ScoringRequest {
  bool stem = false;
  std::string stopwords;  // a file, or the name of an installed list
  std::string measures;   // comma-separated
  std::string references_combine;
  std::string max_words;
  bool equal_length = false;
  bool fill = false;
  std::string bootstrap;
  std::string seed;
  TextEncoding encoding = TextEncoding::kWindows1252;  // of a stop word file
};

struct MeasureScore {
  std::string measure;  // measure_key()
  Score score;
};

// The scores tessela-eval gives summary (its lines its sentences) against
// references, in the order of the measures; with request.fill, a summary
// shorter than max_words is first continued from ranking (one sentence a
// line, the run's final ranking), as --fill continues it. A usage failure
// for options it refuses, a failure for a reference without words.
std::vector<MeasureScore> rouge(const std::string& summary,
                                const std::vector<std::string>& references,
                                const ScoringRequest& request, const std::string& ranking = "");
// The signature tessela-eval prints for the same options.
std::string signature(const ScoringRequest& request);

// tessela-check's findings on the operator file at path; with corpus, against
// its annotation files too.
std::vector<Finding> check_operators(const std::string& path, const Corpus* corpus);

// Copies the demo working folder installed with the module to dest.
void copy_demo(const std::string& dest);

}  // namespace tessela::python

#endif  // TESSELA_PYTHON_ENGINE_H_
