// The data installed with the programs, found from where the running
// program lies: PREFIX/share/tessela beside PREFIX/bin once installed, or
// share/tessela beside the programs of a build tree, where the build keeps
// a copy. It holds demo/, the demo working folder, and stopwords/NAME.txt,
// the stop word lists that tessela-eval --stopwords NAME selects.
//
// Threads: functions of their arguments and the file system only; safe from
// any thread.
#ifndef TESSELA_APP_SHARE_H_
#define TESSELA_APP_SHARE_H_

#include <string>
#include <vector>

#include "base/status.h"
#include "files/files.h"

namespace tessela {

// The folders looked in, in order, for the running program.
std::vector<std::string> share_folders();

// The first of share_folders() that holds relative (a file or a folder),
// with relative appended. Fails, naming the folders looked in, when none
// does.
Status find_shared(const std::string& relative, std::string& path);
// The same in the folders given, for a caller that is not one of the
// programs (the Python module, which finds them from where it lies).
Status find_shared(const std::string& relative, const std::vector<std::string>& folders,
                   std::string& path);

// The stop word list that --stopwords value means: value itself when it
// names a path ("./pt", "lists/pt.txt") or no list is installed by that
// name; otherwise the installed list stopwords/<value>.txt, and listed is
// set.
std::string stopwords_path(const std::string& value, const std::vector<std::string>& folders,
                           bool& listed);

// The model that tessela-annotate --model value means: the installed
// annotate/<value>.json when value is a plain name that one is installed
// by, and listed is set; value itself, a path, otherwise.
std::string model_path(const std::string& value, bool& listed);
// The names the installed models go by, in name order, for a message that
// lists them.
std::vector<std::string> installed_models();

// Copies the demo working folder into dest, which must not exist or be an
// empty folder; what was copied stays when a file fails. Every folder of
// dest's path is entered without following a link, and the copy is made
// through the descriptors of the folders it makes, each file and folder
// new and never through a link, so that a link planted in dest during the
// copy makes it fail and changes nothing outside dest.
Status copy_demo(const std::string& dest, const FileOps& files = system_files());
// The same from the demo of the folders given.
Status copy_demo(const std::string& dest, const std::vector<std::string>& folders,
                 const FileOps& files = system_files());

}  // namespace tessela

#endif  // TESSELA_APP_SHARE_H_
