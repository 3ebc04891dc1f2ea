// A reader of the plain XML the corpus's annotation files are written in,
// for the files that need nothing more, in a fraction of libxml2's time
// (load_bench BM_ReadAnnotationEvents measures both).
//
// The plain form: an optional XML declaration (version 1.0; encoding
// UTF-8, or none); an optional document type, of any name, whose internal
// subset holds only comments, element declarations and attribute lists of
// any type (enumerations among them) and default; comments; and one root
// element of elements whose names and attribute names are ASCII names
// without a prefix, whose attribute values hold no reference, no '<' and
// no control character (a tab or a line end among them), and whose texts
// hold no reference and no CDATA section. Bytes above 127 are well-formed
// UTF-8 of XML's characters. Line ends are LF or CR LF. The values of an
// attribute whose first declaration gives a type other than CDATA are
// normalized (no space at either end, one between tokens), and a default
// is never given as an attribute, as the streaming parser has them.
//
// Anything else (an entity, an external DTD, a default value holding a
// reference, a token given twice in an enumeration, a processing
// instruction, another encoding, a byte order mark, a namespace, a lone
// CR, and every error of any kind) is left to libxml2: the reader stops
// and fails with kUnsupported, and the caller reads the file again with
// the streaming parser, from the start, into a fresh state (the reader may
// have given events before it stopped). Whenever the reader succeeds, its
// events are those the streaming parser gives for the same bytes, lines
// included: fuzz/plain_xml_fuzz.cc holds the two to that.
//
// Texts are not gathered: a handler with a text function is refused with
// kUnsupported before anything is read.
//
// Threads: a function of its arguments; safe from any thread.
#ifndef TESSELA_XML_PLAIN_XML_H_
#define TESSELA_XML_PLAIN_XML_H_

#include <cstdint>

#include "base/status.h"
#include "files/files.h"
#include "xml/xml.h"

namespace tessela {

// Reads the open file fd from where it stands, through files.read (a read
// may give fewer bytes than asked at any point); see above. measured is
// the size of the regular file when it was opened, if known: once the
// reads have given that many bytes, one that gives fewer than asked is the
// end (a regular file reads short only there), with no read to find it.
// Fails with kCannotRead ("cannot read: reason") when reading fails,
// kUnsupported when the file is not in the plain form.
inline constexpr uint64_t kSizeUnknown = UINT64_MAX;
Status read_plain_xml(int fd, const XmlHandler& handler, const FileOps& files = system_files(),
                      uint64_t measured = kSizeUnknown);

}  // namespace tessela

#endif  // TESSELA_XML_PLAIN_XML_H_
