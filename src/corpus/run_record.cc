/*
 * Turns the record of a run into JSON text and back, and lists the files the run read with their
 * SHA-256 digests. Writing goes from cluster_input_digests through run_input_list into a RunRecord
 * and then run_record_json. Reading goes from read_run_record through parse_run_record to
 * read_members, which pulls each member out by name and keeps the first error. Both directions
 * must agree member by member: what the writer leaves out or writes as null, the reader has to
 * take as the field's default or as an empty string. An empty digest stands throughout for a file
 * that could not be read.
 */
#include "corpus/run_record.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "base/codepage.h"
#include "base/json.h"
#include "base/sha256.h"
#include "base/strings.h"
#include "corpus/corpus.h"
#include "files/text_file.h"

namespace tessela {

namespace {

std::string quoted(std::string_view bytes) { return json_quoted(lenient_utf8(bytes)); }

std::string boolean(bool value) { return value ? "true" : "false"; }

// With cp1252 set the items are taken as code page bytes and converted; otherwise they go through
// lenient_utf8. Only the operators are written the first way, and read_members converts just those
// back.
std::string string_list(const std::vector<std::string>& items, bool cp1252) {
  std::string out = "[";
  for (size_t k = 0; k < items.size(); ++k) {
    out +=
        (k == 0 ? "" : ", ") + (cp1252 ? json_quoted(cp1252_to_utf8(items[k])) : quoted(items[k]));
  }
  return out + "]";
}

// Reads the members of a record, each by name, into their fields; the
// first that is missing or wrong is the error.
class Members {
 public:
  // Keeps a reference, so the parsed JSON value must outlive this object.
  explicit Members(const JsonValue& object) : object_(object) {}

  const Status& status() const { return status_; }

  // Once an error is set this returns null without looking, so a caller can ask for member after
  // member without checking and the first error survives. A null result means that the caller's
  // field is to be left as it was.
  const JsonValue* get(const char* name, JsonValue::Type type, const char* kind) {
    if (!status_.ok()) return nullptr;
    const JsonValue* v = object_.find(name);
    if (v == nullptr) {
      status_ = Status::Error("the member \"" + std::string(name) + "\" is missing");
    } else if (v->type != type) {
      status_ = wrong(name, kind);
      v = nullptr;
    }
    return v;
  }

  void text(const char* name, std::string& out) {
    if (const JsonValue* v = get(name, JsonValue::Type::kString, "a string")) out = v->text;
  }

  // A string, or null for the empty one.
  void text_or_null(const char* name, std::string& out) {
    // A missing member is not taken for null: it falls through to text(), which reports it as
    // missing.
    if (!status_.ok()) return;
    const JsonValue* v = object_.find(name);
    if (v != nullptr && v->type == JsonValue::Type::kNull) {
      out.clear();
      return;
    }
    text(name, out);
  }

  void flag(const char* name, bool& out) {
    if (const JsonValue* v = get(name, JsonValue::Type::kBool, "true or false")) out = v->boolean;
  }

  // A member that records of earlier versions lack: out keeps its default
  // when it is missing.
  bool present(const char* name) const { return status_.ok() && object_.find(name) != nullptr; }

  void whole(const char* name, int64_t low, int64_t high, int64_t& out) {
    const JsonValue* v = get(name, JsonValue::Type::kNumber, "a whole number");
    if (v == nullptr) return;
    const std::string& t = v->text;
    char* end = nullptr;
    // strtoll reports overflow only through errno and does not clear it, so a value left by an
    // earlier call would look like a failure here.
    errno = 0;
    long long value = std::strtoll(t.c_str(), &end, 10);
    // The end check refuses numbers that are valid JSON but not plain integers: for "1.5" or "1e3"
    // strtoll stops after the 1, short of the end of the text.
    if (errno != 0 || end != t.c_str() + t.size() || value < low || value > high) {
      status_ =
          wrong(name, "a whole number from " + std::to_string(low) + " to " + std::to_string(high));
      return;
    }
    out = value;
  }

