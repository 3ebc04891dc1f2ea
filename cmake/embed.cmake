# Files of a folder of src/ built into its library, byte for byte.
#
#   tessela_embed(FOLDER HEADER NAME FILES FILE FUNCTION [FILE FUNCTION...])
#
# gives each FILE of src/FOLDER/ a source of its own, made at build time
# (and again whenever the file changes), that defines
#
#   std::string_view FUNCTION();   // in namespace tessela
#
# as the bytes of FILE, for src/FOLDER/NAME to declare. The sources lie in
# ${CMAKE_BINARY_DIR}/embedded/FOLDER/ and compile as the layer's own files
# do, through its include scope and its layering check: they include only
# "FOLDER/NAME". A file is kept in the tree as what it is (a style sheet,
# a script), read and edited by the tools made for it, rather than as a
# C++ literal.
#
# Run as a script, this file writes one such source:
#
#   cmake -DINPUT=FILE -DOUTPUT=FILE.cc -DINCLUDE=FOLDER/NAME -DFUNCTION=NAME
#         -DSHOWN=src/FOLDER/FILE -P cmake/embed.cmake

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
  file(READ ${INPUT} hex HEX)
  # Sixteen bytes a line, each a character literal: any byte at all, and no
  # string literal long enough for a compiler to refuse.
  string(REPEAT "[0-9a-f]" 32 line)
  string(REGEX REPLACE "(${line})" "\\1\n" bytes "${hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1', " bytes "${bytes}")
  string(REPLACE ", \n" ",\n    " bytes "${bytes}")
  file(CONFIGURE OUTPUT ${OUTPUT} @ONLY NEWLINE_STYLE UNIX CONTENT
"// Made by the build from @SHOWN@ (cmake/embed.cmake): edit that file.
#include \"@INCLUDE@\"

namespace tessela {

namespace {

// The file's bytes, and a NUL that is none of them, so that an empty file
// still makes an array.
constexpr char kBytes[] = {
    @bytes@'\\0'};

}  // namespace

std::string_view @FUNCTION@() { return {kBytes, sizeof kBytes - 1}; }

}  // namespace tessela
")
  return()
endif()

function(tessela_embed folder)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "HEADER" "FILES")
  list(LENGTH arg_FILES count)
  math(EXPR odd "${count} % 2")
  if(NOT arg_HEADER OR count EQUAL 0 OR odd)
    message(FATAL_ERROR "tessela_embed(${folder}): a HEADER, and FILES as pairs of a file and "
                        "the function that gives its bytes")
  endif()
  set(home ${CMAKE_SOURCE_DIR}/src/${folder})
  set(made ${CMAKE_BINARY_DIR}/embedded/${folder})
  math(EXPR last "${count} - 1")
  foreach(n RANGE 0 ${last} 2)
    math(EXPR f "${n} + 1")
    list(GET arg_FILES ${n} file)
    list(GET arg_FILES ${f} function)
    set(output ${made}/${file}.cc)
    add_custom_command(
      OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${home}/${file} -DOUTPUT=${output}
              -DINCLUDE=${folder}/${arg_HEADER} -DFUNCTION=${function}
              -DSHOWN=src/${folder}/${file} -P ${CMAKE_SOURCE_DIR}/cmake/embed.cmake
      DEPENDS ${home}/${file} ${CMAKE_SOURCE_DIR}/cmake/embed.cmake
      COMMENT "Embedding src/${folder}/${file}"
      VERBATIM)
    target_sources(tessela_${folder} PRIVATE ${output})
  endforeach()
endfunction()
