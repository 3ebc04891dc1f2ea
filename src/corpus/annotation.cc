#include "corpus/annotation.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/codepage.h"
#include "base/sha256.h"
#include "base/strings.h"
#include "text/encoding.h"
#include "xml/xml.h"

namespace tessela {

namespace {

// The five attributes of a relation, as read since the previous "R" end tag.
enum Field { kSdid, kSsent, kTdid, kTsent, kType, kFieldCount };
constexpr const char* kFieldNames[kFieldCount] = {"SDID", "SSENT", "TDID", "TSENT", "TYPE"};

std::optional<Field> field_named(std::string_view name) {
  // Every element of a file has attributes; most are none of the five.
  if (name.size() < 4 || name.size() > 5 || (name[0] != 'S' && name[0] != 'T')) {
    return std::nullopt;
  }
  for (int f = 0; f < kFieldCount; ++f) {
    if (name == kFieldNames[f]) return static_cast<Field>(f);
  }
  return std::nullopt;
}

// The values are kept from relation to relation, so that their room is
// made once for the whole file.
struct Relation {
  std::string values[kFieldCount];
  bool read[kFieldCount] = {};
  bool cut[kFieldCount] = {};
  // The TYPE read last as an index into kCountedRelationTypes, or
  // kNotCounted (set with it).
  size_t counted = 0;

  void clear() {
    for (int f = 0; f < kFieldCount; ++f) read[f] = cut[f] = false;
  }
};

constexpr size_t kNotCounted = kCountedRelationTypes.size();

// The index of a counted type, or kNotCounted; the lengths are compared
// first, and tell most names apart.
size_t counted_index(std::string_view type) {
  for (size_t i = 0; i < kCountedRelationTypes.size(); ++i) {
    const std::string_view name = kCountedRelationTypes[i];
    if (name.size() == type.size() && name == type) return i;
  }
  return kNotCounted;
}

// A document identifier as resolved: both ends of the relations of a file
// name the same few documents over and over.
struct KnownDocument {
  std::string id;
  int32_t document = 0;
  const TextLines* text = nullptr;
};

bool has_byte_above_127(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) > 127) return true;
  }
  return false;
}

// One end of a relation, checked: its sentence is a line of text.
struct End {
  int32_t document = 0;
  int32_t sentence = 0;
  const TextLines* text = nullptr;  // kept by the graph
};

// A segmented text as read once for this cluster, or why it could not be,
// with the relations that it cost.
struct SegmentedText {
  const TextLines* lines = nullptr;  // kept by the graph; null if unreadable
  std::string path;
  std::string why;
  bool machine = false;  // the machine failed the read, not the text
  int refused = 0;
  long first_line = 0;
  // What reading it found of its encoding, told by each pass that uses it
  // (only one pass's messages reach the caller).
  Diagnostics read_messages;
  bool told = false;
};

