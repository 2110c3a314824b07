# Entry points shared by the fuzzers and the test that replays their regression corpus.
add_library(tavrin_fuzz_entry STATIC
    ${CMAKE_SOURCE_DIR}/fuzz/ProcessorEntryPoints.cpp
    ${CMAKE_SOURCE_DIR}/fuzz/RenderEntryPoints.cpp)
target_link_libraries(tavrin_fuzz_entry PUBLIC tavrin_render)

if(TAVRIN_BUILD_TESTS)
    add_executable(tavrin_fuzz_corpus_tests
        ${CMAKE_SOURCE_DIR}/tests/fuzz/FuzzCorpusTest.cpp
        ${CMAKE_SOURCE_DIR}/tests/processor/main.cpp)
    target_link_libraries(tavrin_fuzz_corpus_tests PRIVATE tavrin_fuzz_entry GTest::gtest)
    target_compile_definitions(tavrin_fuzz_corpus_tests PRIVATE TAVRIN_FUZZ_CORPUS_DIR="${CMAKE_SOURCE_DIR}/fuzz/corpus")
    tavrin_add_gtests(tavrin_fuzz_corpus_tests PROPERTIES LABELS processor)
endif()

# The libFuzzer targets (clang): fuzz/run.sh builds and runs them.
if(TAVRIN_BUILD_FUZZ)
    foreach(target_and_entry
            session_state:restoreSessionState
            preset_file:loadPresetFile
            render_arguments:parseRenderArguments
            render_input:readRenderInput
            stream_input:readStreamInput
            media_input:readMediaInput
            decode_verdicts:judgeDecodedStream)
        string(REPLACE ":" ";" pair ${target_and_entry})
        list(GET pair 0 name)
        list(GET pair 1 entry)
        add_executable(fuzz_${name} ${CMAKE_SOURCE_DIR}/fuzz/FuzzTarget.cpp)
        target_compile_definitions(fuzz_${name} PRIVATE TAVRIN_FUZZ_ENTRY=${entry})
        target_link_libraries(fuzz_${name} PRIVATE tavrin_fuzz_entry)
        target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
        set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    endforeach()
endif()