  // When an item is not a string, out is left holding the items before it; parse_run_record throws
  // the half-read record away.
  void strings(const char* name, std::vector<std::string>& out) {
    const JsonValue* v = get(name, JsonValue::Type::kArray, "a list of strings");
    if (v == nullptr) return;
    out.clear();
    for (const JsonValue& item : v->items) {
      if (item.type != JsonValue::Type::kString) {
        status_ = wrong(name, "a list of strings");
        return;
      }
      out.push_back(item.text);
    }
  }

  // Only builds the message; it takes effect when it is assigned to status_ or handed to fail().
  Status wrong(const char* name, const std::string& kind) const {
    return Status::Error("the member \"" + std::string(name) + "\" is not " + kind);
  }

  // Keeps an earlier error, and an OK status passed in changes nothing, so the result of a check
  // can be handed over without testing it first.
  void fail(Status s) {
    if (status_.ok()) status_ = std::move(s);
  }

 private:
  const JsonValue& object_;
  Status status_;
};

// Uppercase digits are refused. Digests are compared as plain strings elsewhere, so one digest
// must have one spelling.
bool is_sha256(const std::string& text) {
  if (text.size() != 64) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// The inputs member: a list of {"cluster"?, "path", "sha256"} objects.
Status read_inputs(const JsonValue& list, std::vector<InputDigest>& inputs) {
  const Status wrong = Status::Error(
      "the member \"inputs\" is not a list of objects with a \"path\" and a \"sha256\" of 64 "
      "hexadecimal digits or null");
  if (list.type != JsonValue::Type::kArray) return wrong;
  for (const JsonValue& item : list.items) {
    if (item.type != JsonValue::Type::kObject) return wrong;
    InputDigest d;
    const JsonValue* path = item.find("path");
    const JsonValue* sha = item.find("sha256");
    const JsonValue* cluster = item.find("cluster");
    // The sha256 member must be there even when the digest is unknown; null then says so and
    // leaves d.sha256 empty.
    if (path == nullptr || path->type != JsonValue::Type::kString || sha == nullptr) return wrong;
    d.path = path->text;
    if (sha->type == JsonValue::Type::kString && is_sha256(sha->text)) {
      d.sha256 = sha->text;
    } else if (sha->type != JsonValue::Type::kNull) {
      return wrong;
    }
    if (cluster != nullptr) {
      // Without a cluster member the entry keeps 0 and belongs to the whole run. A written 0 is
      // refused, as input_list leaves the member out in that case.
      std::optional<int32_t> n;
      if (cluster->type == JsonValue::Type::kNumber) n = parse_int32(cluster->text);
      if (!n || *n < 1) return wrong;
      d.cluster = *n;
    }
    inputs.push_back(std::move(d));
  }
  return Status();
}

// The order of the calls decides which error is reported when several members are wrong. After an
// error the remaining calls do nothing useful, and r is then only partly filled.
void read_members(Members& m, RunRecord& r) {
  m.text("program", r.program);
  if (m.status().ok() && r.program != kRunRecordProgram) {
    m.fail(
        Status::Error("it is the record of " + shown(r.program) + ", not of " + kRunRecordProgram));
  }
  m.text("version", r.version);
  m.strings("command_line", r.command_line);
  m.text("label", r.label);
  if (m.status().ok() && (r.label.empty() || has_control_characters(r.label))) {
    m.fail(m.wrong("label", "a name without control characters"));
  }
  // Wide locals let whole() check the range before anything is narrowed. They stay 0 when reading
  // fails, so the casts at the end are defined in either case.
  int64_t first = 0, last = 0, slots = 0, max_input = 0;
  m.whole("first", INT32_MIN, INT32_MAX, first);
  m.whole("last", INT32_MIN, INT32_MAX, last);
  m.strings("operators", r.operators);
  // Undoes the conversion string_list made, so the names are again in the code page that RunRecord
  // promises.
  for (std::string& op : r.operators) op = utf8_to_cp1252(op);
  if (const JsonValue* v = m.get("rate", JsonValue::Type::kNumber, "a number")) {
    char* end = nullptr;
    float rate = std::strtof(v->text.c_str(), &end);
    // The range is tested on the float, after rounding: 1.00000001 becomes 1 and passes, while
    // 1e-60 becomes 0 and is refused. The negated form would also refuse a NaN.
    if (end != v->text.c_str() + v->text.size() || !(rate > 0 && rate <= 1)) {
      m.fail(m.wrong("rate", "a number above 0 and at most 1"));
    }
    r.rate = rate;
  }
  m.whole("slots", 1, INT32_MAX, slots);
  m.flag("fill_budget", r.fill_budget);
  m.flag("rerank", r.rerank);
  m.flag("explain", r.explain);
  m.flag("graph", r.graph);
  // Read as a signed number, so INT64_MAX is the largest value accepted and the cast to uint64_t
  // below cannot meet a negative one.
  m.whole("max_input_bytes", 0, INT64_MAX, max_input);
  if (m.present("canonical_types")) m.flag("canonical_types", r.canonical_types);
  // Pairs each member name with the field it fills. A record without the member keeps the field's
  // default.
  for (auto [name, out] :
       {std::pair{"encoding", &r.encoding}, std::pair{"output_encoding", &r.output_encoding}}) {
    if (!m.present(name)) continue;
    m.text(name, *out);
    if (m.status().ok() && *out != "windows-1252" && *out != "utf-8") {
      m.fail(m.wrong(name, "\"windows-1252\" or \"utf-8\""));
    }
  }
  m.text("corpus_root", r.corpus_root);
  m.text("operator_file", r.operator_file);
  m.text_or_null("operator_file_sha256", r.operator_file_sha256);
  if (m.status().ok() && !r.operator_file_sha256.empty() && !is_sha256(r.operator_file_sha256)) {
    m.fail(m.wrong("operator_file_sha256", "64 hexadecimal digits or null"));
  }
  if (m.present("inputs"))
    m.fail(read_inputs(*m.get("inputs", JsonValue::Type::kArray, "a list"), r.inputs));
  if (m.present("finished")) m.flag("finished", r.finished);
  // The bounds given to whole() above lie within int32_t, so these casts lose nothing.
  r.first = static_cast<int32_t>(first);
  r.last = static_cast<int32_t>(last);
  r.slots = static_cast<int32_t>(slots);
  r.max_input_bytes = static_cast<uint64_t>(max_input);
}

// The inputs, an object a line.
std::string input_list(const std::vector<InputDigest>& inputs) {
  // Lays out one object a line, indented to sit inside the record. The cluster is left out when it
  // is 0 and an empty digest becomes null, which read_inputs turns back into 0 and the empty
  // string.
  std::string out = "[";
  for (size_t k = 0; k < inputs.size(); ++k) {
    const InputDigest& d = inputs[k];
    out += (k == 0 ? "\n    {" : ",\n    {");
    if (d.cluster != 0) out += "\"cluster\": " + std::to_string(d.cluster) + ", ";
    out += "\"path\": " + quoted(d.path) +
           ", \"sha256\": " + (d.sha256.empty() ? std::string("null") : quoted(d.sha256)) + "}";
  }
  return out + "\n  ]";
}

// An empty result means the read failed. A file of no bytes still has a digest of 64 digits, so
// the two cases cannot be confused.
std::string file_sha256(const std::string& path, uint64_t max_bytes) {
  std::string bytes;
  if (!read_file(path, max_bytes, bytes).ok()) return "";
  return sha256_hex(bytes);
}

}  // namespace

// Tries one more significant digit until the text reads back as the same float. For 0.25 one digit
// gives "0.2", which differs, and two give "0.25", which matches. Nine digits are enough to tell
// any two floats apart, so the loop need not go further.
std::string rate_decimal(float rate) {
  char text[32];
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(rate));
    if (std::strtof(text, nullptr) == rate) break;
  }
  return text;
}

