// Writing a cluster's annotation file without ever losing a person's.
//
// Threads: distinct clusters may be written from distinct threads.
#ifndef TESSELA_ANNOTATE_WRITER_H_
#define TESSELA_ANNOTATE_WRITER_H_

#include <cstdint>
#include <string>

#include "base/diagnostics.h"
#include "base/status.h"
#include "files/files.h"

namespace tessela {

// Writes text as the annotation file of cluster N under the corpus root
// (CST/Cluster<N>.xml, the CST folder made when missing), whole or not at
// all. An existing file is refused unless replace; with replace it first
// gets a second name beside it, Cluster<N>.xml.old (or the first of .old2,
// .old3, ... that is free), said in a note, so that it is never without a
// name, and keeps only that one once the new file is in place. Fails,
// naming the file, when the file exists without replace, is no regular
// file, or cannot be written; the old file is then as it was, under its
// own name alone.
Status write_annotation(int32_t cluster, const std::string& root, const std::string& text,
                        bool replace, Diagnostics& diagnostics,
                        const FileOps& files = system_files());

}  // namespace tessela

#endif  // TESSELA_ANNOTATE_WRITER_H_
