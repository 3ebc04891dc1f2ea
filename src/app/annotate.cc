/*
 * Brings folders of news articles into a corpus, then judges the sentence pairs of chosen clusters
 * and writes the relations found, or writes the pairs' features to one file instead.
 * annotate_main() reads the options and passes them to annotate(), which imports first and then
 * takes the clusters one by one through annotate_cluster(). A Run carries the corpus root, model,
 * profiler and totals between clusters. The corpus root is read after the import, which may have
 * made its file, and the model or features file is opened before the first cluster. A cluster that
 * fails sets the exit status while the rest go on.
 */
#include "app/annotate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>

#include "annotate/cluster.h"
#include "annotate/features.h"
#include "annotate/import.h"
#include "annotate/model.h"
#include "annotate/writer.h"
#include "app/cli.h"
#include "app/share.h"
#include "base/diagnostics.h"
#include "base/json.h"
#include "base/strings.h"
#include "base/version.h"
#include "corpus/annotation.h"
#include "corpus/corpus.h"
#include "files/output.h"
#include "files/text_file.h"
#include "graph/graph.h"
#include "operators/loader.h"

namespace tessela {

namespace {

constexpr char kProgram[] = "tessela-annotate";
constexpr char kDefaultModel[] = "cues";
// The slash at the end is needed: paths are built by appending the corpus folder's name directly
// to the root.
constexpr char kDefaultRoot[] = "corpus/";

// What the command line asked for. An empty string means that the option was not given, which the
// code tests in place of separate flags: an empty import skips the import, an empty features means
// that annotations are written, and an empty model means the default one.
struct AnnotateOptions {
  std::string folder;     // -C
  std::string import;     // --import SRC
  bool annotate = false;  // a selection of clusters was given
  int32_t first = 0;
  int32_t last = 0;
  bool all = false;
  std::vector<int32_t> clusters;  // --clusters
  bool replace = false;
  std::string model;     // --model FILE
  std::string features;  // --features FILE
  bool quiet = false;
  bool help = false;
  bool version = false;
};

// Starts from the range options that range_definitions() supplies and adds this program's own.
// Both the parser and the help in annotate_table() are built from this list, so an option added
// here reaches both.
std::vector<OptionDefinition> annotate_definitions() {
  std::vector<OptionDefinition> definitions = range_definitions(
      {
          option("--import", "SRC",
                 "first import the articles of SRC, one folder per\n"
                 "cluster (C<N>, or numbered in name order), into the\n"
                 "corpus: each article split into sentences, one a line;\n"
                 "a relative SRC is taken from DIR, as every path with -C"),
          option("--replace", "",
                 "replace an existing annotation file, keeping the old\n"
                 "one beside it as Cluster<N>.xml.old (.old2, ...)"),
          completed(Completion::kModels,
                    option("--model", "MODEL",
                           "the model to annotate with: cues (the default) or\n"
                           "lexical, installed with the program (docs/annotate.md\n"
                           "compares them), or a model file of one's own")),
          option("--features", "FILE",
                 "write no annotation: write the features of every pair of\n"
                 "sentences, with the relations of the existing annotation,\n"
                 "to FILE as JSON Lines (what scripts/fit-annotate fits)"),
      },
      true);
  // Clusters nobody annotated have no annotation file yet.
  for (OptionDefinition& d : definitions) {
    if (d.name == "--all") {
      d.help =
          "every cluster of the corpus that has segmented texts, in\n"
          "numeric order; with --first or --last, those from N or up\n"
          "to M only";
    }
  }
  return definitions;
}

// What acts on the clusters annotated would do nothing with an import
// alone: a likely slip, refused as --replace with --features is.
Status check_import_alone(const CommandLine& cli) {
  // The first name in this order is the one reported: with --import, --model and --replace but no
  // clusters, the message is about --replace.
  for (const char* name : {"--replace", "--model", "--features"}) {
    if (cli.has(name)) {
      return Status::Error(std::string(name) +
                           " acts on the clusters annotated, and --import alone was given: "
                           "give the clusters too (--first N, --all or --clusters LIST)");
    }
  }
  return Status();
}

// Fills options and refuses combinations that make no sense, before anything on disk is touched.
// The checks run from general to particular: help and version, the names, whether there is
// anything to do, then the selection and its range.
Status parse_annotate_options(const std::vector<std::string>& args, AnnotateOptions& options) {
  CommandLine cli(annotate_definitions());
  if (Status s = cli.parse(args); !s.ok()) return s;
  options.help = cli.help();
  options.version = cli.version();
  // Returning here lets --help or --version stand alone; further down, a command line with neither
  // an import nor clusters is an error.
  if (options.help || options.version) return Status();
  if (Status s = parse_name_option(cli, "-C", "folder", options.folder); !s.ok()) return s;
  if (Status s = parse_name_option(cli, "--import", "folder", options.import); !s.ok()) return s;
  if (Status s = parse_name_option(cli, "--model", "file", options.model); !s.ok()) return s;
  if (Status s = parse_name_option(cli, "--features", "file", options.features); !s.ok()) return s;
  options.replace = cli.has("--replace");
  options.quiet = cli.has("--quiet");
  options.annotate =
      cli.has("--first") || cli.has("--last") || cli.has("--all") || cli.has("--clusters");
  if (!options.annotate && options.import.empty()) {
    return Status::Error(
        "nothing to do: give --import SRC, or the clusters to annotate "
        "(--first N, --all or --clusters LIST)");
  }
  // With an import alone there is no selection to parse: first and last stay 0, and annotate()
  // returns before it would use them.
  if (!options.annotate) return check_import_alone(cli);
  if (Status s =
          parse_selection_options(cli, options.first, options.last, options.all, options.clusters);
      !s.ok()) {
    return s;
  }
  if (options.replace && !options.features.empty()) {
    return Status::Error("--replace and --features: --features writes no annotation");
  }
  return check_range(options.first, options.last, "annotated");
}

}  // namespace

ProgramTable annotate_table() {
  return {
      .name = kProgram,
      .forms =
          {"[{-C}] [{--import}] [({--first} [{--last}] | {--all} | {--clusters}) [{--replace}] "
           "[{--model}] [{--features}]] [{--quiet}]"},
      .description = {"Makes a corpus that tessela and tessela-batch read out of news articles\n"
                      "nobody annotated. With --import SRC, each folder of SRC is a cluster and\n"
                      "each of its plain text files an article (UTF-8 or Windows-1252, which\n"
                      "is found and said; paragraphs as lines or separated by blank lines); a\n"
                      "subfolder Sumarios/ of a cluster's folder holds its human summaries, if\n"
                      "any. They are written under the corpus root of Corpus_root_folder.txt\n"
                      "(made, naming corpus/, when missing) as Lumenar 3.0/C<N>/Textos-fonte\n"
                      "segmentados/D<k>_C<N>_<name>.txt.seg, one sentence a line, Windows-1252,\n"
                      "and Sumarios/; a cluster that has segmented texts already is left alone.\n"
                      "operatorsv.xml is copied from the demo when the folder has none.",
                      "Given clusters, it judges every pair of sentences of two different\n"
                      "documents of each with a model of their words (stemmed cosine, word and\n"
                      "bigram overlap, containment, length, shared numbers and names, position,\n"
                      "temporal, reporting and negation words) and writes the relations found\n"
                      "to CST/Cluster<N>.xml in the form of the annotated corpora, each with\n"
                      "the JUDGE tessela-annotate-" +
                          std::string(tessela_version()) +
                          ". An existing annotation file, a person's\n"
                          "work, is never overwritten: the cluster is refused unless --replace.\n"
                          "--all takes every cluster that has segmented texts. From a folder of\n"
                          "articles to summaries: tessela-annotate -C work --import ../articles\n"
                          "--all, then tessela-batch -C work --all (SRC, as every path, is taken\n"
                          "from DIR). docs/annotate.md says what the\n"
                          "annotation finds and misses."},
      .options = annotate_definitions(),
      .examples =
          {
              {"tessela-annotate -C demo --first 1 --replace",
               "annotates demo cluster 1 anew, its annotation kept as Cluster1.xml.old"},
              {"tessela-batch -C demo --first 1 --output runs/automatic",
               "then the general summary of cluster 1 from that annotation"},
              {"tessela-annotate -C demo --clusters 2,3 --replace --quiet",
               "clusters 2 and 3, without the progress line"},
          },
      .exit_status =
          "0 when everything asked was done, 1 when a cluster could\n"
          "not be imported or annotated (one with an annotation file is refused\n"
          "without --replace), 2 for a bad command line or folder, or a model that\n"
          "cannot be read.",
  };
}

namespace {

// --- Import ---------------------------------------------------------------

// Makes the -C folder an import is to fill, and finds the articles of
// source from there, as every path given with -C is taken. When they
// cannot be read, the folders made here go again: a mistyped SRC leaves
// nothing behind, and the failure says where a relative SRC was looked for.
Status make_import_folder(const std::string& folder, const std::string& source) {
  namespace fs = std::filesystem;
  // Taking an error_code makes the filesystem calls below report through it and not throw.
  std::error_code error;
  std::vector<fs::path> made;  // innermost first
  // Climbs from the folder to its nearest existing ancestor, noting what is missing. For work/a/b
  // where just work exists, made becomes work/a/b, then work/a. It has to run before
  // create_directories(), after which nothing would be missing.
  for (fs::path p = folder; !p.empty() && !fs::exists(p, error); p = p.parent_path()) {
    made.push_back(p);
    // The root directory is its own parent, so without this stop the climb could go round forever
    // there; a relative path ends at an empty parent instead.
    if (p == p.parent_path()) break;
  }
  // The folder must exist before a relative source is looked up through it: work/../articles does
  // not resolve while work is missing, even when articles is there.
  fs::create_directories(folder, error);
  // The source must not be empty, as front() needs a character; annotate_main() calls this
  // function for a non-empty --import.
  const bool relative = source.front() != '/';
  std::vector<ArticleFolder> folders;
  // A trial run: the plan is dropped, and import_all() makes its own later from the source as it
  // was given.
  Status s = plan_import(relative ? folder + "/" + source : source, folders);
  if (s.ok()) return s;
  // remove() deletes a directory only when it is empty, so the innermost has to go first. An
  // ancestor that existed before is not in the list and stays.
  for (const fs::path& p : made) fs::remove(p, error);
  if (!relative) return s;
  return s.followed_by("a relative --import SRC is taken from the -C folder " +
                       quoted_path(folder) +
                       ", as every path; give it as seen from there, or as an absolute path");
}

// The corpus root, making the root file when the folder has none, and
// the demo's operators when it has no operator file, so that the
// summarizer runs on the imported corpus at once.
Status import_root(Diagnostics& diagnostics, const FileOps& files, std::string& root) {
  CorpusRoot corpus;
  if (Status s = read_corpus_root(corpus); !s.ok()) return s;
  OutputFolder here;
  if (Status s = OutputFolder::open_given("", files, here); !s.ok()) return s;
  if (Status s = here.recover(diagnostics); !s.ok()) return s;
  OutputSet made;
  // A root file that exists decides the root; the default is used, and written out below, only
  // when there is none.
  root = corpus.file_found ? corpus.root : std::string(kDefaultRoot);
  if (!corpus.file_found) made.add(kCorpusRootFile, std::string(kDefaultRoot) + "\n");
  std::string operators;
  std::string bytes;
  struct stat info;
  // The three conditions run in order, each relying on the one before: no operator file can be
  // seen here, the demo's is found and its path put in operators, and its bytes are read from that
  // path. When the demo's copy cannot be found or read, the import goes on without one and no
  // error is raised.
  const bool copy_operators = files.stat(AT_FDCWD, kOperatorFile, &info, 0) != 0 &&
                              find_shared("demo/operatorsv.xml", operators).ok() &&
                              read_file(operators, kDefaultMaxInputBytes, bytes).ok();
  if (copy_operators) made.add(kOperatorFile, std::move(bytes));
  // Both files go into one set and one commit. When the folder has them already the set is empty
  // and nothing is written. The notes come after the commit, so they speak of files that are in
  // place.
  if (!made.empty() && !made.commit(diagnostics, here)) {
    return Status::Error("the working folder is not written");
  }
  if (!corpus.file_found) {
    diagnostics.note(quoted_path(kCorpusRootFile) + ": made, naming the corpus root " +
                     in_quotes(kDefaultRoot));
  }
  if (copy_operators) diagnostics.note(quoted_path(kOperatorFile) + ": copied from the demo");
  return Status();
}

// Returns false when the import could not begin, with status set to the usage code, and the caller
// then stops. A cluster that fails on its own sets status to failed but still gives true, so the
// clusters selected for annotation are processed all the same.
bool import_all(const std::string& source, const FileOps& files, Diagnostics& diagnostics,
                int& status) {
  std::vector<ArticleFolder> folders;
  // Planning comes before import_root(), so a source that cannot be read leaves no root file or
  // operator file behind.
  if (Status s = plan_import(source, folders); !s.ok()) {
    diagnostics.error(s);
    status = kExitUsage;
    return false;
  }
  std::string root;
  if (Status s = import_root(diagnostics, files, root); !s.ok()) {
    diagnostics.error(s);
    status = kExitUsage;
    return false;
  }
  size_t imported = 0;
  size_t sentences = 0;
  for (const ArticleFolder& folder : folders) {
    size_t n = 0;
    if (Status s = import_cluster(folder, root, kDefaultMaxInputBytes, diagnostics, n, files);
        !s.ok()) {
      diagnostics.error(
          s.followed_by("cluster " + std::to_string(folder.cluster) + " is not imported"));
      status = kExitFailed;
      // The failed cluster is left out of both totals, and the next one is tried.
      continue;
    }
    ++imported;
    sentences += n;
  }
  diagnostics.note("imported " + count_of(imported, "cluster") + " of " +
                   std::to_string(folders.size()) + " into " + quoted_path(root + kCorpusFolder) +
                   ", " + count_of(sentences, "sentence"));
  return true;
}

// --- Annotation -----------------------------------------------------------

// The clusters of the corpus that have segmented texts, from first to last.
Status clusters_with_texts(const std::string& root, int32_t first, int32_t last,
                           std::vector<int32_t>& clusters) {
  // The slash belongs to the prefix that is cut off each folder's path below, so the two must be
  // built alike.
  const std::string corpus = root + kCorpusFolder + "/";
  std::vector<ArticleFolder> folders;
  // A corpus folder that is missing or empty holds no cluster, said below.
  if (!plan_import(corpus, folders).ok()) folders.clear();
  clusters.clear();
  for (const ArticleFolder& f : folders) {
    // Cuts the corpus prefix and the slash at the end: for the prefix followed by C7/, the
    // remaining length is 3 - 1 = 2, which gives C7.
    const std::string name = f.path.substr(corpus.size(), f.path.size() - corpus.size() - 1);
    // plan_import() also numbers folders that are not called C<N>, which suits a source of
    // articles but not the corpus. Comparing with the exact name drops these, and spellings such
    // as C007 for cluster 7.
    if (name != "C" + std::to_string(f.cluster)) continue;
    if (f.cluster < first || f.cluster > last) continue;
    if (access(segmented_texts_folder(root, f.cluster).c_str(), F_OK) == 0) {
      clusters.push_back(f.cluster);
    }
  }
  // An empty list is an error and not a run over nothing, whether the corpus folder is missing, no
  // name fits, or first and last leave none.
  if (clusters.empty()) {
    return Status::Error(quoted_path(corpus) + ": no cluster folder C<N> with segmented texts");
  }
  return Status();
}

// The relations of a person's annotation, as pairs of (document number,
// sentence): what the features are fit to.
struct HumanRelation {
  // The numbers are those of the documents and sentences themselves, not positions in the vector
  // of documents; append_feature_rows() matches them against ClusterDocument::number.
  int32_t source_document, source_sentence, target_document, target_sentence;
  std::string type;
};

// Has three outcomes: without an annotation file it succeeds and leaves relations unset; with one
// it sets them, possibly to an empty list; and a file that cannot be loaded is a failure. The
// feature rows keep the first two apart as null and [].
Status read_human(int32_t cluster, const std::string& root,
                  const std::vector<ClusterDocument>& documents, Diagnostics& diagnostics,
                  std::optional<std::vector<HumanRelation>>& relations) {
  const std::string path = annotation_path(root, cluster);
  if (access(path.c_str(), F_OK) != 0) return Status();
  // The graph is sized by the highest document number and not by how many documents there are,
  // since numbers may have gaps: documents 1 and 4 need 4 slots. The start value keeps it at 1 or
  // more.
  int32_t slots = 1;
  for (const ClusterDocument& d : documents) slots = std::max(slots, d.number);
  GrafoCST graph(cluster, slots);
  RelationCounts counts{};
  if (Status s =
          load_annotations(path, segmented_texts_folder(root, cluster), graph, counts, diagnostics);
      !s.ok()) {
    return s;
  }
  // Set only after loading succeeded, and even when the graph has no edges, so that an annotation
  // without relations is not taken for a missing one.
  relations.emplace();
  for (const Edge& e : graph.edges()) {
    const NoSENCST& a = graph.node(e.source);
    const NoSENCST& b = graph.node(e.target);
    relations->push_back({a.nro_documento, a.nro_sentenca, b.nro_documento, b.nro_sentenca,
                          std::string(graph.type_name(e.type))});
  }
  return Status();
}

// Nine significant digits: a third becomes 0.333333333. The longest result, such as
// -1.23456789e-308, has 16 characters and fits the buffer. The value should be finite, as JSON has
// no form for infinity or NaN.
std::string json_number(double x) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.9g", x);
  return buffer;
}

// Takes any container with size() and an index. The values 1 and 0.5 give [1,0.5], and an empty
// container gives [].
template <class Array>
std::string json_numbers(const Array& values) {
  std::string out = "[";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ',';
    out += json_number(values[i]);
  }
  return out + "]";
}

