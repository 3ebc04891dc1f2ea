#include "corpus/annotation.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "corpus/codepage.h"
#include "corpus/diagnostics.h"
#include "corpus/text_file.h"
#include "corpus/xml_reader.h"

namespace {

// The five attributes of a relation, as read since the previous "R" end tag.
enum Field { kSdid, kSsent, kTdid, kTsent, kType, kFieldCount };
constexpr const char* kFieldNames[kFieldCount] = {"SDID", "SSENT", "TDID",
                                                  "TSENT", "TYPE"};

std::optional<Field> field_named(std::string_view name) {
  for (int f = 0; f < kFieldCount; ++f) {
    if (name == kFieldNames[f]) return static_cast<Field>(f);
  }
  return std::nullopt;
}

struct Relation {
  std::optional<std::string> values[kFieldCount];
};

// One end of a relation, checked and with its sentence taken.
struct End {
  int32_t document = 0;
  int32_t sentence = 0;
  const std::string* text = nullptr;  // into the loader's texts_, which are
                                      // node-based: later reads keep it valid
};

// A segmented text as read once for this load (or why it could not be).
struct SegmentedText {
  bool readable = false;
  std::string why;
  std::string path;
  std::vector<std::string> lines;
};

bool plain_file_name(const std::string& id) {
  return !id.empty() && id != "." && id != ".." &&
         id.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

class Loader {
 public:
  Loader(const std::string& path, const std::string& texts_folder,
         GrafoCST& graph, RelationCounts& counts)
      : path_(path), texts_folder_(texts_folder), graph_(graph),
        counts_(counts) {}

  bool run() {
    XmlReader reader(path_);
    Relation relation;
    for (;;) {
      switch (reader.next()) {
        case XmlReader::Event::kStart:
          read_attributes(reader, relation);
          break;
        case XmlReader::Event::kEnd:
          if (reader.name() == "R") {
            take(relation, reader.line());
            relation = Relation();
          }
          break;
        case XmlReader::Event::kText:
          break;
        case XmlReader::Event::kDone:
          return true;
        case XmlReader::Event::kFailed:
          error(quoted(path_) + ": " + reader.error());
          return false;
      }
    }
  }

 private:
  void read_attributes(XmlReader& reader, Relation& relation) {
    while (reader.next_attribute()) {
      std::optional<Field> field = field_named(reader.name());
      if (!field) continue;
      std::string value = utf8_to_cp1252(reader.text());
      if (*field == kType) count(value);
      relation.values[*field] = std::move(value);
    }
  }

  void count(const std::string& type) {
    for (size_t i = 0; i < kCountedRelationTypes.size(); ++i) {
      if (type == kCountedRelationTypes[i]) ++counts_[i];
    }
  }

  // Adds the relation when both its ends can be taken; otherwise refuses it
  // whole, so that no node or edge of it reaches the graph.
  void take(const Relation& relation, long line) {
    line_ = line;
    std::string missing;
    for (int f = 0; f < kFieldCount; ++f) {
      if (relation.values[f]) continue;
      if (!missing.empty()) missing += ", ";
      missing += in_quotes(kFieldNames[f]);
    }
    if (!missing.empty()) {
      bool several = missing.find(',') != std::string::npos;
      refuse((several ? "attributes " : "attribute ") + missing + " missing");
      return;
    }
    End source, target;
    if (!resolve(relation, kSdid, kSsent, source) ||
        !resolve(relation, kTdid, kTsent, target)) {
      return;
    }
    NoSENCST a = graph_.adicionar_no(source.sentence, source.document,
                                     *source.text);
    NoSENCST b = graph_.adicionar_no(target.sentence, target.document,
                                     *target.text);
    graph_.adicionar_aresta(a, b, *relation.values[kType]);
  }

  bool resolve(const Relation& relation, Field id_field, Field sentence_field,
               End& end) {
    const std::string& id = *relation.values[id_field];
    const std::string& number = *relation.values[sentence_field];
    std::string id_label = std::string(kFieldNames[id_field]) + " " + in_quotes(id);
    std::string number_label =
        std::string(kFieldNames[sentence_field]) + " " + in_quotes(number);
    if (!plain_file_name(id)) {
      return refuse(id_label + " is not a plain file name");
    }
    if (!document_number(id, id_label, end.document)) return false;
    if (!sentence_number(number, number_label, end.sentence)) return false;
    const SegmentedText& text = segmented_text(id);
    if (!text.readable) {
      return refuse(id_label + ": cannot read " + quoted(text.path) + ": " +
                    text.why);
    }
    if (static_cast<size_t>(end.sentence) > text.lines.size()) {
      return refuse(number_label + " is past the end of " + quoted(text.path) +
                    " (" + std::to_string(text.lines.size()) + " lines)");
    }
    end.text = &text.lines[static_cast<size_t>(end.sentence) - 1];
    return true;
  }

  // The run of digits from the identifier's second character.
  bool document_number(const std::string& id, const std::string& label,
                       int32_t& document) {
    size_t stop = 1;
    while (stop < id.size() && is_digit(id[stop])) ++stop;
    if (stop == 1) return refuse(label + " has no document number");
    std::string digits = id.substr(1, stop - 1);
    size_t slots = graph_.documentos.size();
    size_t value = 0;
    for (char c : digits) {
      value = value * 10 + static_cast<size_t>(c - '0');
      if (value > slots) break;  // also keeps the value from overflowing
    }
    if (value < 1 || value > slots) {
      return refuse(label + " names document " + digits + ", outside 1.." +
                    std::to_string(slots));
    }
    document = static_cast<int32_t>(value);
    return true;
  }

  bool sentence_number(const std::string& number, const std::string& label,
                       int32_t& sentence) {
    if (number.empty()) return refuse(label + " is not a number");
    int64_t value = 0;
    for (char c : number) {
      if (!is_digit(c)) return refuse(label + " is not a number");
      if (value <= INT32_MAX) value = value * 10 + (c - '0');
    }
    if (value > INT32_MAX) return refuse(label + " is too large");
    if (value < 1) return refuse(label + " is below 1");
    sentence = static_cast<int32_t>(value);
    return true;
  }

  const SegmentedText& segmented_text(const std::string& id) {
    auto [it, added] = texts_.try_emplace(id);
    SegmentedText& text = it->second;
    if (added) {
      text.path = texts_folder_ + id;
      text.readable = read_lines(text.path, text.lines, &text.why);
    }
    return text;
  }

  bool refuse(const std::string& why) {
    warn(quoted(path_) + ": line " + std::to_string(line_) +
         ": relation refused: " + why);
    return false;
  }

  const std::string& path_;
  const std::string& texts_folder_;
  GrafoCST& graph_;
  RelationCounts& counts_;
  // Each segmented text is read once per load; the graph keeps copies of
  // the sentences it takes, so these go with the loader.
  std::unordered_map<std::string, SegmentedText> texts_;
  long line_ = 0;
};

}  // namespace

bool load_annotations(const std::string& path, const std::string& texts_folder,
                      GrafoCST& graph, RelationCounts& counts) {
  return Loader(path, texts_folder, graph, counts).run();
}
