#include "xml/xml.h"

#include <fcntl.h>
#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/threads.h>
#include <libxml/xmlreader.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/strings.h"
#include "xml/plain_xml.h"

namespace tessela {

namespace {

ssize_t read_some(const FileOps& files, int fd, char* buffer, size_t size) {
  for (;;) {
    ssize_t n = files.read(fd, buffer, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

// libxml2 2.12 made the error argument of its handlers const.
#if LIBXML_VERSION >= 21200
using XmlErrorArg = const xmlError*;
#else
using XmlErrorArg = xmlErrorPtr;
#endif

// What the parser options allow: no network, line numbers past 65535. No
// NOENT (it would read external entities), no DTDLOAD, no DTDATTR, no HUGE.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_BIG_LINES;

std::string_view view(const xmlChar* s) {
  return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view();
}

std::string_view view(const xmlChar* begin, const xmlChar* end) {
  return std::string_view(reinterpret_cast<const char*>(begin), static_cast<size_t>(end - begin));
}

bool white_space_only(std::string_view s) {
  return s.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The failure libxml2 gave no reason for.
Status unexplained() { return Status::ErrorAt(StatusCode::kUnexplained, 0, "malformed XML"); }

// libxml2 prints what has no handler on stderr; ours carry the file name and
// go through the run's diagnostics.
void silent(void*, const char*, ...) {}

std::string trimmed(const char* message) {
  std::string s = message ? message : "malformed XML";
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

std::string qualified(const xmlChar* prefix, const xmlChar* local) {
  std::string name;
  if (prefix) {
    name = view(prefix);
    name += ':';
  }
  name += view(local);
  return name;
}

// The first fatal error of a parse, and the lesser ones given to the
// handler on the way.
struct ErrorState {
  const XmlHandler* handler = nullptr;
  bool failed = false;
  Status status;

  // innermost: the element open when the error came, empty if none.
  void take(XmlErrorArg e, const std::string& innermost, bool seen_element) {
    if (e->level == XML_ERR_WARNING || e->level == XML_ERR_NONE) return;
    if (e->level == XML_ERR_ERROR) {
      if (handler->problem) handler->problem(handler->self, e->line, trimmed(e->message));
      return;
    }
    if (failed) return;
    failed = true;
    std::string what = trimmed(e->message);
    // What the parser calls "Extra content at the end of the document" is a
    // file cut off inside an element, or one without any element.
    if (e->code == XML_ERR_DOCUMENT_END) {
      if (!innermost.empty()) {
        what = "the file ends before the end tag of " + in_quotes(innermost);
      } else if (!seen_element) {
        what = "Document is empty";
      }
    }
    status = Status::ErrorAt(StatusCode::kMalformed, e->line, what);
  }
};

// --- The streaming parser -------------------------------------------------

class Streaming {
 public:
  explicit Streaming(const XmlHandler& handler) : handler_(handler) { errors_.handler = &handler; }

  // Reads the bytes that source gives, a part a call (0 at the end, -1
  // with errno when reading fails).
  Status run(const std::function<ssize_t(char*, size_t)>& source) {
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = XML_SAX2_MAGIC;
    // The document and its internal subset, only so that the entities it
    // declares are known; the external subset is never read.
    sax.startDocument = xmlSAX2StartDocument;
    sax.internalSubset = xmlSAX2InternalSubset;
    sax.entityDecl = xmlSAX2EntityDecl;
    sax.getEntity = xmlSAX2GetEntity;
    sax.getParameterEntity = xmlSAX2GetParameterEntity;
    sax.startElementNs = &Streaming::on_start;
    sax.endElementNs = &Streaming::on_end;
    sax.characters = &Streaming::on_characters;
    sax.ignorableWhitespace = &Streaming::on_characters;
    sax.cdataBlock = &Streaming::on_break;
    sax.comment = &Streaming::on_comment;
    sax.processingInstruction = &Streaming::on_instruction;
    sax.serror = &Streaming::on_error;

    // The context is made without any bytes, so that it knows this object
    // before the first error can arise (an encoding it cannot decode is
    // found in the first chunk).
    ctxt_ = xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr);
    if (ctxt_ == nullptr) {
      return Status::Error(StatusCode::kCannotRead, "cannot read: out of memory");
    }
    ctxt_->_private = this;
    xmlCtxtUseOptions(ctxt_, kParseOptions);
    // Chunks small enough that the parser's own input buffer stays below
    // the size malloc hands out by mapping pages: freeing a mapping makes
    // every core of a many-threaded batch flush its page tables.
    char buffer[1 << 15];
    int status = 0;
    while (status == 0 && !errors_.failed) {
      ssize_t n = source(buffer, sizeof buffer);
      if (n < 0) {
        errors_.failed = true;
        errors_.status = Status::Error(StatusCode::kCannotRead,
                                       "cannot read: " + std::string(std::strerror(errno)));
        break;
      }
      status = xmlParseChunk(ctxt_, n > 0 ? buffer : nullptr, static_cast<int>(n), n == 0);
      if (n == 0) break;
    }
    flush_text();
    if (ctxt_->myDoc) xmlFreeDoc(ctxt_->myDoc);
    const bool well_formed = ctxt_->wellFormed != 0;
    xmlFreeParserCtxt(ctxt_);
    ctxt_ = nullptr;
    if (errors_.failed) return errors_.status;
    if (status != 0 || !well_formed) return unexplained();
    return Status();
  }

 private:
  static Streaming& of(void* ctx) {
    return *static_cast<Streaming*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
  }

  long line() const { return xmlSAX2GetLineNumber(ctxt_); }

  // An element's qualified name, valid until the next call.
  std::string_view name_of(const xmlChar* prefix, const xmlChar* local) {
    if (prefix == nullptr) return view(local);
    scratch_ = qualified(prefix, local);
    return scratch_;
  }

  void flush_text() {
    if (!text_.empty() && !white_space_only(text_) && handler_.text) {
      handler_.text(handler_.self, text_, text_line_);
    }
    text_.clear();
  }

  static void on_start(void* ctx, const xmlChar* local, const xmlChar* prefix, const xmlChar*, int,
                       const xmlChar**, int nb_attributes, int nb_defaulted,
                       const xmlChar** attributes) {
    Streaming& self = of(ctx);
    self.flush_text();
    self.seen_element_ = true;
    const long line = self.line();
    // The parser stops right before the "/>" of an empty-element tag, which
    // has no end event; it then calls on_end at once.
    const xmlChar* cur = self.ctxt_->input ? self.ctxt_->input->cur : nullptr;
    const bool empty = cur != nullptr && cur[0] == '/';
    // Attributes a DTD would default are passed last; a document's own
    // attributes are the ones read. Names and values are views into the
    // parser's own strings unless they must be built (a prefix, an entity
    // reference), then into storage kept from element to element.
    const size_t own = static_cast<size_t>(nb_attributes - nb_defaulted);
    if (self.names_.size() < own) {
      self.names_.resize(own);
      self.values_.resize(own);
    }
    self.attributes_.clear();
    for (size_t i = 0; i < own; ++i) {
      const xmlChar** a = attributes + 5 * i;
      XmlAttribute attribute;
      if (a[1] == nullptr) {
        attribute.name = view(a[0]);
      } else {
        self.names_[i] = qualified(a[1], a[0]);
        attribute.name = self.names_[i];
      }
      std::string_view raw = view(a[3], a[4]);
      if (raw.find('&') == std::string_view::npos) {
        attribute.value = raw;
      } else {
        self.values_[i] = self.decoded(a[3], a[4]);
        if (self.values_[i].size() > kMaxAttributeBytes) {
          self.values_[i].clear();
          attribute.cut = true;
        }
        attribute.value = self.values_[i];
      }
      self.attributes_.push_back(attribute);
    }
    if (empty) {
      self.pending_empty_end_ = true;
    } else {
      self.open_.push_back({prefix, local, line});
    }
    if (self.handler_.start) {
      const std::string_view name = self.name_of(prefix, local);
      self.handler_.start(self.handler_.self, name, self.attributes_, line, empty);
    }
  }

  // An attribute value with the references to the document's entities
  // expanded, as libxml2's tree builder expands them.
  std::string decoded(const xmlChar* begin, const xmlChar* end) {
    ctxt_->depth++;
    xmlChar* value = xmlStringLenDecodeEntities(ctxt_, begin, static_cast<int>(end - begin),
                                                XML_SUBSTITUTE_REF, 0, 0, 0);
    ctxt_->depth--;
    std::string out(view(value));
    xmlFree(value);
    return out;
  }

  static void on_end(void* ctx, const xmlChar* local, const xmlChar* prefix, const xmlChar*) {
    Streaming& self = of(ctx);
    self.flush_text();
    if (self.pending_empty_end_) {
      self.pending_empty_end_ = false;
      return;
    }
    long line = 0;
    if (!self.open_.empty()) {
      line = self.open_.back().line;
      self.open_.pop_back();
    }
    if (self.handler_.end) {
      const std::string_view name = self.name_of(prefix, local);
      self.handler_.end(self.handler_.self, name, line);
    }
  }

  static void on_characters(void* ctx, const xmlChar* chars, int length) {
    Streaming& self = of(ctx);
    if (self.handler_.text == nullptr) return;
    if (self.text_.empty()) self.text_line_ = self.line();
    self.text_.append(reinterpret_cast<const char*>(chars), static_cast<size_t>(length));
  }

  static void on_break(void* ctx, const xmlChar*, int) { of(ctx).flush_text(); }
  static void on_comment(void* ctx, const xmlChar*) { of(ctx).flush_text(); }
  static void on_instruction(void* ctx, const xmlChar*, const xmlChar*) { of(ctx).flush_text(); }

  static void on_error(void* ctx, XmlErrorArg e) {
    // Memory can run out while the context is still being made, before it
    // knows this object; the making then fails, and says so itself.
    if (static_cast<xmlParserCtxtPtr>(ctx)->_private == nullptr) return;
    Streaming& self = of(ctx);
    const std::string innermost =
        self.open_.empty() ? std::string()
                           : qualified(self.open_.back().prefix, self.open_.back().local);
    self.errors_.take(e, innermost, self.seen_element_);
    if (self.errors_.failed) xmlStopParser(self.ctxt_);
  }

  // An element whose end tag is still to come; the names are the parser's
  // own, which live as long as the parse.
  struct Open {
    const xmlChar* prefix;
    const xmlChar* local;
    long line;
  };

  const XmlHandler& handler_;
  xmlParserCtxtPtr ctxt_ = nullptr;
  ErrorState errors_;
  std::vector<Open> open_;
  std::string scratch_;
  bool pending_empty_end_ = false;
  bool seen_element_ = false;
  std::string text_;
  long text_line_ = 0;
  std::vector<std::string> names_, values_;
  std::vector<XmlAttribute> attributes_;
};

// --- The pull reader ------------------------------------------------------

class Reader {
 public:
  explicit Reader(const XmlHandler& handler) : handler_(handler) { errors_.handler = &handler; }

  // The file open at fd, read through files; path is the document's
  // address, as libxml2 would have it had it opened the file itself.
  Status run(const std::string& path, int fd, const FileOps& files) {
    Source source{&files, fd, 0};
    Status s =
        run(xmlReaderForIO(&Source::read, nullptr, &source, path.c_str(), nullptr, kParseOptions));
    // A read that failed is said as the streaming parser says it, not as
    // whatever libxml2 made of the input it lost.
    if (source.error != 0) {
      return Status::Error(StatusCode::kCannotRead,
                           "cannot read: " + std::string(std::strerror(source.error)));
    }
    return s;
  }
  Status run(std::string_view bytes) {
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
      return Status::Error(StatusCode::kCannotRead, "cannot read: " + std::string(strerror(EFBIG)));
    }
    return run(xmlReaderForMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                  kParseOptions));
  }

 private:
  struct Source {
    const FileOps* files;
    int fd;
    int error;

    static int read(void* self, char* buffer, int size) {
      auto* source = static_cast<Source*>(self);
      const ssize_t n = read_some(*source->files, source->fd, buffer, static_cast<size_t>(size));
      if (n < 0) source->error = errno;
      return static_cast<int>(n);
    }
  };

  Status run(xmlTextReaderPtr r) {
    if (r == nullptr) return Status::Error(StatusCode::kCannotOpen, "cannot open");
    xmlTextReaderSetStructuredErrorHandler(r, &Reader::on_error, this);
    Status result = events(r);
    xmlFreeTextReader(r);
    return result;
  }

  Status events(xmlTextReaderPtr r) {
    std::vector<std::string> names, values;
    std::vector<XmlAttribute> attributes;
    for (;;) {
      int status = xmlTextReaderRead(r);
      if (errors_.failed) return errors_.status;
      if (status < 0) return unexplained();
      if (status == 0) return Status();
      const long line = xmlGetLineNo(xmlTextReaderCurrentNode(r));
      switch (xmlTextReaderNodeType(r)) {
        case XML_READER_TYPE_ELEMENT: {
          seen_element_ = true;
          const std::string name(view(xmlTextReaderConstName(r)));
          const bool empty = xmlTextReaderIsEmptyElement(r);
          names.clear();
          values.clear();
          while (xmlTextReaderMoveToNextAttribute(r) == 1) {
            // Namespace declarations are not attributes to the streaming
            // parser either.
            if (xmlTextReaderIsNamespaceDecl(r) == 1) continue;
            names.emplace_back(view(xmlTextReaderConstName(r)));
            values.emplace_back(view(xmlTextReaderConstValue(r)));
          }
          xmlTextReaderMoveToElement(r);
          attributes.clear();
          for (size_t i = 0; i < names.size(); ++i) attributes.push_back({names[i], values[i]});
          if (!empty) open_.push_back(name);
          if (handler_.start) handler_.start(handler_.self, name, attributes, line, empty);
          break;
        }
        case XML_READER_TYPE_END_ELEMENT:
          if (!open_.empty()) open_.pop_back();
          if (handler_.end) {
            handler_.end(handler_.self, view(xmlTextReaderConstName(r)), line);
          }
          break;
        case XML_READER_TYPE_TEXT: {
          std::string_view text = view(xmlTextReaderConstValue(r));
          if (!white_space_only(text) && handler_.text) {
            handler_.text(handler_.self, text, line);
          }
          break;
        }
        default: break;
      }
    }
  }

  static void on_error(void* self, XmlErrorArg e) {
    auto* reader = static_cast<Reader*>(self);
    reader->errors_.take(e, reader->open_.empty() ? std::string() : reader->open_.back(),
                         reader->seen_element_);
  }

  const XmlHandler& handler_;
  ErrorState errors_;
  std::vector<std::string> open_;
  bool seen_element_ = false;
};

// Opens path for reading when it is a regular file.
Status open_regular(const std::string& path, const FileOps& files, Fd& fd, off_t& size) {
  fd = Fd(files.open(AT_FDCWD, path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0));
  if (!fd.valid()) {
    return Status::Error(StatusCode::kCannotOpen,
                         "cannot open: " + std::string(std::strerror(errno)));
  }
  struct stat info;
  if (files.stat(fd.get(), "", &info, AT_EMPTY_PATH) != 0) {
    return Status::Error(StatusCode::kCannotOpen,
                         "cannot open: " + std::string(std::strerror(errno)));
  }
  if (!S_ISREG(info.st_mode)) {
    fd = Fd();
    return Status::Error(StatusCode::kCannotOpen, "cannot open: not a regular file");
  }
  size = info.st_size;
  return Status();
}

}  // namespace

Status read_xml(const std::string& path, XmlParser parser, const XmlHandler& handler,
                const FileOps& files) {
  xmlSetGenericErrorFunc(nullptr, silent);
  Fd file;
  off_t measured = 0;
  if (Status s = open_regular(path, files, file, measured); !s.ok()) return s;
  const int fd = file.get();
  Status result;
  if (parser == XmlParser::kPlain) {
    result = read_plain_xml(fd, handler, files, static_cast<uint64_t>(measured));
  } else if (parser == XmlParser::kStreaming) {
    // A regular file reads short only at its end: once it has given the
    // bytes it measured, a short read is the end, with no read to find it.
    off_t have = 0;
    bool ended = false;
    result = Streaming(handler).run([&](char* buffer, size_t size) -> ssize_t {
      if (ended) return 0;
      const ssize_t n = read_some(files, fd, buffer, size);
      if (n > 0) have += n;
      ended = n > 0 && have >= measured && static_cast<size_t>(n) < size;
      return n;
    });
  } else {
    result = Reader(handler).run(path, fd, files);
  }
  return result;
}

Status read_xml_bytes(std::string_view bytes, XmlParser parser, const XmlHandler& handler) {
  xmlSetGenericErrorFunc(nullptr, silent);
  if (parser == XmlParser::kReader) return Reader(handler).run(bytes);
  if (parser == XmlParser::kPlain) {
    return Status::Error(StatusCode::kUnsupported, "the plain reader reads files only");
  }
  return Streaming(handler).run([&bytes](char* buffer, size_t size) {
    const size_t n = std::min(size, bytes.size());
    std::memcpy(buffer, bytes.data(), n);
    bytes.remove_prefix(n);
    return static_cast<ssize_t>(n);
  });
}

Status read_xml_with_fallback(const XmlPass& pass, XmlParser& kept) {
  kept = XmlParser::kStreaming;
  Status streamed = pass(XmlParser::kStreaming);
  // A file that does not open, or a machine that failed, reads no better
  // a second time.
  if (streamed.ok() || streamed.code() == StatusCode::kCannotOpen ||
      streamed.code() == StatusCode::kMachine) {
    return streamed;
  }
  Status pulled = pass(XmlParser::kReader);
  if (pulled.ok() || pulled.code() == StatusCode::kUnexplained) return streamed;
  kept = XmlParser::kReader;
  return pulled;
}

void init_xml() { xmlInitParser(); }

bool init_xml_in_this_thread() {
#if LIBXML_VERSION < 21200
  return xmlGetGlobalState() != nullptr;
#else
  return true;  // libxml2 makes the state with the thread's first use and copes without
#endif
}

}  // namespace tessela
