# cmake -DSOURCE=<source dir> -DWORK=<scratch dir> -DGENERATOR=<generator>
#       -P cmake/check-orphan.cmake
# Configures copies of the build files, src/ and tests/, each with one file
# planted, and fails unless the configure refuses a source file that no
# target lists (in src/, and in a nested folder of tests/) and names it, and
# builds a test in a nested folder of tests/ into the tests.
set(copy ${WORK}/orphan-check)

# Configures the copy with the options given; sets result and errors.
function(configure_copy)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${copy} -B ${copy}/build -G ${GENERATOR} -DTESSELA_PYTHON=OFF
            ${ARGN}
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
  set(result ${result} PARENT_SCOPE)
  set(errors "${errors}" PARENT_SCOPE)
endfunction()

# Plants the file relative (empty) in a fresh copy and configures it.
function(plant relative)
  file(REMOVE_RECURSE ${copy})
  file(MAKE_DIRECTORY ${copy})
  file(COPY ${SOURCE}/CMakeLists.txt ${SOURCE}/cmake ${SOURCE}/src ${SOURCE}/tests
       DESTINATION ${copy})
  file(WRITE ${copy}/${relative} "")
  configure_copy(${ARGN})
  set(result ${result} PARENT_SCOPE)
  set(errors "${errors}" PARENT_SCOPE)
endfunction()

foreach(orphan src/base/orphan.cc tests/base/nested/orphan.cc)
  plant(${orphan} -DTESSELA_TESTS=ON)
  if(result EQUAL 0)
    file(REMOVE_RECURSE ${copy})
    message(FATAL_ERROR "the configure took ${orphan}, which no target lists")
  endif()
  if(NOT errors MATCHES "${orphan} is in no target")
    file(REMOVE_RECURSE ${copy})
    message(FATAL_ERROR "the configure failed, but not for ${orphan}:\n${errors}")
  endif()
endforeach()

plant(tests/base/nested/planted_test.cc -DTESSELA_TESTS=ON)
if(EXISTS ${copy}/build/build.ninja)
  file(READ ${copy}/build/build.ninja rules)
endif()
file(REMOVE_RECURSE ${copy})
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the configure refused a test in a nested folder of tests/:\n${errors}")
endif()
if(NOT rules MATCHES "tessela_tests.dir/tests/base/nested/planted_test.cc.o")
  message(FATAL_ERROR "tests/base/nested/planted_test.cc is not built into the tests")
endif()
