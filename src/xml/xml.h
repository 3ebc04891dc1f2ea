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
#ifndef TESSELA_XML_XML_H_
#define TESSELA_XML_XML_H_

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "base/status.h"
#include "files/files.h"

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
  void (*start)(void* self, std::string_view name, std::span<const XmlAttribute> attributes,
                long line, bool empty) = nullptr;
  // line: that of the element's start tag.
  void (*end)(void* self, std::string_view name, long line) = nullptr;
  // Null: the texts are not wanted, and are not even gathered.
  void (*text)(void* self, std::string_view text, long line) = nullptr;
  void (*problem)(void* self, long line, std::string_view message) = nullptr;
};

template <class T>
XmlHandler handler_for(T& target) {
  XmlHandler h;
  h.self = &target;
  h.start = [](void* s, std::string_view name, std::span<const XmlAttribute> attributes, long line,
               bool empty) { static_cast<T*>(s)->on_start(name, attributes, line, empty); };
  h.end = [](void* s, std::string_view name, long line) { static_cast<T*>(s)->on_end(name, line); };
  h.text = [](void* s, std::string_view text, long line) {
    static_cast<T*>(s)->on_text(text, line);
  };
  h.problem = [](void* s, long line, std::string_view message) {
    static_cast<T*>(s)->on_problem(line, message);
  };
  return h;
}

enum class XmlParser {
  // A reader of the plain form of the corpus's annotation files alone
  // (xml/plain_xml.h), several times as fast as libxml2: it fails with
  // kUnsupported on anything beyond that form, after giving the events
  // before it; a handler with a text function is refused at once.
  kPlain,
  // libxml2's event-driven (SAX2) parser: the fast one.
  kStreaming,
  // libxml2's pull reader (xmlTextReader), whose messages for a damaged
  // file are the ones the system has always given; it stops at the first
  // fatal error of the chunk it is reading, so the events it gives before
  // a failure may end a little earlier than the streaming parser's. It
  // does not expand entities in text.
  kReader,
};

// Reads the file at path, giving its events to handler; the events before
// a failure have been given. Fails with the code kCannotOpen ("cannot open:
// reason") when the file is not a regular file that opens, kCannotRead
// ("cannot read: reason") when reading it fails part way, kMalformed
// ("line N: what libxml2 found", line() N) when it is not well-formed, and
// kUnexplained ("line 0: malformed XML") when libxml2 fails without a
// reason (the pull reader can, before its error handler is in place). The
// caller names the file.
// Every parser opens and reads the file through files.
Status read_xml(const std::string& path, XmlParser parser, const XmlHandler& handler,
                const FileOps& files = system_files());

// The same over bytes held in memory (a file read once, so that every use
// of it sees the same text), with the streaming parser or the pull reader;
// the plain reader reads files only (kUnsupported).
Status read_xml_bytes(std::string_view bytes, XmlParser parser, const XmlHandler& handler);

// One reading of a file with the given parser, into a state of its own:
// calls read_xml(path, parser, ...) with a handler over that state and
// returns its status (with whatever context the caller adds).
using XmlPass = std::function<Status(XmlParser parser)>;

// Reads a file with the streaming parser, and a file that opened but could
// not be read through again with the pull reader, whose account of a
// damaged file (its events up to the break, and its message) is the one
// the system has always given: the pull reader's pass holds unless it
// succeeds or fails without a reason. Returns the status of the pass that
// holds and sets kept to its parser; the state of the other pass, if any,
// is to be dropped.
Status read_xml_with_fallback(const XmlPass& pass, XmlParser& kept);

// Where a caller of read_xml_with_fallback keeps the state of each pass in
// an array: 0 for the streaming parser, 1 for the pull reader, 2 for the
// plain reader (the caller that never reads with it needs two).
constexpr size_t pass_index(XmlParser parser) {
  return parser == XmlParser::kStreaming ? 0 : parser == XmlParser::kReader ? 1 : 2;
}

// Readies libxml2 for use from several threads: call once before starting
// them.
void init_xml();

// Readies libxml2 for use in the calling thread: its state for the thread,
// which libxml2 would otherwise make at its first use there and not
// survive failing to make when memory runs short. False when it cannot be
// made: the thread must then not read XML.
bool init_xml_in_this_thread();

}  // namespace tessela

#endif  // TESSELA_XML_XML_H_