template <class Array>
std::string json_names(const Array& names) {
  std::string out = "[";
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ',';
    out += json_quoted(names[i]);
  }
  return out + "]";
}

// The first line of the features file. It names the columns once, and the x and d arrays of the
// rows then hold bare numbers in the order of these two lists.
std::string features_header() {
  return "{\"symmetric_features\":" + json_names(symmetric_feature_names()) +
         ",\"direction_features\":" + json_names(direction_feature_names()) + "}\n";
}

// One line a pair: where its sentences are, its features, and the
// relations a person found between them (null without an annotation).
void append_feature_rows(int32_t cluster, const std::vector<ClusterDocument>& documents,
                         const std::optional<std::vector<HumanRelation>>& human, Profiler& profiler,
                         std::string& out) {
  // Keyed by the two ends of a relation with the lower (document, sentence) first, whichever way
  // the relation points. The value is the relations' JSON objects joined by commas, without the
  // brackets around them.
  std::map<std::pair<std::pair<int32_t, int32_t>, std::pair<int32_t, int32_t>>, std::string> labels;
  if (human) {
    for (const HumanRelation& r : *human) {
      const auto source = std::make_pair(r.source_document, r.source_sentence);
      const auto target = std::make_pair(r.target_document, r.target_sentence);
      // Pairs compare by document first, then by sentence. A relation from (3,1) to (1,4) is not
      // forward: it is filed under (1,4), (3,1) with a_is_source false, so its direction survives
      // the swap.
      const bool forward = source < target;
      std::string& l =
          labels[forward ? std::make_pair(source, target) : std::make_pair(target, source)];
      // Several relations between the same two sentences gather in one string; the comma goes
      // before each one but the first.
      l += std::string(l.empty() ? "" : ",") + "{\"type\":" + json_quoted(r.type) +
           ",\"a_is_source\":" + (forward ? "true" : "false") + "}";
    }
  }
  for_each_pair(documents, profiler,
                [&](size_t da, int32_t sa, size_t db, int32_t sb, const PairFeatures& f) {
                  // The callback gets positions in documents, which are turned into document
                  // numbers here because the labels are keyed by number.
                  const auto a = std::make_pair(documents[da].number, sa);
                  const auto b = std::make_pair(documents[db].number, sb);
                  out += "{\"cluster\":" + std::to_string(cluster) + ",\"a\":[" +
                         std::to_string(a.first) + "," + std::to_string(a.second) + "],\"b\":[" +
                         std::to_string(b.first) + "," + std::to_string(b.second) +
                         "],\"x\":" + json_numbers(f.symmetric) +
                         ",\"d\":" + json_numbers(f.direction) + ",\"human\":";
                  // null says that nobody judged the cluster, while an empty list below says that
                  // a person did and found no relation for this pair. Merging the two would turn
                  // unjudged pairs into negative examples for the fit.
                  if (!human) {
                    out += "null}\n";
                    return;
                  }
                  // Finds a label only when a is the lower end, as the keys are built that way; a
                  // change in the order in which for_each_pair() hands out a pair would lose
                  // labels without an error.
                  auto it = labels.find(std::make_pair(a, b));
                  out += "[" + (it == labels.end() ? std::string() : it->second) + "]}\n";
                });
}

