// Reading an XML file as a sequence of events, safely: no network, no
// external entity and no external DTD is ever read, no default attribute
// is taken from a DTD, and libxml2's limits on entity expansion hold.
// Internal entities declared in the document are expanded, in text as in
// attribute values.
//
// Events come in document order: the start of each element with its
// attributes (an empty-element tag gives a start and no end), the end of
// each element, and each text node that is not white space only (comments,
// processing instructions and CDATA sections are passed over, and each of
// them ends the text before it). Names are qualified names as written
// ("meta:info"); texts and values are UTF-8.
//
// Only a fatal error (the file is not well-formed, or cannot be read) fails
// the file; a lesser error, such as an undeclared namespace prefix, is
// handed to the handler as a problem with its line, and reading goes on.
#ifndef TESSELA_BASE_XML_H_
#define TESSELA_BASE_XML_H_

#include <span>
#include <string>
#include <string_view>

#include "base/status.h"

namespace tessela {

struct XmlAttribute {
  std::string_view name;
  std::string_view value;
  // The value would pass kMaxAttributeBytes once its entities are expanded,
  // and was dropped: value is empty.
  bool cut = false;
};

// libxml2's own limit on a text without its "huge" option, applied to
// attribute values after entity expansion too.
inline constexpr size_t kMaxAttributeBytes = 10000000;

// What a reader does with the events. Plain function pointers over one
// object keep the XML library out of the callers' headers; handler_for()
// fills them from a class with the four member functions.
struct XmlHandler {
  void* self = nullptr;
  // line: where the start tag ends; empty: written as an empty-element tag
  // (no end event follows).
  void (*start)(void* self, std::string_view name,
                std::span<const XmlAttribute> attributes, long line, bool empty) = nullptr;
  // line: that of the element's start tag.
  void (*end)(void* self, std::string_view name, long line) = nullptr;
  void (*text)(void* self, std::string_view text, long line) = nullptr;
  void (*problem)(void* self, long line, std::string_view message) = nullptr;
};

template <class T>
XmlHandler handler_for(T& target) {
  XmlHandler h;
  h.self = &target;
  h.start = [](void* s, std::string_view name, std::span<const XmlAttribute> attributes,
               long line, bool empty) {
    static_cast<T*>(s)->on_start(name, attributes, line, empty);
  };
  h.end = [](void* s, std::string_view name, long line) {
    static_cast<T*>(s)->on_end(name, line);
  };
  h.text = [](void* s, std::string_view text, long line) {
    static_cast<T*>(s)->on_text(text, line);
  };
  h.problem = [](void* s, long line, std::string_view message) {
    static_cast<T*>(s)->on_problem(line, message);
  };
  return h;
}

enum class XmlParser {
  // libxml2's event-driven (SAX2) parser: the fast one.
  kStreaming,
  // libxml2's pull reader (xmlTextReader), whose messages for a damaged
  // file are the ones the system has always given; it stops at the first
  // fatal error of the chunk it is reading, so the events it gives before
  // a failure may end a little earlier than the streaming parser's. It
  // does not expand entities in text.
  kReader,
};

// Reads the file at path, giving its events to handler. Fails with
// "cannot open: reason" or "line N: what libxml2 found" (the caller names
// the file); the events before the failure have been given. When
// parse_failed is not null it is set to whether the failure came from the
// parser (as opposed to the file not opening).
Status read_xml(const std::string& path, XmlParser parser, const XmlHandler& handler,
                bool* parse_failed = nullptr);

// The message of a failure libxml2 gave no reason for (the pull reader can
// fail so before its error handler is in place); a caller with another
// account of the file prefers that one.
inline constexpr char kUnexplainedXmlFailure[] = "line 0: malformed XML";

// Readies libxml2 for use from several threads: call once before starting
// them.
void init_xml();

}  // namespace tessela

#endif  // TESSELA_BASE_XML_H_
