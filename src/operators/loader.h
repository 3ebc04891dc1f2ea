// Reading "operatorsv.xml".
#ifndef TESSELA_OPERATORS_LOADER_H_
#define TESSELA_OPERATORS_LOADER_H_

#include <string>

#include "operators/operator.h"

// Reads "operatorsv.xml" from the working folder and appends every operator
// it closes, in file order; the list is not cleared first. False when the
// file is missing, unreadable or not well-formed, with the message (naming
// the file and, for a parse error, the line) in *erro; the operators closed
// before the failure stay in the list. Warnings about rules whose paired
// lists differ in length go to stderr.
bool OperatorLoader(OperatorList& lista, std::string* erro = nullptr);

// The same for a file at any path.
bool load_operator_file(const std::string& path, OperatorList& lista,
                        std::string* erro = nullptr);

#endif  // TESSELA_OPERATORS_LOADER_H_
