# What `cmake --install` and `cpack -G DEB` put in place, and the copy of it
# that a build tree keeps beside its programs:
#   bin/                                  the five programs
#   share/man/man1/<program>.1            their manual pages
#   share/bash-completion/completions/    their bash completions
#   share/tessela/demo/                   the demo working folder (tessela-batch --demo)
#   share/tessela/stopwords/<name>.txt    the stop word lists (tessela-eval --stopwords)
#   share/tessela/annotate/<name>.json    the models of tessela-annotate (--model)
#   share/doc/tessela/                    README.md, README.txt and docs/
#   lib/python3.N/site-packages/          the Python module (cmake/python.cmake;
#                                         lib/python3/dist-packages under /usr)
# The programs find share/tessela from where they lie (src/app/share.h):
# beside bin/ once installed, and as share/tessela inside the build tree.
include(GNUInstallDirs)

set(TESSELA_STAGE ${CMAKE_BINARY_DIR}/share)

# --- Manual pages and completions, made from each program's table --------

add_executable(tessela-manual src/app/manual_main.cc)
target_link_libraries(tessela-manual PRIVATE tessela_core)
tessela_warnings(tessela-manual)

set(manual_outputs)
foreach(program ${TESSELA_PROGRAM_LIST})
  get_property(summary GLOBAL PROPERTY TESSELA_SUMMARY_${program})
  set(others ${TESSELA_PROGRAM_LIST})
  list(REMOVE_ITEM others ${program})
  string(REPLACE ";" "," others "${others}")
  set(page ${TESSELA_STAGE}/man/man1/${program}.1)
  set(completion ${TESSELA_STAGE}/bash-completion/completions/${program})
  add_custom_command(
    OUTPUT ${page} ${completion}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TESSELA_STAGE}/man/man1
            ${TESSELA_STAGE}/bash-completion/completions
    COMMAND tessela-manual ${program} --summary ${summary} --see-also ${others}
            --docs share/doc/tessela --man ${page} --completion ${completion}
    DEPENDS tessela-manual
    COMMENT "Manual page and completion of ${program}"
    VERBATIM)
  list(APPEND manual_outputs ${page} ${completion})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${completion} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
endforeach()
add_custom_target(tessela_manuals ALL DEPENDS ${manual_outputs})

# --- The shared data: the demo working folder and the stop word lists ----

# The demo's files, without those a run writes there: the files that git
# does not ignore (demo/.gitignore lists the outputs), or every file of a
# copy of the sources that is no clone.
file(GLOB_RECURSE demo_files CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
     ${CMAKE_SOURCE_DIR}/demo/*)
list(FILTER demo_files EXCLUDE REGEX "(^|/)\\.")
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS ${CMAKE_SOURCE_DIR}/.git AND demo_files)
  string(REPLACE ";" "\n" listed "${demo_files}")
  file(WRITE ${CMAKE_BINARY_DIR}/demo-files.txt "${listed}\n")
  execute_process(COMMAND ${GIT_EXECUTABLE} check-ignore --stdin
                  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                  INPUT_FILE ${CMAKE_BINARY_DIR}/demo-files.txt
                  OUTPUT_VARIABLE ignored OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(ignored)
    string(REPLACE "\n" ";" ignored "${ignored}")
    list(REMOVE_ITEM demo_files ${ignored})
  endif()
endif()

file(GLOB stopword_lists CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
     ${CMAKE_SOURCE_DIR}/share/stopwords/*.txt ${CMAKE_SOURCE_DIR}/share/annotate/*.json)

set(staged)
# Each file of the sources at relative, copied to share/tessela/<to> in the
# build tree and installed there.
function(tessela_share_file relative to)
  set(target ${TESSELA_STAGE}/tessela/${to})
  get_filename_component(folder ${target} DIRECTORY)
  add_custom_command(
    OUTPUT ${target}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/${relative} ${target}
    DEPENDS ${CMAKE_SOURCE_DIR}/${relative}
    VERBATIM)
  get_filename_component(installed ${CMAKE_INSTALL_DATADIR}/tessela/${to} DIRECTORY)
  install(FILES ${CMAKE_SOURCE_DIR}/${relative} DESTINATION ${installed})
  set(staged ${staged} ${target} PARENT_SCOPE)
endfunction()
foreach(file ${demo_files})
  tessela_share_file(${file} ${file})
endforeach()
foreach(file ${stopword_lists})
  string(REGEX REPLACE "^share/" "" to ${file})
  tessela_share_file(${file} ${to})
endforeach()
add_custom_target(tessela_share ALL DEPENDS ${staged})

# --- The programs and the documents ---------------------------------------

install(TARGETS ${TESSELA_PROGRAM_LIST} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES README.md README.txt DESTINATION ${CMAKE_INSTALL_DOCDIR})
file(GLOB doc_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*)
install(FILES ${doc_files} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

# --- The Debian package: cpack -G DEB in the build folder -----------------

set(CPACK_PACKAGE_NAME tessela)
set(CPACK_PACKAGE_VENDOR "Equipe Tessela")
set(CPACK_PACKAGE_CONTACT "Equipe Tessela <tessela@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "extractive multi-document summaries of CST-annotated Portuguese news")
set(CPACK_PACKAGE_DESCRIPTION "Tessela summarizes clusters of Portuguese news texts \
annotated with CST relations, scores the summaries with ROUGE, compares runs and \
reports why each sentence is where it is.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# dpkg-shlibdeps names the Debian packages of the libraries the programs
# link (libxml2, libstemmer, Graphviz's libgvc and libcgraph, the C++
# runtime); Graphviz's layout plugins come with libgvc.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Python module (cmake/python.cmake) is in the same package, for the
# Python it was built for.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion, graphviz${TESSELA_PYTHON_SUGGESTS}")
include(CPack)