std::vector<InputDigest> cluster_input_digests(const std::string& root, int32_t cluster,
                                               const std::string& annotation_sha256,
                                               const std::vector<FolderFile>* texts, bool rerank,
                                               uint64_t max_bytes) {
  std::vector<InputDigest> inputs;
  const std::string annotation = annotation_path(root, cluster);
  inputs.push_back(
      {cluster, annotation,
       annotation_sha256.empty() ? file_sha256(annotation, max_bytes) : annotation_sha256});
  // Declared outside the if below because texts may be pointed at it and is used after that block
  // ends.
  std::vector<FolderFile> read_now;
  if (texts == nullptr &&
      read_visible_files(segmented_texts_folder(root, cluster), max_bytes, read_now).ok()) {
    texts = &read_now;
  }
  if (texts != nullptr) {
    for (const FolderFile& t : *texts) inputs.push_back({cluster, t.path, t.sha256});
  }
  // The external ranking is read from the working folder, by this name.
  if (rerank) {
    const std::string ranking = "Debug" + std::to_string(cluster) + ".txt";
    inputs.push_back({cluster, ranking, file_sha256(ranking, max_bytes)});
  }
  return inputs;
}

std::vector<InputDigest> run_input_list(const std::string& operator_file,
                                        const std::string& operator_file_sha256,
                                        std::vector<InputDigest> clusters, uint64_t max_bytes) {
  std::vector<InputDigest> inputs;
  // Room for the two entries of the whole run, which come before those of the clusters and carry
  // cluster 0.
  inputs.reserve(clusters.size() + 2);
  inputs.push_back({0, kCorpusRootFile, file_sha256(kCorpusRootFile, max_bytes)});
  inputs.push_back({0, operator_file, operator_file_sha256});
  std::move(clusters.begin(), clusters.end(), std::back_inserter(inputs));
  return inputs;
}

