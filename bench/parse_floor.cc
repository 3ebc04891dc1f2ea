// parse_floor FILE...: the least that reading a cluster costs, for
// scripts/bench to time Tessela against.
//
// Each FILE is parsed by libxml2's SAX2 push parser exactly as the loader
// drives it (xml/xml.cc): the same options, the same handlers registered,
// the same 32 KB chunks read from the file, but every callback of ours is
// empty, so that nothing is built. The other arguments after "--texts" are
// read once each, whole, into one buffer of their size (as the loader reads
// a segmented text) and dropped.
//
// Exit status 0 when every file parsed and read, 1 otherwise, with the
// file named on stderr.
#include <fcntl.h>
#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

#if LIBXML_VERSION >= 21200
using XmlErrorArg = const xmlError*;
#else
using XmlErrorArg = xmlErrorPtr;
#endif

void on_start(void*, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int,
              const xmlChar**) {}
void on_end(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}
void on_characters(void*, const xmlChar*, int) {}
void on_comment(void*, const xmlChar*) {}
void on_instruction(void*, const xmlChar*, const xmlChar*) {}
void on_error(void*, XmlErrorArg) {}
void silent(void*, const char*, ...) {}

ssize_t read_some(int fd, char* buffer, size_t size) {
  for (;;) {
    ssize_t n = ::read(fd, buffer, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

bool parse(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  xmlSAXHandler sax;
  std::memset(&sax, 0, sizeof sax);
  sax.initialized = XML_SAX2_MAGIC;
  sax.startDocument = xmlSAX2StartDocument;
  sax.internalSubset = xmlSAX2InternalSubset;
  sax.entityDecl = xmlSAX2EntityDecl;
  sax.getEntity = xmlSAX2GetEntity;
  sax.getParameterEntity = xmlSAX2GetParameterEntity;
  sax.startElementNs = on_start;
  sax.endElementNs = on_end;
  sax.characters = on_characters;
  sax.ignorableWhitespace = on_characters;
  sax.cdataBlock = on_characters;
  sax.comment = on_comment;
  sax.processingInstruction = on_instruction;
  sax.serror = on_error;
  xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr);
  if (ctxt == nullptr) {
    ::close(fd);
    return false;
  }
  xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_BIG_LINES);
  char buffer[1 << 15];
  int status = 0;
  bool read_failed = false;
  while (status == 0) {
    const ssize_t n = read_some(fd, buffer, sizeof buffer);
    if (n < 0) {
      read_failed = true;
      break;
    }
    status = xmlParseChunk(ctxt, n > 0 ? buffer : nullptr, static_cast<int>(n), n == 0);
    if (n == 0) break;
  }
  if (ctxt->myDoc) xmlFreeDoc(ctxt->myDoc);
  const bool well_formed = ctxt->wellFormed != 0;
  xmlFreeParserCtxt(ctxt);
  ::close(fd);
  return !read_failed && status == 0 && well_formed;
}

bool read_once(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  bool ok = ::fstat(fd, &info) == 0;
  std::vector<char> bytes(ok ? static_cast<size_t>(info.st_size) + 1 : 0);
  size_t have = 0;
  while (ok) {
    const ssize_t n = read_some(fd, bytes.data() + have, bytes.size() - have);
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    have += static_cast<size_t>(n);
    if (have == bytes.size()) bytes.resize(bytes.size() * 2);
  }
  ::close(fd);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  xmlSetGenericErrorFunc(nullptr, silent);
  xmlInitParser();
  bool texts = false;
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    if (!texts && std::strcmp(argv[i], "--texts") == 0) {
      texts = true;
      continue;
    }
    if (!(texts ? read_once(argv[i]) : parse(argv[i]))) {
      std::fprintf(stderr, "parse_floor: cannot %s %s\n", texts ? "read" : "parse", argv[i]);
      status = 1;
    }
  }
  return status;
}
