#include "python/engine.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <utility>

#include "app/batch.h"
#include "app/cli.h"
#include "app/scoring_options.h"
#include "app/share.h"
#include "base/codepage.h"
#include "base/strings.h"
#include "corpus/run_record.h"
#include "evaluation/cut.h"
#include "evaluation/evaluate.h"
#include "evaluation/fill.h"
#include "evaluation/scoring.h"
#include "evaluation/tokens.h"
#include "files/output.h"
#include "files/text_file.h"
#include "operators/check.h"
#include "ranking/preferences.h"
#include "summary/summary.h"
#include "xml/xml.h"

namespace tessela::python {

namespace fs = std::filesystem;

namespace {

Finding finding_of(const Diagnostic& d) {
  return Finding{d.file, d.line, severity_label(d.severity), lenient_utf8(d.text)};
}

std::vector<Finding> findings_of(const Diagnostics& diagnostics) {
  std::vector<Finding> findings;
  for (const Diagnostic& d : diagnostics.messages()) findings.push_back(finding_of(d));
  return findings;
}

void check(const Status& status) {
  if (!status.ok()) throw Failure(status);
}

bool is_folder(const std::string& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

// The path made absolute, without "." and ".." parts; a folder's with no
// final '/'.
std::string absolute_path(const std::string& path) {
  std::error_code error;
  fs::path made = fs::absolute(path, error);
  if (error) throw Failure(Status::Error(quoted_path(path) + ": " + error.message()));
  std::string shown = made.lexically_normal().string();
  while (shown.size() > 1 && shown.back() == '/') shown.pop_back();
  return shown;
}

// Where the data installed with the module lies: beside it in a build tree
// (BUILD/python/ and BUILD/share/tessela), or three folders up once
// installed (PREFIX/lib/python3.N/site-packages and PREFIX/share/tessela).
std::vector<std::string> module_share_folders() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&module_share_folders), &info) == 0 ||
      info.dli_fname == nullptr) {
    return {};
  }
  const fs::path here = fs::path(info.dli_fname).parent_path();
  return {(here.parent_path() / "share/tessela").string(),
          (here.parent_path().parent_path().parent_path() / "share/tessela").string()};
}

// libxml2's state for the calling thread, which a Python thread may not
// have yet; the thread reads no XML without it.
void ready_xml() {
  if (!init_xml_in_this_thread()) {
    throw Failure(Status::Error(StatusCode::kMachine,
                                "the XML reader cannot be readied in this thread: no memory"));
  }
}

}  // namespace

Failure::Failure(const Status& status, std::vector<Finding> warnings)
    : code_(code_name(status.code())),
      message_(lenient_utf8(status.message())),
      file_(status.file()),
      line_(status.line().value_or(0)),
      warnings_(std::move(warnings)) {}

Failure Failure::usage(std::string message) {
  Failure f;
  f.code_ = kUsageCode;
  f.message_ = lenient_utf8(message);
  return f;
}

const char* code_name(StatusCode code) {
  switch (code) {
    case StatusCode::kOk: return "ok";
    case StatusCode::kFailed: return "failed";
    case StatusCode::kCannotOpen: return "cannot_open";
    case StatusCode::kCannotRead: return "cannot_read";
    case StatusCode::kMalformed: return "malformed";
    case StatusCode::kUnexplained: return "unexplained";
    case StatusCode::kUnsupported: return "unsupported";
    case StatusCode::kMachine: return "machine";
  }
  return "failed";
}

// --- Corpus -------------------------------------------------------------

