// The Python module tessela: the bindings of python/engine.h.
//
// Each call converts its Python arguments with the interpreter's lock held,
// releases the lock for the work (loading, ranking, scoring, checking), and
// takes it again to build the Python values. Texts come out as str, decoded
// from the code page, with the bytes beside them (.data); texts go in as
// str (encoded to the code page, '?' for a character it lacks), as bytes
// (taken as code-page bytes), or as a Sentence or a Reference.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <string>
#include <utility>
#include <vector>

#include "base/codepage.h"
#include "base/version.h"
#include "python/engine.h"
#include "text/encoding.h"
#include "xml/xml.h"

namespace py = pybind11;

namespace tessela::python {

namespace {

using Release = py::call_guard<py::gil_scoped_release>;

py::str decoded(std::string_view cp1252) { return py::str(cp1252_to_utf8(cp1252)); }

// tessela.Error, made once at import and held by the module, which outlives
// every call.
py::handle error_type;

// tessela.Error with its code, message, file, line and warnings.
void raise_failure(const Failure& f) {
  py::object error = error_type(f.message());
  error.attr("code") = f.code();
  error.attr("message") = f.message();
  error.attr("file") = f.file().empty() ? py::object(py::none()) : py::str(lenient_utf8(f.file()));
  error.attr("line") = f.line() > 0 ? py::object(py::int_(f.line())) : py::object(py::none());
  error.attr("warnings") = py::cast(f.warnings());
  PyErr_SetObject(error_type.ptr(), error.ptr());
}

TextEncoding encoding_of(const std::string& name) {
  std::optional<TextEncoding> encoding = encoding_named(name);
  if (!encoding) {
    throw Failure::usage("encoding: \"" + name + "\" is neither windows-1252 nor utf-8");
  }
  return *encoding;
}

// A text argument in the code page; a list or a tuple is one text a line.
std::string code_page_text(py::handle text) {
  if (py::isinstance<py::bytes>(text)) return text.cast<std::string>();
  if (py::isinstance<py::str>(text)) return utf8_to_cp1252(text.cast<std::string>());
  if (py::isinstance<SentenceValue>(text)) return text.cast<const SentenceValue&>().data;
  if (py::isinstance<ReferenceValue>(text)) return text.cast<const ReferenceValue&>().data;
  if (py::isinstance<py::list>(text) || py::isinstance<py::tuple>(text)) {
    std::string joined;
    bool first = true;
    for (py::handle line : text) {
      if (!first) joined += '\n';
      joined += code_page_text(line);
      first = false;
    }
    return joined;
  }
  throw py::type_error("a text is a str, bytes, a Sentence, a Reference or a list of them, not " +
                       std::string(py::str(py::type::of(text).attr("__name__"))));
}

using OptionalInt = std::optional<py::int_>;

// The decimal digits of an int, as the command line would give it; "" for
// None.
std::string number_text(const OptionalInt& value) {
  return value ? py::str(static_cast<py::handle>(*value)).cast<std::string>() : "";
}

// The list of measures as the command line gives it.
std::string measures_text(const py::object& measures) {
  if (measures.is_none()) return "";
  if (py::isinstance<py::str>(measures)) return measures.cast<std::string>();
  std::string joined;
  for (py::handle m : measures) joined += (joined.empty() ? "" : ",") + m.cast<std::string>();
  // An empty list is a list of no measure, which the parser refuses.
  return joined.empty() ? std::string(",") : joined;
}

using OptionalText = std::optional<std::string>;

ScoringRequest scoring_request(bool stem, const OptionalText& stopwords, const py::object& measures,
                               const std::string& references_combine, const OptionalInt& max_words,
                               bool equal_length, bool fill, const OptionalInt& bootstrap,
                               const OptionalInt& seed, const std::string& encoding) {
  ScoringRequest r;
  r.stem = stem;
  if (stopwords && stopwords->empty()) throw Failure::usage("stopwords: empty name");
  r.stopwords = stopwords.value_or("");
  r.measures = measures_text(measures);
  r.references_combine = references_combine;
  r.max_words = number_text(max_words);
  r.equal_length = equal_length;
  r.fill = fill;
  r.bootstrap = number_text(bootstrap);
  r.seed = number_text(seed);
  r.encoding = encoding_of(encoding);
  return r;
}

py::dict scores_dict(const std::vector<MeasureScore>& scores) {
  py::dict out;
  for (const MeasureScore& m : scores) out[py::str(m.measure)] = py::cast(m.score);
  return out;
}

py::dict rouge_function(const py::object& summary, const py::iterable& references, bool stem,
                        const OptionalText& stopwords, const py::object& measures,
                        const std::string& references_combine, const OptionalInt& max_words,
                        const py::object& fill, const std::string& encoding) {
  if (py::isinstance<py::str>(references) || py::isinstance<py::bytes>(references)) {
    throw py::type_error("references is a list of texts, not one text");
  }
  const std::string text = code_page_text(summary);
  std::vector<std::string> texts;
  for (py::handle r : references) texts.push_back(code_page_text(r));
  const ScoringRequest request =
      scoring_request(stem, stopwords, measures, references_combine, max_words, false,
                      !fill.is_none(), std::nullopt, std::nullopt, encoding);
  const std::string ranking = fill.is_none() ? "" : code_page_text(fill);
  std::vector<MeasureScore> scores;
  {
    py::gil_scoped_release release;
    scores = rouge(text, texts, request, ranking);
  }
  return scores_dict(scores);
}

std::string signature_function(bool stem, const OptionalText& stopwords, const py::object& measures,
                               const std::string& references_combine, const OptionalInt& max_words,
                               bool equal_length, bool fill, const OptionalInt& bootstrap,
                               const OptionalInt& seed, const std::string& encoding) {
  const ScoringRequest request =
      scoring_request(stem, stopwords, measures, references_combine, max_words, equal_length, fill,
                      bootstrap, seed, encoding);
  py::gil_scoped_release release;
  return signature(request);
}

std::shared_ptr<Corpus> open_corpus(const std::string& path, const OptionalText& operator_file,
                                    const std::string& encoding, int32_t slots,
                                    bool canonical_types, uint64_t max_input) {
  CorpusOptions options;
  options.operator_file = operator_file.value_or("");
  options.encoding = encoding_of(encoding);
  options.slots = slots;
  options.canonical_types = canonical_types;
  options.max_input_bytes = max_input;
  py::gil_scoped_release release;
  return Corpus::open(path, options);
}

std::string sentence_label(const SentenceValue& s) {
  return "D" + std::to_string(s.document) + "_S" + std::to_string(s.number);
}

py::str sentence_repr(const SentenceValue& s) {
  return py::str("Sentence({}, {!r})").format(sentence_label(s), decoded(s.data));
}

// A text's two faces: .text (str), .data (bytes) and str().
template <class Value>
void bind_text(py::class_<Value>& value) {
  value
      .def_property_readonly(
          "text", [](const Value& v) { return decoded(v.data); },
          "The text, decoded from the corpus's code page (Windows-1252).")
      .def_property_readonly(
          "data", [](const Value& v) { return py::bytes(v.data); },
          "The text as the programs write it: bytes in the code page.")
      .def("__str__", [](const Value& v) { return decoded(v.data); });
}

void bind_values(py::module_& m) {
  py::class_<SentenceValue> sentence(
      m, "Sentence", "A sentence of a cluster: its document, its number and its text.");
  bind_text(sentence);
  sentence
      .def_readonly("document", &SentenceValue::document,
                    "The document's slot number, as D<document> in the ranking files.")
      .def_readonly("number", &SentenceValue::number,
                    "The sentence's number in its document, as S<number>.")
      .def_readonly("words", &SentenceValue::words, "Its words, as the word budget counts them.")
      .def_property_readonly("label", &sentence_label,
                             "\"D<document>_S<number>\", as the ranking files name it.")
      .def("__repr__", &sentence_repr);

  py::class_<RelationValue>(m, "Relation", "A CST relation, as the loader took it.")
      .def_readonly("source", &RelationValue::source, "The Sentence it goes from (SDID, SSENT).")
      .def_readonly("target", &RelationValue::target, "The Sentence it goes to (TDID, TSENT).")
      .def_readonly("type", &RelationValue::type, "Its TYPE, as stored.")
      .def("__repr__", [](const RelationValue& r) {
        return "Relation(" + sentence_label(r.source) + " -> " + sentence_label(r.target) + ", " +
               r.type + ")";
      });

  py::class_<ReferenceValue> reference(
      m, "Reference", "A human summary of a cluster; the lines of its text are its sentences.");
  bind_text(reference);
  reference.def_readonly("name", &ReferenceValue::name, "Its file's name in the reference folder.")
      .def("__repr__", [](const ReferenceValue& r) { return "Reference(" + r.name + ")"; });

  py::class_<Finding>(m, "Finding", "A message of the library about a file.")
      .def_readonly("file", &Finding::file, "The file it concerns (\"\" when none).")
      .def_readonly("line", &Finding::line, "Its line, from 1; 0 for the file as a whole.")
      .def_readonly("severity", &Finding::severity, "\"error\", \"warning\" or \"note\".")
      .def_readonly("message", &Finding::message, "What is wrong, in the programs' words.")
      .def("__str__",
           [](const Finding& f) {
             std::string place = f.file.empty() ? "" : f.file + ":";
             if (!f.file.empty() && f.line > 0) place += std::to_string(f.line) + ":";
             return (place.empty() ? "" : place + " ") + f.severity + ": " + f.message;
           })
      .def("__repr__", [](const Finding& f) {
        return "Finding(" + f.severity + ", " + f.file + ":" + std::to_string(f.line) + ")";
      });

  py::class_<Score>(m, "Score", "Recall, precision and F of one measure.")
      .def_readonly("recall", &Score::recall, "The hits over the references' size.")
      .def_readonly("precision", &Score::precision,
                    "The hits over the summary's size (times the references, pooled).")
      .def_readonly("f", &Score::f, "2PR / (P + R); 0 where both are.")
      .def("__repr__", [](const Score& s) {
        return py::str("Score(recall={:.6f}, precision={:.6f}, f={:.6f})")
            .format(s.recall, s.precision, s.f);
      });
}

void bind_corpus(py::class_<Corpus, std::shared_ptr<Corpus>>& corpus) {
  corpus
      .def(py::init(&open_corpus), py::arg("path"), py::kw_only(),
           py::arg("operator_file") = py::none(), py::arg("encoding") = "windows-1252",
           py::arg("slots") = 5, py::arg("canonical_types") = false,
           py::arg("max_input") = kDefaultMaxInputBytes,
           "Opens the corpus at path. operator_file: the operator file, from the working\n"
           "folder (default: its operatorsv.xml; a corpus root has none unless given,\n"
           "from the current folder);\n"
           "encoding: of the segmented texts and the references, \"windows-1252\" or\n"
           "\"utf-8\" (tessela-batch --encoding); slots: the document slots of a cluster\n"
           "(--slots); canonical_types: read a TYPE spelt otherwise as the counted type\n"
           "(--canonical-types); max_input: the largest text read, in bytes (--max-input).\n"
           "Raises Error when path is neither a working folder nor a corpus root.")
      .def_property_readonly("folder", &Corpus::folder,
                             "The working folder, absolute; \"\" for a corpus root.")
      .def_property_readonly("root", &Corpus::root,
                             "The corpus root, absolute, to which \"Lumenar 3.0\" is glued.")
      .def_property_readonly("operator_file", &Corpus::operator_file,
                             "The operator file, absolute; \"\" when there is none.")
      .def("clusters", &Corpus::clusters, Release(),
           "The numbers of the clusters that have their annotation file, in order\n"
           "(tessela-batch --all).")
      .def("operators", &Corpus::operators, Release(),
           "The names of the operator file's operators, in file order.")
      .def(
          "cluster",
          [](const std::shared_ptr<Corpus>& self, int32_t n) { return Cluster::load(self, n); },
          Release(), py::arg("n"),
          "Loads cluster n (its relations and texts) as tessela-batch does. Raises Error\n"
          "when its annotation file is missing or broken, or every relation is refused;\n"
          "the loader's warnings are then the error's .warnings, and otherwise the\n"
          "cluster's .warnings.");
}

void bind_cluster(py::class_<Cluster>& cluster) {
  cluster.def_property_readonly("number", &Cluster::number, "The cluster's number N.")
      .def_property_readonly("warnings", &Cluster::warnings,
                             "What the loader warned of, as a list of Finding.")
      .def(
          "relation_counts",
          [](const Cluster& c) {
            py::dict counts;
            for (size_t i = 0; i < kCountedRelationTypes.size(); ++i) {
              counts[py::str(std::string(kCountedRelationTypes[i]))] = c.counts()[i];
            }
            return counts;
          },
          "The counted relation types and how many relations of each the file holds,\n"
          "in the order of xrel.txt.")
      .def("sentences", &Cluster::sentences, Release(),
           "The sentences the relations name, document by document, each in the order\n"
           "the annotation first names it.")
      .def("relations", &Cluster::relations, Release(),
           "Every relation the loader took, in file order.")
      .def("references", &Cluster::references, Release(),
           "The human summaries: every visible file of the cluster's Sumarios/ folder,\n"
           "in the order tessela-eval reads them.")
      .def("ranking", &Cluster::ranking, Release(), py::kw_only(),
           py::arg("operators") = std::vector<std::string>(),
           "The final ranking, as Ranque_Final.txt lists it: the sentences not removed,\n"
           "after the operators named (in order) and then \"Redundancy\". Raises Error\n"
           "when the operator file cannot be read whole or has no operator of a name.")
      .def("summary", &Cluster::summary, Release(), py::kw_only(), py::arg("rate") = 0.3,
           py::arg("operators") = std::vector<std::string>(), py::arg("fill_budget") = false,
           "The summary's sentences, as resCluster<N>v1._TC<rate>.txt holds them, for\n"
           "the compression rate (tessela-batch --rate), the operators (--operator) and\n"
           "fill_budget (--fill-budget).");
}

void bind_functions(py::module_& m) {
  m.def("rouge", &rouge_function, py::arg("summary"), py::arg("references"), py::kw_only(),
        py::arg("stem") = false, py::arg("stopwords") = py::none(),
        py::arg("measures") = py::none(), py::arg("references_combine") = "pooled",
        py::arg("max_words") = py::none(), py::arg("fill") = py::none(),
        py::arg("encoding") = "windows-1252",
        "ROUGE of summary against references, as tessela-eval scores a cluster: a\n"
        "dict from each measure's name (rouge1, ...) to its Score. A text is a str, bytes\n"
        "in the code page, a Sentence, a Reference or a list of them (one a line); each\n"
        "line of the summary is a sentence. The options are tessela-eval's: stem\n"
        "(--stem), stopwords (--stopwords: a file, or the name of an installed list such\n"
        "as \"pt\"), measures (a list or a comma-separated str, --measures),\n"
        "references_combine (--references-combine), max_words (--max-words), fill (the\n"
        "run's final ranking, cluster.ranking(...), which a summary shorter than max_words\n"
        "is continued from: --fill), encoding (of a stop word file, --encoding). Raises Error with "
        "code \"usage\" for a value\n"
        "tessela-eval refuses, and for a reference without words.");
  m.def("signature", &signature_function, py::kw_only(), py::arg("stem") = false,
        py::arg("stopwords") = py::none(), py::arg("measures") = py::none(),
        py::arg("references_combine") = "pooled", py::arg("max_words") = py::none(),
        py::arg("equal_length") = false, py::arg("fill") = false, py::arg("bootstrap") = py::none(),
        py::arg("seed") = py::none(), py::arg("encoding") = "windows-1252",
        "The signature tessela-eval prints for these options (rouge's, with fill=True for\n"
        "--fill, and equal_length --equal-length, bootstrap --bootstrap, seed --seed): the\n"
        "one line that says how scores were made.");
  m.def("check_operators", &check_operators, Release(), py::arg("path"),
        py::arg("corpus") = py::none(),
        "tessela-check's findings on the operator file at path, as a list of Finding, in\n"
        "line order; with corpus, also against its annotation files (tessela-check\n"
        "--corpus). Relative paths are taken from the current folder.");
  m.def("copy_demo", &copy_demo, Release(), py::arg("dest"),
        "Copies the demo working folder installed with the module to dest, which must\n"
        "not exist or be empty (tessela-batch --demo).");
}

}  // namespace

}  // namespace tessela::python

