// Warnings and errors for the user, on stderr, in one style:
//   tessela: warning: 'C3/CST/Cluster3.xml': line 12: ...
// stdout carries only the dialogue and the lines the program promises, so
// nothing here ever writes to it.
#ifndef TESSELA_CORPUS_DIAGNOSTICS_H_
#define TESSELA_CORPUS_DIAGNOSTICS_H_

#include <string>
#include <string_view>

// The name that starts every message ("tessela" unless a program sets it).
void set_program_name(std::string_view name);

void warn(std::string_view message);
// The same, but a message already given by this process is not repeated: for
// files read again and again in one run (the operator file, per cluster).
void warn_once(std::string_view message);
void error(std::string_view message);

// A path quoted for a message: 'path'.
std::string quoted(std::string_view path);
// A value quoted for a message: "value".
std::string in_quotes(std::string_view value);

#endif  // TESSELA_CORPUS_DIAGNOSTICS_H_
