// The page's style sheets and script, kept beside this header as the files
// they are (page.css, arcs.css, page.js) and built into the library
// byte for byte (cmake/embed.cmake), so that the page holds them as they
// stand in the tree and nothing is read when a page is made.
//
// Each view stays valid for the whole run (the bytes are the program's
// own). Threads: constant data; safe from any thread.
#ifndef TESSELA_REPORT_ASSETS_H_
#define TESSELA_REPORT_ASSETS_H_

#include <string_view>

namespace tessela {

// page.css: the page's layout, its tables, boxes and print rules.
std::string_view page_style();

// arcs.css: the report's own drawing of a graph, but for the colours of
// the relation types and of the systems, which arcs_style() adds.
std::string_view arcs_fixed_style();

// page.js: what the page does with JavaScript; it reads whole without it.
// Sorting a table by a heading; opening the cluster a link or the address
// points to (browsers open it themselves, most of them); every cluster
// open while the page is printed, as they were afterwards; and a button to
// open or close them all.
std::string_view page_script();

}  // namespace tessela

#endif  // TESSELA_REPORT_ASSETS_H_