// Entries with cluster 0 are checked whatever clusters are given. The recorded paths are opened as
// they stand, so relative ones need the process to be in the run's working folder.
std::vector<InputDigest> changed_inputs(const RunRecord& record,
                                        const std::vector<int32_t>& clusters, uint64_t max_bytes) {
  std::vector<InputDigest> changed;
  for (const InputDigest& d : record.inputs) {
    if (d.cluster != 0 &&
        std::find(clusters.begin(), clusters.end(), d.cluster) == clusters.end()) {
      continue;
    }
    const std::string now = file_sha256(d.path, max_bytes);
    // The empty test is needed as well: a file that was unreadable during the run and still is
    // would have two equal, empty digests and pass as unchanged.
    if (now.empty() || now != d.sha256) changed.push_back(d);
  }
  return changed;
}

std::string run_record_json(const RunRecord& r) {
  std::string out = "{\n";
  // Each member ends with a comma except the one passed as last, so exactly one call must set it.
  auto member = [&out](const char* name, const std::string& value, bool last = false) {
    out += "  \"" + std::string(name) + "\": " + value + (last ? "\n" : ",\n");
  };
  member("program", quoted(r.program));
  member("version", quoted(r.version));
  member("command_line", string_list(r.command_line, false));
  member("label", quoted(r.label));
  member("first", std::to_string(r.first));
  member("last", std::to_string(r.last));
  member("operators", string_list(r.operators, true));
  member("rate", rate_decimal(r.rate));
  member("slots", std::to_string(r.slots));
  member("fill_budget", boolean(r.fill_budget));
  member("rerank", boolean(r.rerank));
  member("explain", boolean(r.explain));
  member("graph", boolean(r.graph));
  member("max_input_bytes", std::to_string(r.max_input_bytes));
  member("canonical_types", boolean(r.canonical_types));
  member("encoding", quoted(r.encoding));
  member("output_encoding", quoted(r.output_encoding));
  member("corpus_root", quoted(r.corpus_root));
  member("operator_file", quoted(r.operator_file));
  // Which member closes the object depends on what follows. A finished run without inputs ends
  // here, a finished run with inputs ends at "inputs", and an unfinished one ends at "finished".
  member("operator_file_sha256",
         r.operator_file_sha256.empty() ? "null" : quoted(r.operator_file_sha256),
         r.inputs.empty() && r.finished);
  if (!r.inputs.empty()) member("inputs", input_list(r.inputs), r.finished);
  if (!r.finished) member("finished", "false", true);
  return out + "}\n";
}

