// A pull reader over an XML file (libxml2's xmlTextReader), read safely: no
// network, no external entities or DTD, no DTD default attributes, and
// libxml2's limits on entity expansion kept.
//
// It reports the start of each element (an empty-element tag gives a start
// and no end), the end of each element and each text node that is not white
// space only. Comments, CDATA sections, processing instructions, entity
// references and the declaration are skipped. Texts are UTF-8.
#ifndef TESSELA_CORPUS_XML_READER_H_
#define TESSELA_CORPUS_XML_READER_H_

#include <string>
#include <string_view>
#include <vector>

class XmlReader {
 public:
  enum class Event { kStart, kEnd, kText, kDone, kFailed };

  // Opening never fails here; a file that cannot be read makes the first
  // next() return kFailed.
  explicit XmlReader(const std::string& path);
  ~XmlReader();
  XmlReader(const XmlReader&) = delete;
  XmlReader& operator=(const XmlReader&) = delete;

  // The next event; kDone at the end of the document, kFailed (see error())
  // when the file cannot be read or is not well-formed. Both are final.
  Event next();

  // Element name of a kStart or kEnd event; text of a kText event. Valid
  // until the next call of next().
  std::string_view name() const;
  std::string_view text() const;

  // The attributes of a kStart event, in document order:
  //   while (reader.next_attribute()) use(reader.name(), reader.text());
  // name() and text() then give the attribute's name and value.
  bool next_attribute();

  // The line of the current event, for messages: where the element's start
  // tag stands (for kEnd as well: libxml2 keeps no line for end tags), or
  // where the text ends. 0 before the first event.
  long line() const { return line_; }

  // What went wrong: "cannot open: <reason>" or "line <n>: <message>".
  const std::string& error() const { return error_; }

 private:
  static void on_error(void* self, void* xml_error);
  void fail(std::string message);

  void* reader_ = nullptr;
  std::string error_;
  bool failed_ = false;
  // The elements open at the current event, innermost last, for the
  // message of a file that ends too early.
  std::vector<std::string> open_;
  bool seen_element_ = false;
  long line_ = 0;
};

#endif  // TESSELA_CORPUS_XML_READER_H_