PYBIND11_MODULE(tessela, m) {
  using namespace tessela;
  using namespace tessela::python;
  m.doc() =
      "Tessela's summarizer, scorer and checker, the same library as its programs':\n"
      "every ranking, summary and score equals what tessela-batch writes and\n"
      "tessela-eval prints for the same options.";
  init_xml();
  error_type = py::handle(
      PyErr_NewExceptionWithDoc("tessela.Error",
                                "A failure of the library: .code (\"cannot_open\", \"malformed\", "
                                "\"usage\", ...), .message, .file and .line (None when not "
                                "known), .warnings (a list of Finding).",
                                nullptr, nullptr));
  m.attr("Error") = error_type;
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const Failure& f) {
      raise_failure(f);
    }
  });
  m.attr("__version__") = std::string(tessela_version());
  bind_values(m);
  // Both classes are known before either's methods are, so that each
  // signature names the other as Python sees it.
  py::class_<Corpus, std::shared_ptr<Corpus>> corpus(
      m, "Corpus",
      "A corpus: a working folder (which names its corpus root in Corpus_root_folder.txt,\n"
      "and holds operatorsv.xml) or a corpus root (the folder that holds \"Lumenar 3.0\").\n"
      "Read only once made: any thread may use it.");
  py::class_<Cluster> cluster(
      m, "Cluster",
      "One loaded cluster (Corpus.cluster makes it). Its calls release the interpreter's\n"
      "lock; two calls on one cluster from two threads are taken one after the other,\n"
      "calls on distinct clusters run at once.");
  bind_corpus(corpus);
  bind_cluster(cluster);
  bind_functions(m);
}