Status parse_run_record(std::string_view json, RunRecord& record) {
  JsonValue value;
  if (Status s = parse_json(json, value); !s.ok()) return s.context("not JSON");
  if (value.type != JsonValue::Type::kObject) return Status::Error("it is not a JSON object");
  // Filled apart from the caller's record, which is therefore unchanged when parsing fails.
  RunRecord read;
  Members members(value);
  read_members(members, read);
  if (!members.status().ok()) return members.status();
  record = std::move(read);
  return Status();
}

Status read_run_record(const std::string& folder, std::optional<RunRecord>& record,
                       const FileOps& files) {
  // Emptied first, so that after a failure or a folder without a record the caller does not see a
  // value from before.
  record.reset();
  // Trailing slashes are dropped so that the path in messages has one separator: "out//" gives
  // "out/run.json".
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  path += "/";
  path += kRunRecordFile;
  struct stat info;
  // Only ENOENT counts as having no record; any other failure goes on to the read, which reports
  // it. Links are not followed, so a link whose target is gone is an error and not a missing
  // record.
  if (files.stat(AT_FDCWD, path.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
    return Status();
  }
  std::string bytes;
  if (Status s = read_file(path, kMaxRunRecordBytes, bytes, files); !s.ok()) {
    return s.context(quoted_path(path) + ": cannot read the run's record");
  }
  RunRecord read;
  if (Status s = parse_run_record(bytes, read); !s.ok()) {
    return s.context("not a record of tessela-batch").in_file(path);
  }
  // Tested after parsing, because the message quotes the record's own command line. The record is
  // not handed out in this case.
  if (!read.finished) {
    return Status::Error(
        quoted_path(path) + ": the run that writes " + quoted_path(folder) +
        " has not finished: it is still going on, or it was stopped or failed part way, so the " +
        "folder may hold clusters of an earlier run; finish it by running again, in its working " +
        "folder: " + shell_words(read.command_line));
  }
  record = std::move(read);
  return Status();
}

std::vector<std::string> made_otherwise(const RunRecord& a, const RunRecord& b) {
  std::vector<std::string> differences;
  // The value of b is passed and printed before that of a, so the calls below must keep that
  // order.
  auto differ = [&differences](bool same, const std::string& what, const std::string& in_b,
                               const std::string& in_a) {
    if (!same) differences.push_back(what + " " + in_b + " against " + in_a);
  };
  auto on = [](bool v) { return std::string(v ? "on" : "off"); };
  // Shows the first 12 digits only, while the comparison uses the whole digest. Two unknown
  // digests are equal and give no difference.
  auto sha = [](const std::string& h) {
    return h.empty() ? std::string("unknown") : h.substr(0, 12);
  };
  differ(a.version == b.version, "version", shown(b.version), shown(a.version));
  // Compared exactly as floats. Since rate_decimal gives text that reads back as the same float,
  // two rates that differ also print differently.
  differ(a.rate == b.rate, "rate", rate_decimal(b.rate), rate_decimal(a.rate));
  differ(a.slots == b.slots, "slots", std::to_string(b.slots), std::to_string(a.slots));
  differ(a.fill_budget == b.fill_budget, "fill-budget", on(b.fill_budget), on(a.fill_budget));
  differ(a.rerank == b.rerank, "rerank", on(b.rerank), on(a.rerank));
  differ(a.canonical_types == b.canonical_types, "canonical-types", on(b.canonical_types),
         on(a.canonical_types));
  differ(a.encoding == b.encoding, "encoding", b.encoding, a.encoding);
  differ(a.output_encoding == b.output_encoding, "output-encoding", b.output_encoding,
         a.output_encoding);
  differ(a.corpus_root == b.corpus_root, "corpus root", shown(b.corpus_root), shown(a.corpus_root));
  differ(a.operator_file_sha256 == b.operator_file_sha256, "operator file SHA-256",
         sha(b.operator_file_sha256), sha(a.operator_file_sha256));
  return differences;
}

}  // namespace tessela
