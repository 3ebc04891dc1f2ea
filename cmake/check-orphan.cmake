# cmake -DSOURCE=<source dir> -DWORK=<scratch dir> -DGENERATOR=<generator>
#       -P cmake/check-orphan.cmake
# Configures a copy of the build files and of src/ with one more source file
# that no target lists, and fails unless the configure refuses it and names
# the file.
set(copy ${WORK}/orphan-check)
file(REMOVE_RECURSE ${copy})
file(MAKE_DIRECTORY ${copy})
file(COPY ${SOURCE}/CMakeLists.txt ${SOURCE}/cmake ${SOURCE}/src DESTINATION ${copy})
file(WRITE ${copy}/src/base/orphan.cc "")
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${copy} -B ${copy}/build -G ${GENERATOR} -DTESSELA_TESTS=OFF
  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
file(REMOVE_RECURSE ${copy})
if(result EQUAL 0)
  message(FATAL_ERROR "the configure took src/base/orphan.cc, which no target lists")
endif()
if(NOT errors MATCHES "src/base/orphan.cc is in no target")
  message(FATAL_ERROR "the configure failed, but not for src/base/orphan.cc:\n${errors}")
endif()
