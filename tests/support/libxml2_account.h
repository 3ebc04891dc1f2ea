// libxml2's own account of a file that is not well formed, read by libxml2
// alone: what the tests of our XML reader hold its messages to, so that
// none of them spells out libxml2's wording, which its versions change.
//
// Threads: a function of its argument; safe from any thread.
#ifndef TESSELA_TESTS_SUPPORT_LIBXML2_ACCOUNT_H_
#define TESSELA_TESTS_SUPPORT_LIBXML2_ACCOUNT_H_

#include <string>
#include <string_view>

namespace tessela::reference {

struct Libxml2Account {
  long line = 0;        // 0 when libxml2 found nothing wrong
  std::string message;  // without its line end
};

// The error libxml2 stops at when it parses bytes as a document.
Libxml2Account libxml2_account(std::string_view bytes);

}  // namespace tessela::reference

#endif  // TESSELA_TESTS_SUPPORT_LIBXML2_ACCOUNT_H_
