# The Python module `tessela` (python/), built from the library the programs
# link, with Debian's pybind11 for Debian's Python 3 (/usr/bin/python3): the
# interpreter whose headers it is built with is the one that can import it.
# -DPython_EXECUTABLE=... builds it for another interpreter that has its
# headers and pybind11.
#
#   build tree:  BUILD/python/tessela.cpython-*.so (BUILD/share/tessela beside it)
#   installed:   PREFIX/lib/python3.N/site-packages/, and under the Debian
#                package's /usr the Debian place, /usr/lib/python3/dist-packages/
#
# The sanitizer build (GCC's) makes a sanitized module too, which the tests
# load into the interpreter with the sanitizers' runtimes preloaded
# (TESSELA_PYTHON_PRELOAD); the fuzz build (clang's) leaves it out.
option(TESSELA_PYTHON "Build the Python module (needs pybind11-dev and python3-dev)" ON)
if(NOT TESSELA_PYTHON OR TESSELA_FUZZ)
  return()
endif()
if(TESSELA_SANITIZE)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  set(TESSELA_PYTHON_PRELOAD)
  foreach(runtime libasan.so libubsan.so)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    string(APPEND TESSELA_PYTHON_PRELOAD " ${path}")
  endforeach()
  string(STRIP "${TESSELA_PYTHON_PRELOAD}" TESSELA_PYTHON_PRELOAD)
endif()

if(NOT DEFINED Python_EXECUTABLE AND EXISTS /usr/bin/python3)
  set(Python_EXECUTABLE /usr/bin/python3)
endif()
find_package(Python 3 COMPONENTS Interpreter Development.Module)
set(PYBIND11_FINDPYTHON ON)
find_package(pybind11 CONFIG QUIET)
if(NOT Python_FOUND OR NOT pybind11_FOUND)
  message(FATAL_ERROR "The Python module needs pybind11-dev and python3-dev (scripts/bootstrap "
                      "installs them); -DTESSELA_PYTHON=OFF builds without it")
endif()

# The module is a shared object: the layers it holds must be position
# independent. Calls inside them still bind directly, as in the programs,
# since nothing ever interposes them.
get_property(tessela_layers GLOBAL PROPERTY TESSELA_LAYERS)
foreach(layer ${tessela_layers})
  set_target_properties(tessela_${layer} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_compile_options(tessela_${layer} PRIVATE
                         $<$<CXX_COMPILER_ID:GNU,Clang>:-fno-semantic-interposition>)
endforeach()

pybind11_add_module(tessela_python MODULE NO_EXTRAS python/module.cc python/engine.cc)
set_target_properties(tessela_python PROPERTIES
  OUTPUT_NAME tessela
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/python)
target_include_directories(tessela_python PRIVATE ${CMAKE_SOURCE_DIR})
# The whole library, by the name every program links it by.
target_link_libraries(tessela_python PRIVATE tessela_core ${CMAKE_DL_LIBS})
# The library's symbols stay inside the module, so that no other extension
# loaded beside it can meet them.
target_link_options(tessela_python PRIVATE -Wl,--exclude-libs,ALL)
tessela_warnings(tessela_python)

# The package suggests the one Python that can import the module.
math(EXPR python_next "${Python_VERSION_MINOR} + 1")
set(TESSELA_PYTHON_SUGGESTS
    ", python3 (>= ${Python_VERSION_MAJOR}.${Python_VERSION_MINOR}), python3 (<< ${Python_VERSION_MAJOR}.${python_next})")

# Under the Debian package's prefix the module goes where Debian's Python
# looks; under any other prefix, where that prefix's Python would.
set(TESSELA_PYTHON_SITE lib/python${Python_VERSION_MAJOR}.${Python_VERSION_MINOR}/site-packages)
install(CODE "
  if(CMAKE_INSTALL_PREFIX MATCHES \"^(.*/)?usr/?$\")
    set(tessela_site \"lib/python3/dist-packages\")
  else()
    set(tessela_site \"${TESSELA_PYTHON_SITE}\")
  endif()
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/\${tessela_site}\" TYPE MODULE
       FILES \"$<TARGET_FILE:tessela_python>\")
")
