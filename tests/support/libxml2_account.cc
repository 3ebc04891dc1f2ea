/*
 * Parses the bytes from memory in a libxml2 context made for the call, then reports the last error
 * that context recorded, if it recorded one.
 */
#include "support/libxml2_account.h"

#include <libxml/parser.h>

namespace tessela::reference {

Libxml2Account libxml2_account(std::string_view bytes) {
  Libxml2Account account;
  xmlParserCtxtPtr context = xmlNewParserCtxt();
  if (context == nullptr) return account;
  xmlDocPtr document =
      xmlCtxtReadMemory(context, bytes.data(), static_cast<int>(bytes.size()), "f.xml", nullptr,
                        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (document != nullptr) xmlFreeDoc(document);
  if (context->lastError.code != XML_ERR_OK) {
    account.line = context->lastError.line;
    // The message belongs to the context, so it is copied before xmlFreeParserCtxt releases it.
    if (context->lastError.message != nullptr) account.message = context->lastError.message;
    while (!account.message.empty() && account.message.back() == '\n') account.message.pop_back();
  }
  xmlFreeParserCtxt(context);
  return account;
}

}  // namespace tessela::reference
