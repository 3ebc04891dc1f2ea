// The warnings and errors of one run, told to the user on stderr.
//
// Every run owns one Diagnostics (a console run, a batch run, a check, an
// evaluation, a test) and passes it to whatever may have something to say.
// stdout never receives any message. Every message takes one form, the
// one compilers and editors share, composed here and nowhere else:
//
//   program: FILE:LINE: severity: text   when it points at a line of a file
//   program: severity: text              otherwise (a message about a file
//                                        as a whole names it in its text)
//
// A message is kept as it is given, in UTF-8 as every text of the system
// meant for people, and escaped once, as it is printed (format_diagnostic,
// the one escaping of every program): its control bytes and the bytes that
// are not valid UTF-8 as "\x0A", whatever names or values it quotes.
//
// A Diagnostics either prints each message as it is given (the programs) or
// collects them (tests, and each cluster of a batch, whose messages are then
// replayed into the run in cluster order so that the output does not depend
// on how many threads ran). "Once" means once per Diagnostics: a message
// given with warn_once() is dropped when this object, or the one it is
// replayed into, has given it before (the same place and text).
//
// Threads: a Diagnostics is used from one thread at a time (nothing in it
// locks); each thread of a batch collects into one of its own, replayed
// afterwards by the thread that owns the run.
#ifndef TESSELA_BASE_DIAGNOSTICS_H_
#define TESSELA_BASE_DIAGNOSTICS_H_

#include <iosfwd>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace tessela {

class ProgressLine;

enum class Severity { kNote, kWarning, kError };

// The line of a file a message points at. A line below 1 points at no
// line: the message then names the file in its text ("'FILE': text").
struct Place {
  std::string_view file;
  long line = 0;
};

struct Diagnostic {
  Severity severity;
  std::string file;   // empty when the message points at no line
  long line = 0;      // 1 and above when file is not empty
  std::string text;   // as given: not escaped
  bool once = false;  // given with warn_once()
};

// "note", "warning" or "error".
const char* severity_label(Severity severity);

// The message without the program: "FILE:LINE: severity: text", or
// "severity: text", escaped (escaped_message).
std::string format_diagnostic(const Diagnostic& diagnostic);

class Diagnostics {
 public:
  // Collects the messages: messages() and text() read them.
  Diagnostics() = default;
  // Prints each message on out the moment it is given, prefixed by program.
  // out must outlive this object.
  Diagnostics(std::string program, std::ostream& out);

  Diagnostics(const Diagnostics&) = delete;
  Diagnostics& operator=(const Diagnostics&) = delete;
  Diagnostics(Diagnostics&&) = default;
  Diagnostics& operator=(Diagnostics&&) = default;

  // Each severity in each form alike, for outside callers too: no program
  // calls warn_once without a place, error with one, or warn of a Status.
  void note(std::string_view text);
  void warn(std::string_view text);
  void warn_once(std::string_view text);
  void error(std::string_view text);

  void note(Place place, std::string_view text);
  void warn(Place place, std::string_view text);
  void warn_once(Place place, std::string_view text);
  void error(Place place, std::string_view text);

  // A failed status, at its file and line when it has both (its detail()
  // is then the text), else its whole message. An ok status is not told.
  void error(const Status& status);
  void warn(const Status& status);

  // While a progress line is set, a printing Diagnostics wipes it before
  // each message and draws it again after, so that a message never runs
  // into it. line must outlive its use here; nullptr unsets it.
  void set_progress(ProgressLine* line) { progress_ = line; }

  // Gives every message collected by from, in its order, as if given here.
  void replay(const Diagnostics& from);

  int errors() const { return errors_; }
  int warnings() const { return warnings_; }

  // What a collecting Diagnostics holds, in order; empty for a printing one.
  const std::vector<Diagnostic>& messages() const { return messages_; }
  // Those messages as the program would print them, one per line, without
  // the program name (format_diagnostic). For outside callers (the tests
  // read what they collected with it); the programs replay instead.
  std::string text() const;

 private:
  void give(Severity severity, Place place, std::string_view text, bool once);
  void give(Severity severity, const Status& status);

  std::string program_;
  std::ostream* out_ = nullptr;
  ProgressLine* progress_ = nullptr;
  std::vector<Diagnostic> messages_;
  std::set<std::string, std::less<>> given_once_;
  int errors_ = 0;
  int warnings_ = 0;
};

}  // namespace tessela

#endif  // TESSELA_BASE_DIAGNOSTICS_H_