bool plain_file_name(const std::string& id) {
  if (id.empty() || id == "." || id == "..") return false;
  for (char c : id) {
    if (c == '/' || c == '\\' || c == '\0') return false;
  }
  return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The texts a load has read, shared by both passes over a file.
using TextTable = std::unordered_map<std::string, SegmentedText>;

// One pass over an annotation file, driven by the XML events.
class Pass {
 public:
  Pass(const std::string& path, const std::string& texts_folder, GrafoCST& graph,
       RelationCounts& counts, TextTable& texts, Diagnostics& diagnostics,
       const AnnotationOptions& options)
      : path_(path),
        texts_folder_(texts_folder),
        graph_(graph),
        counts_(counts),
        texts_(texts),
        diagnostics_(diagnostics),
        options_(options) {
    for (auto& [id, text] : texts_) {
      text.refused = 0;
      text.told = false;
    }
  }

  void on_start(std::string_view, std::span<const XmlAttribute> attributes, long line, bool) {
    for (const XmlAttribute& a : attributes) {
      std::optional<Field> field = field_named(a.name);
      if (!field) continue;
      // Converted only where the code page differs from ASCII.
      std::string& value = relation_.values[*field];
      if (has_byte_above_127(a.value)) {
        utf8_to_cp1252(a.value, value);
      } else {
        value.assign(a.value);
      }
      if (*field == kType) relation_.counted = a.cut ? kNotCounted : count(value, line);
      relation_.read[*field] = true;
      relation_.cut[*field] = a.cut;
    }
  }

  void on_end(std::string_view name, long line) {
    if (name != "R") return;
    ++relations_;
    take(line);
    relation_.clear();
  }

  void on_text(std::string_view, long) {}

  void on_problem(long line, std::string_view message) {
    diagnostics_.warn({path_, line}, message);
  }

  // Each other spelling of a counted type, once, with how many relations
  // it names: read as the counted type, or else left out of the counts and
  // the rules.
  void report_other_spellings() {
    std::vector<std::pair<long, const std::string*>> order;
    for (const auto& [type, o] : other_spellings_) order.emplace_back(o.first_line, &type);
    std::sort(order.begin(), order.end());
    for (const auto& [line, type] : order) {
      const OtherSpelling& o = other_spellings_.at(*type);
      const std::string counted = in_quotes(kCountedRelationTypes[*resembled_counted_type(*type)]);
      const std::string head =
          "TYPE " + shown(*type) + " (" + count_of(o.relations, "relation") + ")";
      if (options_.canonical_types) {
        diagnostics_.note({path_, line}, head + " is read as " + counted + " (--canonical-types)");
      } else {
        diagnostics_.warn({path_, line}, head + " is spelt otherwise than " + counted +
                                             ": it is not counted, and rules naming " + counted +
                                             " do not match it; --canonical-types reads it as " +
                                             counted);
      }
    }
  }

  // The texts that could not be read, once each, with what they cost.
  // What the whole pass comes to once the file was read: a text the
  // machine could not read fails the file.
  Status outcome() const {
    const SegmentedText* failed = nullptr;
    for (const auto& [id, t] : texts_) {
      if (t.machine && t.refused > 0 && (!failed || t.first_line < failed->first_line)) failed = &t;
    }
    if (failed) {
      return Status::ErrorAt(StatusCode::kMachine, failed->first_line,
                             "cannot read " + quoted_path(failed->path) + ": " + failed->why +
                                 "; the cluster cannot be read whole");
    }
    return Status();
  }

  AnnotationTally tally() const { return {relations_, taken_, {}}; }

  // The relations taken and held are added to the graph.
  void add_held() {
    // The nodes first, the source's before the target's, as the file names
    // them; then the edges, whose ends' counts are fetched meanwhile.
    for (HeldRelation& r : held_) {
      r.a = add_node(r.source);
      r.b = add_node(r.target);
      graph_.prefetch_counts(r.a);
      graph_.prefetch_counts(r.b);
    }
    for (const HeldRelation& r : held_) graph_.adicionar_aresta(r.a, r.b, r.type);
    held_.clear();
  }

  void report_unreadable_texts() {
    std::vector<const std::pair<const std::string, SegmentedText>*> unreadable;
    for (const auto& entry : texts_) {
      const SegmentedText& t = entry.second;
      if (t.lines == nullptr && t.refused > 0 && !t.machine) unreadable.push_back(&entry);
    }
    std::sort(unreadable.begin(), unreadable.end(), [](const auto* a, const auto* b) {
      return a->second.first_line < b->second.first_line;
    });
    for (const auto* entry : unreadable) {
      const SegmentedText& t = entry->second;
      diagnostics_.warn(
          {path_, t.first_line},
          "cannot read " + quoted_path(t.path) + ": " + t.why + "; " +
              (t.refused == 1 ? std::string("the relation that names ")
                              : "the " + std::to_string(t.refused) + " relations that name ") +
              shown(entry->first) + (t.refused == 1 ? " is" : " are") + " refused");
    }
  }

 private:
  // Counts a TYPE as it is read. With canonical types, another spelling of
  // a counted type is counted as that type and becomes its name. Returns
  // the counted type the name now is, or kNotCounted.
  size_t count(std::string& type, long line) {
    const size_t counted = counted_index(type);
    if (counted != kNotCounted) {
      ++counts_[counted];
      return counted;
    }
    // A file that spells a type otherwise spells it so over and over.
    if (type != last_other_) {
      last_other_ = type;
      last_resembled_ = resembled_counted_type(type);
    }
    if (last_resembled_) {
      OtherSpelling& o = other_spellings_[type];
      if (o.relations++ == 0) o.first_line = line;
      if (!options_.canonical_types) return kNotCounted;
      ++counts_[*last_resembled_];
      type = kCountedRelationTypes[*last_resembled_];
      return *last_resembled_;
    }
    // A type with a control character is refused with its relation.
    if (!has_control_characters(type) && unknown_types_.insert(type).second) {
      diagnostics_.warn({path_, line},
                        "TYPE " + shown(type) +
                            " is none of the 14 counted relation types; its relations are "
                            "taken but not counted");
    }
    return kNotCounted;
  }

  // The graph's number of counted type i, asked of it once.
  RelationType counted_type(size_t i) {
    if (!counted_types_[i]) counted_types_[i] = graph_.intern_type(kCountedRelationTypes[i]);
    return *counted_types_[i];
  }

  // Adds the relation when both its ends can be taken; otherwise refuses it
  // whole, so that no node or edge of it reaches the graph.
  void take(long line) {
    line_ = line;
    std::string missing;
    for (int f = 0; f < kFieldCount; ++f) {
      if (relation_.read[f]) continue;
      if (!missing.empty()) missing += ", ";
      missing += in_quotes(kFieldNames[f]);
    }
    if (!missing.empty()) {
      bool several = missing.find(',') != std::string::npos;
      refuse((several ? "attributes " : "attribute ") + missing + " missing");
      return;
    }
    for (int f = 0; f < kFieldCount; ++f) {
      if (relation_.cut[f]) {
        refuse("attribute " + in_quotes(kFieldNames[f]) + " would pass " +
               std::to_string(kMaxAttributeBytes) + " bytes once its entities are expanded");
        return;
      }
    }
    // A line end in a type would split the tag lines of the summary file
    // (numbers and file names are checked below); no counted type has one.
    if (relation_.counted == kNotCounted && has_control_characters(relation_.values[kType])) {
      refuse("TYPE " + shown(relation_.values[kType]) + " holds a control character");
      return;
    }
    End source, target;
    if (!resolve(kSdid, kSsent, 0, source) || !resolve(kTdid, kTsent, 1, target)) return;
    ++taken_;
    if (relation_.counted != kNotCounted) {
      hold({source, target, counted_type(relation_.counted)});
      return;
    }
    // A type the graph names as it goes: the relations before it reach the
    // graph first, so that every type keeps the number it had.
    add_held();
    const NodeId a = add_node(source);
    const NodeId b = add_node(target);
    graph_.adicionar_aresta(a, b, relation_.values[kType]);
  }

  // A relation checked, with its ends as numbers, waiting to reach the
  // graph with those taken just before it.
  struct HeldRelation {
    End source, target;
    RelationType type;
    NodeId a = kNoNode, b = kNoNode;  // their nodes, once made
  };
  // On a large cluster the graph's table of sentences lies far from the
  // bytes being read, and each end's look-up there would wait for memory:
  // the relations are added some at a time, once the look-ups of all of
  // them have been asked for ahead.
  static constexpr size_t kHeld = 32;

  void hold(const HeldRelation& r) {
    graph_.prefetch_node(r.source.document, r.source.sentence);
    graph_.prefetch_node(r.target.document, r.target.sentence);
    held_.push_back(r);
    if (held_.size() == kHeld) add_held();
  }

  NodeId add_node(const End& end) {
    return graph_.adicionar_no(end.sentence, end.document, *end.text,
                               static_cast<size_t>(end.sentence) - 1);
  }

  // "SDID "D1_a.txt"": an attribute and its value, for a message.
  std::string label(Field field) const {
    return std::string(kFieldNames[field]) + " " + shown(relation_.values[field]);
  }

  // Resolves one end of the relation (end_index 0 for the source, 1 for
  // the target). An identifier already resolved is not checked or looked up
  // again: only its sentence number is.
  bool resolve(Field id_field, Field sentence_field, int end_index, End& end) {
    const std::string& id = relation_.values[id_field];
    const std::string& number = relation_.values[sentence_field];
    const KnownDocument* known = find_known(id, end_index);
    if (known == nullptr) {
      if (!plain_file_name(id)) return refuse(label(id_field) + " is not a plain file name");
      if (!document_number(id, id_field, end.document)) return false;
      if (!sentence_number(number, sentence_field, end.sentence)) return false;
      SegmentedText& text = segmented_text(id);
      if (text.lines == nullptr) {
        if (text.refused++ == 0) text.first_line = line_;
        return false;
      }
      known = &remember(id, end.document, *text.lines, end_index);
    } else {
      end.document = known->document;
      if (!sentence_number(number, sentence_field, end.sentence)) return false;
    }
    if (static_cast<size_t>(end.sentence) > known->text->count()) {
      return refuse(label(sentence_field) + " is past the end of " +
                    quoted_path(texts_folder_ + id) + " (" + std::to_string(known->text->count()) +
                    " lines)");
    }
    end.text = known->text;
    return true;
  }

  // A resolved identifier, looked for first where this end found one last.
  const KnownDocument* find_known(const std::string& id, int end_index) {
    size_t& last = last_known_[end_index];
    if (last < known_.size() && known_[last].id == id) return &known_[last];
    for (size_t k = 0; k < known_.size(); ++k) {
      if (known_[k].id == id) {
        last = k;
        return &known_[k];
      }
    }
    return nullptr;
  }

  // Keeps a resolved identifier, in place of the one kept longest ago once
  // there are as many as a cluster usually has documents, and more.
  const KnownDocument& remember(const std::string& id, int32_t document, const TextLines& text,
                                int end_index) {
    constexpr size_t kKept = 16;
    size_t k = known_.size();
    if (k < kKept) {
      known_.emplace_back();
    } else {
      k = replaced_next_;
      replaced_next_ = (replaced_next_ + 1) % kKept;
    }
    known_[k].id.assign(id);
    known_[k].document = document;
    known_[k].text = &text;
    last_known_[end_index] = k;
    return known_[k];
  }

  // The run of digits from the identifier's second character.
  bool document_number(const std::string& id, Field field, int32_t& document) {
    size_t stop = 1;
    while (stop < id.size() && is_digit(id[stop])) ++stop;
    if (stop == 1) return refuse(label(field) + " has no document number");
    const std::string_view digits = std::string_view(id).substr(1, stop - 1);
    size_t slots = graph_.slots();
    size_t value = 0;
    for (char c : digits) {
      value = value * 10 + static_cast<size_t>(c - '0');
      if (value > slots) break;  // also keeps the value from overflowing
    }
    if (value < 1 || value > slots) {
      return refuse(label(field) + " names document " + abridged(digits) + ", outside 1.." +
                    std::to_string(slots));
    }
    document = static_cast<int32_t>(value);
    return true;
  }

  bool sentence_number(const std::string& number, Field field, int32_t& sentence) {
    if (number.empty()) return refuse(label(field) + " is not a number");
    int64_t value = 0;
    for (char c : number) {
      if (!is_digit(c)) return refuse(label(field) + " is not a number");
      if (value <= INT32_MAX) value = value * 10 + (c - '0');
    }
    if (value > INT32_MAX) return refuse(label(field) + " is too large");
    if (value < 1) return refuse(label(field) + " is below 1");
    sentence = static_cast<int32_t>(value);
    return true;
  }

  SegmentedText& segmented_text(const std::string& id) {
    auto [it, added] = texts_.try_emplace(id);
    SegmentedText& text = it->second;
    if (added) {
      text.path = texts_folder_ + id;
      std::string bytes;
      Status s = read_segmented_text(text.path, text.read_messages, bytes);
      if (s.ok()) {
        text.lines = &graph_.keep_text(std::make_unique<TextLines>(std::move(bytes)));
      } else {
        text.why = s.message();
        text.machine = s.code() == StatusCode::kMachine;
      }
    }
    if (!text.told) {
      diagnostics_.replay(text.read_messages);
      text.told = true;
    }
    return text;
  }

  // The text at path as read_text reads it, from the texts read already
  // when it is one of them.
  Status read_segmented_text(const std::string& path, Diagnostics& messages, std::string& text) {
    if (const std::vector<FolderFile>* read = options_.texts_read) {
      const auto found =
          std::lower_bound(read->begin(), read->end(), path,
                           [](const FolderFile& f, const std::string& p) { return f.path < p; });
      if (found != read->end() && found->path == path) {
        if (!found->status.ok()) return found->status;
        text = found->bytes;
        decode_text(text, options_.encoding, path, messages);
        return Status();
      }
    }
    return read_text(path, options_.max_text_bytes, options_.encoding, messages, text,
                     *options_.files);
  }

  bool refuse(const std::string& why) {
    diagnostics_.warn({path_, line_}, "relation refused: " + why);
    return false;
  }

  const std::string& path_;
  const std::string& texts_folder_;
  GrafoCST& graph_;
  RelationCounts& counts_;
  TextTable& texts_;
  Diagnostics& diagnostics_;
  const AnnotationOptions& options_;
  Relation relation_;
  std::vector<HeldRelation> held_;
  std::vector<KnownDocument> known_;
  size_t last_known_[2] = {0, 0};  // where the source's, the target's was found last
  size_t replaced_next_ = 0;
  std::optional<RelationType> counted_types_[kCountedRelationTypes.size()];
  std::set<std::string, std::less<>> unknown_types_;
  // The last type read that is not counted, and the counted type it is
  // another spelling of.
  std::string last_other_ = std::string(1, '\0');
  std::optional<size_t> last_resembled_;
  struct OtherSpelling {
    size_t relations = 0;
    long first_line = 0;
  };
  std::unordered_map<std::string, OtherSpelling> other_spellings_;
  long line_ = 0;
  size_t relations_ = 0;  // "R" elements ended
  size_t taken_ = 0;      // relations added to the graph
};

Status run_pass(XmlParser parser, const std::string& path, const std::string& texts_folder,
                GrafoCST& graph, RelationCounts& counts, TextTable& texts, Diagnostics& diagnostics,
                const AnnotationOptions& options, AnnotationTally& tally) {
  Pass pass(path, texts_folder, graph, counts, texts, diagnostics, options);
  XmlHandler handler = handler_for(pass);
  // The texts between the tags say nothing: the parser need not gather them.
  handler.text = nullptr;
  // The file is hashed as it is read, so that a run's record need not read
  // it again; every read through these operations is of this file.
  Sha256 digest;
  FileOps hashing = *options.files;
  if (options.hash_annotation) {
    hashing.read = [&digest, read = options.files->read](int fd, void* buffer, size_t size) {
      const ssize_t n = read(fd, buffer, size);
      if (n > 0) digest.update({static_cast<const char*>(buffer), static_cast<size_t>(n)});
      return n;
    };
  }
  Status s = read_xml(path, parser, handler, hashing);
  const bool read_whole = options.hash_annotation && s.ok() && parser != XmlParser::kReader;
  pass.add_held();
  pass.report_unreadable_texts();
  pass.report_other_spellings();
  if (s.ok()) s = pass.outcome();
  tally = pass.tally();
  if (read_whole) tally.sha256 = digest.final_hex();
  return s.in_file(path);
}

// The letters of a type name, lower-cased, without the spaces, hyphens and
// underscores that spellings of one type differ in.
std::string letters_of(std::string_view name) {
  std::string letters;
  for (char c : name) {
    if (c == ' ' || c == '-' || c == '_') continue;
    letters += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return letters;
}

}  // namespace

std::optional<size_t> resembled_counted_type(std::string_view name) {
  // Made once, read only: the letters of each counted type.
  static const std::array<std::string, kCountedRelationTypes.size()> kCountedLetters = [] {
    std::array<std::string, kCountedRelationTypes.size()> letters;
    for (size_t i = 0; i < letters.size(); ++i) letters[i] = letters_of(kCountedRelationTypes[i]);
    return letters;
  }();
  const std::string letters = letters_of(name);
  for (size_t i = 0; i < kCountedRelationTypes.size(); ++i) {
    if (name == kCountedRelationTypes[i]) return std::nullopt;
    if (letters == kCountedLetters[i]) return i;
  }
  return std::nullopt;
}

Status load_annotations(const std::string& path, const std::string& texts_folder, GrafoCST& graph,
                        RelationCounts& counts, Diagnostics& diagnostics,
                        const AnnotationOptions& options, AnnotationTally* tally) {
  TextTable texts;
  // What each parser's pass told and counted; only the pass that holds is
  // given to the caller.
  Diagnostics told[3];
  RelationCounts counted[3] = {};
  AnnotationTally tallied[3];
  const XmlPass pass = [&](XmlParser parser) {
    const size_t i = pass_index(parser);
    return run_pass(parser, path, texts_folder, graph, counted[i], texts, told[i], options,
                    tallied[i]);
  };
  // Gives the caller what the pass that holds told, tallied and counted.
  const auto hand_over = [&](XmlParser kept, Status s) {
    diagnostics.replay(told[pass_index(kept)]);
    if (tally) *tally = tallied[pass_index(kept)];
    if (s.ok()) {
      for (size_t i = 0; i < counts.size(); ++i) counts[i] += counted[pass_index(kept)][i];
    }
    return s;
  };
  // The plain reader first, into a graph that starts empty; a file it
  // leaves to libxml2 (or any failure, which libxml2's passes account for)
  // is read again from the start into an empty graph, without the texts
  // the graph kept.
  if (graph.node_count() == 0 && graph.edges().empty() && graph.type_count() == 0) {
    if (Status s = pass(XmlParser::kPlain); s.ok()) return hand_over(XmlParser::kPlain, s);
    texts.clear();
    graph = GrafoCST(graph.nro_colecao, static_cast<int32_t>(graph.slots()));
  }
  XmlParser kept;
  Status s = read_xml_with_fallback(pass, kept);
  return hand_over(kept, s);
}

}  // namespace tessela