// What the clusters of one run share. The options and diagnostics are references and must outlive
// it. annotate() fills it by position, so a new or moved member means changing that initializer
// too.
struct Run {
  const AnnotateOptions& options;
  Diagnostics& diagnostics;
  std::string root;
  Model model;
  Profiler profiler;
  // Grows over all the clusters in memory and is written by one commit at the end.
  std::string features;  // the rows of --features
  size_t relations = 0;
};

// Handles one cluster from reading to writing and reports its own errors; the caller only counts
// and sets the exit status. With --features it appends rows and returns before the model, which is
// not loaded then, would be used.
bool annotate_cluster(Run& run, int32_t cluster) {
  std::vector<ClusterDocument> documents;
  const std::string texts = segmented_texts_folder(run.root, cluster);
  if (Status s = read_cluster_documents(texts, kDefaultMaxInputBytes, run.diagnostics, documents);
      !s.ok()) {
    run.diagnostics.error(
        s.followed_by("cluster " + std::to_string(cluster) + " is not annotated"));
    return false;
  }
  // A warning and not a failure: the cluster goes on through the same steps.
  if (documents.size() < 2) {
    run.diagnostics.warn(quoted_path(texts) + ": " + count_of(documents.size(), "document") +
                         ": relations join sentences of two documents, so there is none");
  }
  if (!run.options.features.empty()) {
    std::optional<std::vector<HumanRelation>> human;
    // Failing here keeps the cluster's rows out of the file; going on would write them with null,
    // as if there were no annotation.
    if (Status s = read_human(cluster, run.root, documents, run.diagnostics, human); !s.ok()) {
      run.diagnostics.error(s);
      return false;
    }
    append_feature_rows(cluster, documents, human, run.profiler, run.features);
    return true;
  }
  const std::vector<ClusterRelation> relations =
      annotate_documents(documents, run.model, run.profiler);
  const std::string judge = std::string(kProgram) + "-" + std::string(tessela_version());
  if (Status s =
          write_annotation(cluster, run.root, annotation_file_text(documents, relations, judge),
                           run.options.replace, run.diagnostics);
      !s.ok()) {
    run.diagnostics.error(
        s.followed_by("cluster " + std::to_string(cluster) + " is not annotated"));
    return false;
  }
  // Counted after the write, so the total in the closing note leaves out relations that reached no
  // file.
  run.relations += relations.size();
  return true;
}