std::shared_ptr<Corpus> Corpus::open(const std::string& path, const CorpusOptions& options) {
  if (options.slots < 1 || options.slots > kMaxSlots) {
    throw Failure::usage("slots: " + std::to_string(options.slots) + " is not from 1 to " +
                         std::to_string(kMaxSlots));
  }
  auto corpus = std::make_shared<Corpus>();
  corpus->options_ = options;
  const std::string folder = absolute_path(path.empty() ? "." : path);
  const std::string root_file = folder + "/" + kCorpusRootFile;
  std::error_code error;
  if (fs::exists(root_file, error)) {
    corpus->folder_ = folder;
    check(read_corpus_root_file(root_file, corpus->root_));
    // The root is relative to the working folder, as the programs read it.
    if (corpus->root_.root.empty() || corpus->root_.root.front() != '/') {
      corpus->root_.root = folder + "/" + corpus->root_.root;
    }
  } else if (is_folder(folder + "/" + kCorpusFolder)) {
    corpus->root_.root = folder + "/";
  } else {
    throw Failure(Status::Error(StatusCode::kCannotOpen,
                                quoted_path(path) + " is neither a working folder (it has no " +
                                    quoted_path(kCorpusRootFile) +
                                    ") nor a corpus root (it has no " + quoted_path(kCorpusFolder) +
                                    " folder)"));
  }
  std::string operators = options.operator_file;
  if (operators.empty() && !corpus->folder_.empty()) operators = kOperatorFile;
  if (!operators.empty()) {
    corpus->operator_file_ = operators.front() == '/' || corpus->folder_.empty()
                                 ? absolute_path(operators)
                                 : corpus->folder_ + "/" + operators;
  }
  return corpus;
}

std::vector<int32_t> Corpus::clusters() const {
  std::vector<int32_t> numbers;
  check(list_clusters(root_.root, numbers));
  return numbers;
}

std::vector<std::string> Corpus::operators() const {
  if (operator_file_.empty()) return {};
  ready_xml();
  OperatorList list;
  check(load_operator_file(operator_file_, list));
  std::vector<std::string> names;
  for (const auto& op : list) {
    if (std::find(names.begin(), names.end(), op->name) == names.end()) names.push_back(op->name);
  }
  return names;
}

std::string Corpus::root_hint() const {
  CorpusRoot shown = root_;
  if (!folder_.empty() && shown.root.rfind(folder_ + "/", 0) == 0) {
    shown.root = shown.root.substr(folder_.size() + 1);  // as its file writes it
  }
  return tessela::root_hint(shown);
}

// --- Cluster ------------------------------------------------------------

Cluster::Cluster(std::shared_ptr<const Corpus> corpus, int32_t n)
    : corpus_(std::move(corpus)), graph_(n, corpus_->options().slots) {}

std::unique_ptr<Cluster> Cluster::load(std::shared_ptr<const Corpus> corpus, int32_t n) {
  std::unique_ptr<Cluster> cluster(new Cluster(corpus, n));
  ready_xml();
  const CorpusOptions& options = corpus->options();
  AnnotationOptions a;
  a.max_text_bytes = options.max_input_bytes;
  a.canonical_types = options.canonical_types;
  a.encoding = options.encoding;
  Diagnostics diagnostics;
  AnnotationTally tally;
  const std::string& root = corpus->root();
  Status loaded = load_annotations(annotation_path(root, n), segmented_texts_folder(root, n),
                                   cluster->graph_, cluster->counts_, diagnostics, a, &tally);
  if (!loaded.ok()) {
    Failure failure(loaded, findings_of(diagnostics));
    if (loaded.code() == StatusCode::kCannotOpen) failure.append(corpus->root_hint());
    throw failure;
  }
  if (tally.relations > 0 && tally.taken == 0) {
    // The programs write nothing for it: its ranking would be empty.
    throw Failure(Status::Error("cluster " + std::to_string(n) + ": every one of its " +
                                std::to_string(tally.relations) + " relations is refused"),
                  findings_of(diagnostics));
  }
  cluster->warnings_ = findings_of(diagnostics);
  return cluster;
}

SentenceValue Cluster::value_of(NodeId id) const {
  const NoSENCST& node = graph_.node(id);
  return SentenceValue{node.nro_documento, node.nro_sentenca, node.words(),
                       std::string(node.sentenca)};
}

