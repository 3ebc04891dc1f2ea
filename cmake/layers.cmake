# The folders of src/ as layers that the build itself holds apart.
#
#   tessela_layer(FOLDER [USES FOLDER...] SOURCES FILE... [LIBRARIES LIB...])
#
# makes src/FOLDER/ the static library tessela_FOLDER, linked to the layers
# it USES, each of which must have been declared before it: the order of the
# calls is the order of the layers, and no folder can name one declared
# after it. Three things then refuse a folder that reaches above itself:
#
# - its include scope: the folder's headers are seen by the compiler only
#   through ${CMAKE_BINARY_DIR}/layers/FOLDER/FOLDER/ (links to the files of
#   src/FOLDER/), and a target sees the scopes of the layers it links alone,
#   so "report/html.h" in base/ is no such file;
# - its compiles: each runs through scripts/check-layering, which reads the
#   dependency file the compiler writes (every file it opened, however the
#   include was spelt: "../report/html.h", a digraph, a macro, a path split
#   by backslash-newline, an include inside a .inc file) and fails the
#   compile, removing the object, if one lies in a folder the layer does not
#   link;
# - its link: tessela_layer_FOLDER is a program made of the whole of the
#   folder's library and only the layers it links, so a call into a higher
#   layer (a function of report/ redeclared in base/) is an undefined
#   reference there.
#
# ${CMAKE_BINARY_DIR}/layers/layers.json records each layer, its target and
# the folders it may use, for `check-layering BUILD` to read with the
# compiler's dependencies of the whole build.

set(TESSELA_LAYER_ROOT ${CMAKE_BINARY_DIR}/layers)
file(CONFIGURE OUTPUT ${TESSELA_LAYER_ROOT}/main.cc
     CONTENT "// The main of each layer's link check: the layer links, or it uses a layer\n// above it.\nint main() { return 0; }\n")

# The links of src/FOLDER/'s headers, the only way the compiler sees them.
function(tessela_layer_scope folder scope)
  file(REMOVE_RECURSE ${scope})
  set(home ${CMAKE_SOURCE_DIR}/src/${folder})
  file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${home} ${home}/*)
  list(FILTER files EXCLUDE REGEX "\\.cc$")
  foreach(file ${files})
    get_filename_component(directory ${scope}/${folder}/${file} DIRECTORY)
    file(MAKE_DIRECTORY ${directory})
    file(CREATE_LINK ${home}/${file} ${scope}/${folder}/${file} SYMBOLIC)
  endforeach()
endfunction()

function(tessela_layer folder)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES;SOURCES;LIBRARIES")
  get_property(declared GLOBAL PROPERTY TESSELA_LAYERS)
  set(reach ${folder})
  foreach(used ${arg_USES})
    if(NOT used IN_LIST declared)
      message(FATAL_ERROR "src/${folder}/ uses src/${used}/, which is not a layer beneath it "
                          "(the layers so far: ${declared})")
    endif()
    get_property(below GLOBAL PROPERTY TESSELA_LAYER_REACH_${used})
    list(APPEND reach ${below})
  endforeach()
  list(REMOVE_DUPLICATES reach)

  list(TRANSFORM arg_SOURCES PREPEND src/${folder}/)
  set(target tessela_${folder})
  add_library(${target} STATIC ${arg_SOURCES})
  set(scope ${TESSELA_LAYER_ROOT}/${folder})
  tessela_layer_scope(${folder} ${scope})
  target_include_directories(${target} PUBLIC ${scope})
  foreach(used ${arg_USES})
    target_link_libraries(${target} PUBLIC tessela_${used})
  endforeach()
  target_link_libraries(${target} PRIVATE ${arg_LIBRARIES})
  string(REPLACE ";" "," may_include "${reach}")
  set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER
    ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/check-layering compile
    --src ${CMAKE_SOURCE_DIR}/src --folder ${folder} --may-use ${may_include} --
    ${CMAKE_CXX_COMPILER_LAUNCHER})
  tessela_warnings(${target})

  add_executable(tessela_layer_${folder} ${TESSELA_LAYER_ROOT}/main.cc)
  target_link_libraries(tessela_layer_${folder} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}>")

  set_property(GLOBAL APPEND PROPERTY TESSELA_LAYERS ${folder})
  set_property(GLOBAL PROPERTY TESSELA_LAYER_REACH_${folder} ${reach})
  set_property(GLOBAL PROPERTY TESSELA_LAYER_USES_${folder} ${arg_USES})
endfunction()

# layers.json: [{"folder": ..., "target": ..., "uses": [...], "may_use": [...]}, ...]
function(tessela_write_layers)
  get_property(layers GLOBAL PROPERTY TESSELA_LAYERS)
  set(rows)
  foreach(folder ${layers})
    get_property(uses GLOBAL PROPERTY TESSELA_LAYER_USES_${folder})
    get_property(reach GLOBAL PROPERTY TESSELA_LAYER_REACH_${folder})
    list(TRANSFORM uses REPLACE "(.+)" "\"\\1\"")
    list(TRANSFORM reach REPLACE "(.+)" "\"\\1\"")
    string(REPLACE ";" ", " uses "${uses}")
    string(REPLACE ";" ", " reach "${reach}")
    list(APPEND rows "  {\"folder\": \"${folder}\", \"target\": \"tessela_${folder}\", \"uses\": [${uses}], \"may_use\": [${reach}]}")
  endforeach()
  string(REPLACE ";" ",\n" rows "${rows}")
  file(CONFIGURE OUTPUT ${TESSELA_LAYER_ROOT}/layers.json CONTENT "[\n${rows}\n]\n")
endfunction()
cmake_language(DEFER CALL tessela_write_layers)