Status unknown_model(const std::string& value) {
  const std::vector<std::string> names = installed_models();
  std::string message = "--model " + shown(value) +
                        ": no model is installed by that name, nor is it a file; the installed "
                        "models are ";
  for (size_t i = 0; i < names.size(); ++i) message += (i > 0 ? ", " : "") + shown(names[i]);
  if (names.empty()) message += "none";
  // These are views into names, which therefore has to stay alive and unchanged until nearest()
  // has returned.
  const std::vector<std::string_view> candidates(names.begin(), names.end());
  if (std::optional<std::string> near = nearest(value, candidates)) {
    message += "; did you mean " + shown(*near) + "?";
  }
  return Status::Error(message);
}

// Takes the value as an installed model's name first and as a file's path otherwise. model_path()
// gives the path either way and says through listed which it was.
Status load_model(const AnnotateOptions& options, Model& model) {
  const std::string value = options.model.empty() ? std::string(kDefaultModel) : options.model;
  bool listed = false;
  const std::string path = model_path(value, listed);
  // The user typed no name here, so the failure is told as one of the installed model and not as
  // an unknown --model value.
  if (!listed && options.model.empty()) {
    std::string ignored;
    return find_shared("annotate/" + value + ".json", ignored).context("the installed model");
  }
  // A plain name that is no file was meant as an installed model's.
  const bool plain = value.find_first_of("/.") == std::string::npos;
  // A bare word such as lexicl gets the list of installed models and perhaps a suggestion. A value
  // with a dot or slash, such as mine.json, goes to read_model(), whose message names the file,
  // and so does a bare word that exists as a file.
  if (!listed && plain && access(path.c_str(), F_OK) != 0) return unknown_model(value);
  return read_model(path, model);
}

