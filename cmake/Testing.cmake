# Registers each case of a GoogleTest executable as a CTest test of its own, named with the build's
# sanitizer prefix, so that `ctest -j` runs them side by side. Two groups keep their figures
# honest: the cases matching SERIAL (a gtest filter) measure time and run with nothing else; the
# cases matching MEMORY measure their process's resident memory, which other processes do not
# change, so they run beside the rest but one at a time, and first, being long.
function(tavrin_add_gtests target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "SERIAL;MEMORY" "PROPERTIES")
    set(common DISCOVERY_TIMEOUT 120 TEST_PREFIX "${TAVRIN_TEST_PREFIX}")
    set(rest "")
    if(arg_SERIAL)
        gtest_discover_tests(${target} ${common} TEST_FILTER "${arg_SERIAL}"
            PROPERTIES ${arg_PROPERTIES} RUN_SERIAL TRUE)
        string(APPEND rest ":${arg_SERIAL}")
    endif()
    if(arg_MEMORY)
        gtest_discover_tests(${target} ${common} TEST_FILTER "${arg_MEMORY}"
            PROPERTIES ${arg_PROPERTIES} RESOURCE_LOCK measured_memory COST 1000)
        string(APPEND rest ":${arg_MEMORY}")
    endif()
    if(rest)
        string(SUBSTRING "${rest}" 1 -1 rest)
        gtest_discover_tests(${target} ${common} TEST_FILTER "-${rest}" PROPERTIES ${arg_PROPERTIES})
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
