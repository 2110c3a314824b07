# Registers each case of a GoogleTest executable as a CTest test of its own, named with the build's
# sanitizer prefix, so that `ctest -j` runs them side by side. The cases matching SERIAL (a gtest
# filter) measure time or memory: they run alone, so that their figures stay honest.
function(tavrin_add_gtests target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "SERIAL" "PROPERTIES")
    set(common DISCOVERY_TIMEOUT 120 TEST_PREFIX "${TAVRIN_TEST_PREFIX}")
    if(arg_SERIAL)
        gtest_discover_tests(${target} ${common} TEST_FILTER "-${arg_SERIAL}" PROPERTIES ${arg_PROPERTIES})
        gtest_discover_tests(${target} ${common} TEST_FILTER "${arg_SERIAL}" PROPERTIES ${arg_PROPERTIES} RUN_SERIAL TRUE)
    else()
        gtest_discover_tests(${target} ${common} PROPERTIES ${arg_PROPERTIES})
    endif()
endfunction()

# A test target's sources: gtest's headers and any others given are precompiled. A sanitizer build
# compiles the tests at -O1; the code under test keeps its own flags.
function(tavrin_test_sources target)
    target_precompile_headers(${target} PRIVATE <gtest/gtest.h> ${ARGN})
    if(TAVRIN_SANITIZE)
        target_compile_options(${target} PRIVATE -O1)
    endif()
endfunction()