// The features file's folder, open, and its temporary file made before any
// work, so that a file that cannot be written is known at once.
Status prepare_features(const std::string& path, const FileOps& files, OutputFolder& folder,
                        PendingFile& file) {
  // Splits after the last slash: runs/f.jsonl gives the folder runs/ and the name f.jsonl, while
  // f.jsonl alone gives an empty folder, which stands for the working folder.
  const size_t slash = path.rfind('/');
  const std::string folder_path = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  Status s = OutputFolder::open_given(folder_path, files, folder);
  if (s.ok()) s = PendingFile::create(folder, path.substr(folder_path.size()), file);
  return s.ok() ? s : Status::Error("--features: " + s.message());
}

int annotate(AnnotateOptions& options, Diagnostics& diagnostics, std::ostream& err,
             Terminals terminals, const FileOps& files) {
  int status = kExitOk;
  // When this passes, status may already say that a cluster was not imported; nothing below sets
  // it back to success.
  if (!options.import.empty() && !import_all(options.import, files, diagnostics, status)) {
    return status;
  }
  if (!options.annotate) return status;
  Run run{options, diagnostics, {}, {}, {}, {}, 0};
  CorpusRoot root;
  if (Status s = read_corpus_root(root, diagnostics); !s.ok()) {
    diagnostics.error(s);
    return kExitUsage;
  }
  run.root = root.root;
  OutputFolder features_folder;
  PendingFile features_file;
  // Comes before the profiler and the clusters, so that an unwritable target ends the run early.
  // Both objects live to the end of the function, where the file is committed.
  if (!options.features.empty()) {
    if (Status s = prepare_features(options.features, files, features_folder, features_file);
        !s.ok()) {
      diagnostics.error(s);
      return kExitFailed;
    }
  }
  if (Status s = Profiler::create(run.profiler); !s.ok()) {
    diagnostics.error(s);
    return kExitFailed;
  }
  // Features are computed without a model, so a first model can be fitted where none is installed.
  if (options.features.empty()) {
    if (Status s = load_model(options, run.model); !s.ok()) {
      diagnostics.error(s);
      return kExitUsage;
    }
  }
  // A copy, since --all replaces the list with the clusters found on disk, already limited to
  // first and last.
  std::vector<int32_t> clusters = options.clusters;
  if (options.all) {
    if (Status s = clusters_with_texts(run.root, options.first, options.last, clusters); !s.ok()) {
      diagnostics.error(Status::Error(s.message() + root_hint(root)));
      return kExitUsage;
    }
  }
  const int64_t count = run_cluster_count(options.first, options.last, clusters);
  std::optional<ProgressLine> line;
  // The pointer is null when no progress line is to be shown, hence the check before each use. The
  // optional is declared out here so that it lasts as long as the loop.
  ProgressLine* progress = start_progress(terminals, options.quiet, err, diagnostics, line);
  if (progress != nullptr) progress->start(count, "clusters");
  int64_t done = 0;
  for (int64_t i = 0; i < count; ++i) {
    if (annotate_cluster(run, run_cluster_at(options.first, clusters, i))) {
      ++done;
    } else {
      // The loop goes on: one refused or unreadable cluster does not keep the others from being
      // done, but the exit status remembers it.
      status = kExitFailed;
    }
    if (progress != nullptr) progress->advance();
  }
  if (progress != nullptr) progress->finish();
  if (!options.features.empty()) {
    // The header goes first, then the rows of the clusters that succeeded. The file is written
    // even when some failed, and the status returned below still tells of them.
    if (Status s = features_file.commit(features_header() + run.features); !s.ok()) {
      diagnostics.error(Status::Error("--features: " + s.message()));
      return kExitFailed;
    }
    return status;
  }
  diagnostics.note("annotated " + count_of(static_cast<size_t>(done), "cluster") + " of " +
                   std::to_string(count) + ": " + count_of(run.relations, "relation"));
  return status;
}

}  // namespace

int annotate_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                  Terminals terminals, const FileOps& files) {
  Diagnostics diagnostics(kProgram, err);
  AnnotateOptions options;
  const Status parsed = parse_annotate_options(args, options);
  // Runs before start_program(), which is handed the folder, so that a new one exists by then. The
  // tests on parsed, help and version keep a bad command line or a request for help from creating
  // anything.
  if (parsed.ok() && !options.help && !options.version && !options.import.empty() &&
      !options.folder.empty()) {
    if (Status s = make_import_folder(options.folder, options.import); !s.ok()) {
      diagnostics.error(s);
      return kExitUsage;
    }
  }
  // A value means that the program ends here with that exit code. A failed parse is passed in as
  // well and not handled above, so the options must not be relied on before this point without
  // checking parsed.
  if (std::optional<int> done = start_program(parsed, options.help, options.version, options.folder,
                                              annotate_table(), diagnostics, out)) {
    return *done;
  }
  // Wraps the whole run, so that running out of memory in any step of annotate() is reported
  // through diagnostics and gives an exit code.
  return out_of_memory_is_an_error(
      diagnostics, [&] { return annotate(options, diagnostics, err, terminals, files); });
}

}  // namespace tessela
