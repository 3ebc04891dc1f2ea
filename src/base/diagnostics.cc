/*
 * Gives the notes, warnings and errors of a run one form, then either prints them at once or keeps
 * them for a later replay. Each reporting call leads to the private give() with a place and a
 * text; it settles where the file name goes, drops repeats, counts, and prints or collects
 * depending on whether out_ is set. As replay() goes through give() too, the receiving object
 * counts the messages and tests them for repeats afresh.
 */
#include "base/diagnostics.h"

#include <ostream>

#include "base/progress.h"
#include "base/strings.h"

namespace tessela {

const char* severity_label(Severity severity) {
  switch (severity) {
    case Severity::kNote: return "note";
    case Severity::kWarning: return "warning";
    case Severity::kError: return "error";
  }
  return "error";
}

std::string format_diagnostic(const Diagnostic& d) {
  std::string line;
  if (!d.file.empty()) {
    line += d.file;
    line += ':';
    line += std::to_string(d.line);
    line += ": ";
  }
  line += severity_label(d.severity);
  line += ": ";
  line += d.text;
  // The one escaping of every message, as it leaves for the user: no name
  // or value a message quotes reaches the terminal raw.
  return escaped_message(line);
}

Diagnostics::Diagnostics(std::string program, std::ostream& out)
    : program_(std::move(program)), out_(&out) {}

void Diagnostics::note(std::string_view text) { give(Severity::kNote, {}, text, false); }
void Diagnostics::warn(std::string_view text) { give(Severity::kWarning, {}, text, false); }
void Diagnostics::warn_once(std::string_view text) { give(Severity::kWarning, {}, text, true); }
void Diagnostics::error(std::string_view text) { give(Severity::kError, {}, text, false); }

void Diagnostics::note(Place place, std::string_view text) {
  give(Severity::kNote, place, text, false);
}
void Diagnostics::warn(Place place, std::string_view text) {
  give(Severity::kWarning, place, text, false);
}
void Diagnostics::warn_once(Place place, std::string_view text) {
  give(Severity::kWarning, place, text, true);
}
void Diagnostics::error(Place place, std::string_view text) {
  give(Severity::kError, place, text, false);
}

void Diagnostics::error(const Status& status) { give(Severity::kError, status); }
void Diagnostics::warn(const Status& status) { give(Severity::kWarning, status); }

void Diagnostics::give(Severity severity, const Status& status) {
  if (status.ok()) return;
  // line() may hold no value, so it is tested before it is read. A status with a file but no line
  // from 1 up is given without a place, as its whole message().
  if (!status.file().empty() && status.line() && *status.line() >= 1) {
    give(severity, {status.file(), *status.line()}, status.detail(), false);
  } else {
    give(severity, {}, status.message(), false);
  }
}

void Diagnostics::replay(const Diagnostics& from) {
  for (const Diagnostic& d : from.messages_) {
    give(d.severity, {d.file, d.line}, d.text, d.once);
  }
}

void Diagnostics::give(Severity severity, Place place, std::string_view text, bool once) {
  Diagnostic d{severity, "", 0, "", once};
  if (!place.file.empty() && place.line >= 1) {
    d.file = place.file;
    d.line = place.line;
    d.text = text;
  } else if (!place.file.empty()) {
    d.text = quoted_path(place.file) + ": " + std::string(text);
  } else {
    d.text = text;
  }
  std::string formatted = format_diagnostic(d);
  // The key is the formatted message, so place, severity and text must all match. Ordinary
  // messages are neither looked up nor entered here, and a repeat returns before it is counted.
  if (once && !given_once_.emplace(formatted).second) return;
  if (severity == Severity::kError) ++errors_;
  if (severity == Severity::kWarning) ++warnings_;
  if (out_ == nullptr) {
    messages_.push_back(std::move(d));
    return;
  }
  // One write per message, flushed: the lines of a message never mix with
  // the dialogue on stdout, whatever the buffering of the two streams.
  std::string line = program_;
  line += ": ";
  line += formatted;
  line += '\n';
  if (progress_ != nullptr) progress_->clear();
  *out_ << line << std::flush;
  if (progress_ != nullptr) progress_->redraw();
}

std::string Diagnostics::text() const {
  std::string all;
  for (const Diagnostic& d : messages_) {
    all += format_diagnostic(d);
    all += '\n';
  }
  return all;
}

}  // namespace tessela