std::vector<SentenceValue> Cluster::sentences() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<SentenceValue> values;
  for (const std::vector<NodeId>& slot : graph_.documentos) {
    for (NodeId id : slot) values.push_back(value_of(id));
  }
  return values;
}

std::vector<RelationValue> Cluster::relations() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<RelationValue> values;
  for (const Edge& e : graph_.edges()) {
    values.push_back(
        {value_of(e.source), value_of(e.target), std::string(graph_.type_name(e.type))});
  }
  return values;
}

std::vector<ReferenceValue> Cluster::references() {
  EvaluationRequest request;
  request.root = corpus_->root();
  const std::string folder = reference_folder(request, number());
  std::vector<std::string> paths;
  if (Status s = list_visible_files(folder, paths); !s.ok()) {
    throw Failure(s.context("cannot read the reference folder").in_file(folder));
  }
  std::vector<ReferenceValue> values;
  Diagnostics diagnostics;
  for (const std::string& path : paths) {
    ReferenceValue value{fs::path(path).filename().string(), ""};
    if (Status s = read_text(path, corpus_->options().max_input_bytes, corpus_->options().encoding,
                             diagnostics, value.data);
        !s.ok()) {
      throw Failure(s.context("cannot read the reference summary").in_file(path));
    }
    values.push_back(std::move(value));
  }
  return values;
}

void Cluster::rank(const std::vector<std::string>& operators) {
  if (corpus_->operator_file().empty()) {
    throw Failure::usage(
        "the corpus was opened from its root, which has no operator file: give "
        "operator_file= to Corpus");
  }
  ready_xml();
  // The file is read once: the text checked is the text run.
  OperatorFileSnapshot read;
  bool unknown_name = false;
  const Status checked = tessela::check_operators(corpus_->operator_file(), operators,
                                                  "operators:", unknown_name, read);
  if (unknown_name) throw Failure::usage(checked.message());
  check(checked);
  OutputSet unwritten;  // the ranking files, which the caller reads from the graph instead
  Diagnostics diagnostics;
  check(ApplyCSmethods(graph_, operators, "", unwritten, diagnostics, nullptr, nullptr, &read));
}

std::vector<SentenceValue> Cluster::ranking(const std::vector<std::string>& operators) {
  std::lock_guard<std::mutex> lock(mutex_);
  rank(operators);
  std::vector<SentenceValue> values;
  for (size_t pos = 0; pos < graph_.ranque.size(); ++pos) {
    if (!graph_.ranque.marcada(pos)) values.push_back(value_of(graph_.ranque[pos]));
  }
  return values;
}

std::vector<SentenceValue> Cluster::summary(float rate, const std::vector<std::string>& operators,
                                            bool fill_budget) {
  if (!(rate > 0 && rate <= 1)) {
    throw Failure::usage("rate: " + rate_decimal(rate) + " is not in (0, 1]");
  }
  std::lock_guard<std::mutex> lock(mutex_);
  rank(operators);
  const Summary selected =
      select_summary(graph_, graph_.ranque, word_budget(graph_, rate), SummaryOptions{fill_budget});
  std::vector<SentenceValue> values;
  for (const SummarySentence& s : selected.sentences) values.push_back(value_of(s.node));
  return values;
}

// --- Scoring ------------------------------------------------------------

