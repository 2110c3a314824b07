# `cmake --install` into a scratch prefix: the layout, the installed renderer running, and an LV2
# host finding the installed bundle (with lv2ls, where lilv-utils is installed).
# Usage: cmake -DBUILD=<build dir> -DWORK=<dir> -DURI=<LV2 URI> -DMAN_PAGE=ON|OFF -P Install.cmake
file(REMOVE_RECURSE "${WORK}")
set(prefix "${WORK}/prefix")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${prefix}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}${err}")
endif()

set(expected
    bin/tavrinq7s-render
    bin/tavrinq7s-deliver
    bin/TavrinQ7s
    lib/lv2/TavrinQ7s.lv2/manifest.ttl
    lib/lv2/TavrinQ7s.lv2/dsp.ttl
    lib/lv2/TavrinQ7s.lv2/libTavrinQ7s.so
    lib/vst3/TavrinQ7s.vst3/Contents/x86_64-linux/TavrinQ7s.so
    share/applications/tavrinq7s.desktop
    share/icons/hicolor/scalable/apps/tavrinq7s.svg
    share/applications/tavrinq7s-deliver.desktop
    share/icons/hicolor/scalable/apps/tavrinq7s-deliver.svg)
if(MAN_PAGE)
    list(APPEND expected share/man/man1/tavrinq7s-render.1)
endif()
foreach(path IN LISTS expected)
    if(NOT EXISTS "${prefix}/${path}")
        message(FATAL_ERROR "not installed: ${path}")
    endif()
endforeach()
foreach(program bin/tavrinq7s-render bin/tavrinq7s-deliver bin/TavrinQ7s)
    execute_process(COMMAND test -x "${prefix}/${program}" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "not executable: ${program}")
    endif()
endforeach()
foreach(entry "tavrinq7s|Exec=TavrinQ7s" "tavrinq7s-deliver|Exec=tavrinq7s-deliver %F")
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 name)
    list(GET entry 1 expected_exec)
    file(STRINGS "${prefix}/share/applications/${name}.desktop" exec REGEX "^Exec=")
    if(NOT exec STREQUAL expected_exec)
        message(FATAL_ERROR "the desktop entry ${name}.desktop runs '${exec}', not '${expected_exec}'")
    endif()
endforeach()

# The installed renderer, away from the build tree.
set(ENV{TAVRINQ7S_PRESET_DIR} "${WORK}/presets")
execute_process(COMMAND "${prefix}/bin/tavrinq7s-render" --quiet --demo "${WORK}/demo.wav"
    WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS "${WORK}/demo.wav")
    message(FATAL_ERROR "the installed renderer failed on --demo (${rc}): ${err}")
endif()

find_program(LV2LS lv2ls)
if(LV2LS)
    set(ENV{LV2_PATH} "${prefix}/lib/lv2")
    execute_process(COMMAND "${LV2LS}" OUTPUT_VARIABLE plugins RESULT_VARIABLE rc)
    string(FIND "${plugins}" "${URI}" found)
    if(NOT rc EQUAL 0 OR found EQUAL -1)
        message(FATAL_ERROR "lv2ls does not find ${URI} in ${prefix}/lib/lv2:\n${plugins}")
    endif()
else()
    message(STATUS "lv2ls not installed: the LV2 lookup is not checked")
endif()
file(REMOVE_RECURSE "${WORK}")
message(STATUS "installation checks passed")
