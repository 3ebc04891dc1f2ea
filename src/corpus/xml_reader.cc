/*
 * Turns libxml2's streaming parse into a sequence of events that stops for good at the first
 * failure. The constructor opens the file and registers on_error, which libxml2 calls back while
 * next() reads; failures from all three go through fail(). next() keeps open_ and seen_element_ up
 * to date, and on_error uses them to reword messages about a file that ends early. name(), text()
 * and next_attribute() look at wherever the libxml2 cursor stands, so they depend on the last
 * event.
 */
#include "corpus/xml_reader.h"

#include <libxml/parser.h>
#include <libxml/xmlreader.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "corpus/diagnostics.h"

namespace {

// The header holds the reader as void* and so needs no libxml2 include.
xmlTextReaderPtr as_reader(void* p) { return static_cast<xmlTextReaderPtr>(p); }

std::string_view view(const xmlChar* s) {
  return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view();
}

bool white_space_only(std::string_view s) {
  return s.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// libxml2 would otherwise print its own messages on stderr; ours carry the
// file name and go through one place.
void silent(void*, const char*, ...) {}

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

}  // namespace

XmlReader::XmlReader(const std::string& path) {
  xmlSetGenericErrorFunc(nullptr, silent);
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    fail("cannot open: " + std::string(std::strerror(errno)));
    return;
  }
  if (!S_ISREG(info.st_mode)) {
    fail("cannot open: not a regular file");
    return;
  }
  // BIG_LINES only keeps line numbers right past 65535.
  reader_ = xmlReaderForFile(path.c_str(), nullptr,
                             XML_PARSE_NONET | XML_PARSE_BIG_LINES);
  if (reader_ == nullptr) {
    fail("cannot open");
    return;
  }
  // libxml2 keeps this pointer for its callbacks, so the object must stay at its address while the
  // reader lives; that is one reason it cannot be copied.
  xmlTextReaderSetStructuredErrorHandler(
      as_reader(reader_),
      [](void* self, xmlErrorPtr e) { on_error(self, e); }, this);
}

XmlReader::~XmlReader() {
  if (reader_) xmlFreeTextReader(as_reader(reader_));
}

void XmlReader::fail(std::string message) {
  // The first message wins, so the plain "malformed XML" from next() does not replace one that
  // on_error gave with its line.
  if (!failed_) error_ = std::move(message);
  failed_ = true;
}

void XmlReader::on_error(void* self, void* xml_error) {
  auto* e = static_cast<xmlErrorPtr>(xml_error);
  // Warnings do not end the read; errors and fatal errors do.
  if (e->level < XML_ERR_ERROR) return;
  auto* reader = static_cast<XmlReader*>(self);
  std::string message = trimmed(e->message ? e->message : "malformed XML");
  // The streaming parser calls a file cut off inside an element, or one
  // without any element, "Extra content at the end of the document".
  if (message == "Extra content at the end of the document") {
    if (!reader->open_.empty()) {
      message = "the file ends before the end tag of " + in_quotes(reader->open_.back());
    } else if (!reader->seen_element_) {
      message = "Document is empty";
    }
  }
  reader->fail("line " + std::to_string(e->line) + ": " + message);
}

XmlReader::Event XmlReader::next() {
  if (failed_) return Event::kFailed;
  if (reader_ == nullptr) return Event::kDone;
  xmlTextReaderPtr r = as_reader(reader_);
  // next_attribute() may have left the cursor on an attribute; go back to its element before
  // reading on.
  xmlTextReaderMoveToElement(r);
  for (;;) {
    int status = xmlTextReaderRead(r);
    if (status < 0 || failed_) {
      fail("malformed XML");
      return Event::kFailed;
    }
    if (status == 0) return Event::kDone;
    switch (xmlTextReaderNodeType(r)) {
      case XML_READER_TYPE_ELEMENT:
        line_ = xmlGetLineNo(xmlTextReaderCurrentNode(r));
        seen_element_ = true;
        // An empty-element tag brings no end event, so its name would never be popped.
        if (!xmlTextReaderIsEmptyElement(r)) open_.emplace_back(name());
        return Event::kStart;
      case XML_READER_TYPE_END_ELEMENT:
        line_ = xmlGetLineNo(xmlTextReaderCurrentNode(r));
        if (!open_.empty()) open_.pop_back();
        return Event::kEnd;
      case XML_READER_TYPE_TEXT:
        if (!white_space_only(text())) {
          line_ = xmlGetLineNo(xmlTextReaderCurrentNode(r));
          return Event::kText;
        }
        break;
      default:
        break;
    }
  }
}

std::string_view XmlReader::name() const {
  return view(xmlTextReaderConstName(as_reader(reader_)));
}

std::string_view XmlReader::text() const {
  return view(xmlTextReaderConstValue(as_reader(reader_)));
}

bool XmlReader::next_attribute() {
  return reader_ && xmlTextReaderMoveToNextAttribute(as_reader(reader_)) == 1;
}