namespace {

// The request as tessela-eval's command line gives it, read by its parser,
// so that every value means and is refused what it is there.
ScoringOptions scoring_options(const ScoringRequest& request) {
  std::vector<std::string> args;
  auto give = [&args](const char* name, const std::string& value) {
    if (value.empty()) return;
    args.emplace_back(name);
    args.push_back(value);
  };
  if (request.stem) args.emplace_back("--stem");
  give("--stopwords", request.stopwords);
  give("--measures", request.measures);
  give("--references-combine", request.references_combine);
  give("--max-words", request.max_words);
  if (request.equal_length) args.emplace_back("--equal-length");
  if (request.fill) args.emplace_back("--fill");
  give("--bootstrap", request.bootstrap);
  give("--seed", request.seed);
  CommandLine cli(scoring_definitions());
  ScoringOptions options;
  options.settings.encoding = request.encoding;
  Status parsed = cli.parse(args);
  if (parsed.ok()) parsed = parse_scoring_options(cli, options);
  if (!parsed.ok()) throw Failure::usage(parsed.message());
  Diagnostics diagnostics;
  check(
      read_scoring_stopwords(options, kDefaultMaxInputBytes, diagnostics, module_share_folders()));
  return options;
}

std::vector<std::string_view> lines_of(const TextLines& text) {
  std::vector<std::string_view> lines;
  for (size_t k = 0; k < text.count(); ++k) lines.push_back(text.line(k));
  return lines;
}

}  // namespace

std::vector<MeasureScore> rouge(const std::string& summary,
                                const std::vector<std::string>& references,
                                const ScoringRequest& request, const std::string& ranking) {
  const ScoringOptions options = scoring_options(request);
  const ScoringSettings& settings = options.settings;
  if (settings.length == LengthRule::kEqualLength) {
    throw Failure::usage(
        "equal_length cuts each system to the first run's words; one summary has no first run: "
        "give max_words");
  }
  if (references.empty()) throw Failure::usage("references: none is given");
  Tokenizer tokenizer;
  check(Tokenizer::create(settings.tokens, tokenizer));
  Vocabulary vocabulary;
  std::vector<TokenText> tokenized;
  for (size_t k = 0; k < references.size(); ++k) {
    tokenized.push_back(tokenizer.tokens(references[k], vocabulary));
    if (tokenized.back().size() == 0) {
      throw Failure(Status::Error(
          "reference " + std::to_string(k + 1) +
          (split_words(references[k]).empty() ? " has no words" : " has only stop words")));
    }
  }
  const TextLines lines(summary);
  std::vector<std::string_view> kept = lines_of(lines);
  const TextLines ranked(ranking);
  if (settings.fill) kept = filled_lines(kept, lines_of(ranked), settings.max_words);
  if (settings.length == LengthRule::kMaxWords) kept = cut_to_words(kept, settings.max_words);
  TokenText scored;
  for (std::string_view line : kept)
    scored.sentences.push_back(tokenizer.sentence(line, vocabulary));
  const ReferenceSet set(tokenized, settings.measures);
  const Scores scores = set.score(scored, settings.measures, settings.combine);
  std::vector<MeasureScore> values;
  for (Measure m : settings.measures) {
    values.push_back({std::string(measure_key(m)), scores[static_cast<size_t>(m)]});
  }
  return values;
}

std::string signature(const ScoringRequest& request) {
  return tessela::signature(scoring_options(request).settings);
}

// --- Checking and the demo ----------------------------------------------

std::vector<Finding> check_operators(const std::string& path, const Corpus* corpus) {
  ready_xml();
  CheckOptions options;
  CorpusRelationTypes types;
  if (corpus != nullptr) {
    check(read_corpus_relation_types(corpus->root(), types));
    options.corpus = &types;
  }
  const CheckReport report = check_operator_file(path, options);
  std::vector<Finding> findings;
  for (const CheckProblem& p : report.problems) {
    findings.push_back(Finding{p.file, p.line, severity_label(p.severity), lenient_utf8(p.text)});
  }
  return findings;
}

void copy_demo(const std::string& dest) {
  if (Status s = tessela::copy_demo(dest, module_share_folders()); !s.ok()) {
    throw Failure(
        Status::Error(s.message().rfind("--demo: ", 0) == 0 ? s.message().substr(8) : s.message()));
  }
}

}  // namespace tessela::python
