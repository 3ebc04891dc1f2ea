// The two XML parsers against each other: the same bytes read by the
// streaming parser and by the pull reader must be well-formed for both or
// for neither, and, when both read them, give the same events (starts with
// their attributes and whether they were empty-element tags, ends, texts).
//
// Events are compared only where the parsers are meant to agree: the
// reader does not expand entities in text, so a document that declares or
// uses an entity is left out, and so is one with a CDATA section. What the
// document holds is asked of libxml2's own tree of it, which sees through
// any encoding. Lines are not compared, and neither are the events before a
// failure, which the reader may stop short of.
//
// Both parsers are libxml2's push parser fed a part of the input at a
// time, 32 KB for the streaming parser and 512 bytes for the reader, and
// a few of its checks see only the part at hand: a "]]>" in a text that
// falls across a part's end passes, and a '>' inside a document type's
// long literal is taken for its end. Where the two verdicts differ, the
// streaming parser's (the loader's) is held to libxml2's parse of the
// whole input at once.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_util.h"
#include "xml/xml.h"

namespace tessela {
namespace {

// Each event as one string, in order.
class Recorder {
 public:
  void on_start(std::string_view name, std::span<const XmlAttribute> attributes, long, bool empty) {
    std::string e = "start " + quoted_bytes(name);
    for (const XmlAttribute& a : attributes) {
      e += ' ' + quoted_bytes(a.name) + '=' + quoted_bytes(a.value);
    }
    if (empty) e += " (empty)";
    events.push_back(std::move(e));
  }
  void on_end(std::string_view name, long) { events.push_back("end " + quoted_bytes(name)); }
  void on_text(std::string_view text, long) { events.push_back("text " + quoted_bytes(text)); }
  void on_problem(long, std::string_view) {}

  std::vector<std::string> events;

 private:
  // Printable whatever the bytes, so that a finding shows where the two
  // sequences part.
  static std::string quoted_bytes(std::string_view s) {
    std::string out = "\"";
    for (unsigned char c : s) {
      if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
        out += static_cast<char>(c);
      } else {
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        out += hex;
      }
    }
    return out + '"';
  }
};

struct Reading {
  bool ok = false;
  std::string message;
  std::vector<std::string> events;
};

Reading read_with(const std::string& path, XmlParser parser) {
  Recorder recorder;
  Status s = read_xml(path, parser, handler_for(recorder));
  return {s.ok(), s.message(), std::move(recorder.events)};
}

// CDATA sections, and references to entities that the document leaves
// undeclared (possible once it names an external DTD, which is never
// read): the streaming parser passes over such a reference inside a text,
// and the reader ends the text there.
bool has_cdata_or_reference(const xmlNode* node) {
  for (; node != nullptr; node = node->next) {
    if (node->type == XML_CDATA_SECTION_NODE || node->type == XML_ENTITY_REF_NODE) return true;
    if (has_cdata_or_reference(node->children)) return true;
  }
  return false;
}

// Whether the document declares or uses an entity, or holds a CDATA
// section; true as well when libxml2 cannot build its tree, so that such
// a document is never compared.
bool outside_the_comparison(const uint8_t* data, size_t size) {
  xmlDocPtr doc =
      xmlReadMemory(reinterpret_cast<const char*>(data), static_cast<int>(size), nullptr, nullptr,
                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (doc == nullptr) return true;
  const xmlDtd* dtd = doc->intSubset;
  const bool declares = dtd != nullptr && (dtd->entities != nullptr || dtd->pentities != nullptr);
  const bool other = has_cdata_or_reference(doc->children);
  xmlFreeDoc(doc);
  return declares || other;
}

}  // namespace
}  // namespace tessela

using namespace tessela;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enter_private_folder();
  init_xml();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzz::private_path("input.xml");
  fuzz::put_file(path, data, size);
  const Reading streaming = read_with(path, XmlParser::kStreaming);
  const Reading reader = read_with(path, XmlParser::kReader);
  if (streaming.ok != reader.ok) {
    const bool whole_ok = fuzz::well_formed_as_a_whole(data, size);
    if (streaming.ok != whole_ok) {
      std::fprintf(stderr, "streaming: %s\nreader: %s\nwhole: %s\n",
                   streaming.ok ? "well-formed" : streaming.message.c_str(),
                   reader.ok ? "well-formed" : reader.message.c_str(),
                   whole_ok ? "well-formed" : "not well-formed");
    }
    fuzz::check(streaming.ok == whole_ok,
                "where the parsers differ, the streaming parser finds what a parse of the whole "
                "input finds");
    return 0;
  }
  if (!streaming.ok) return 0;

  if (outside_the_comparison(data, size)) return 0;
  if (streaming.events != reader.events)
    fuzz::print_first_difference("streaming", streaming.events, "reader", reader.events);
  fuzz::check(streaming.events == reader.events, "both parsers give the same events");
  return 0;
}
