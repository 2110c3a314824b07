# The plug-in (LV2, VST3, Standalone; AU on Apple), the renderer and the processor tests.
find_package(JUCE CONFIG REQUIRED)

# The framework's audio code shifts negative FLAC samples left (undefined before C++20, an
# arithmetic shift with every compiler we use) and turns the speaker bits of a WAV channel mask
# into channel types outside their enumeration (kept as bit numbers). Keep those two checks
# away from it.
if(TAVRIN_SANITIZE MATCHES "undefined")
    set_source_files_properties(
        ${JUCE_MODULES_DIR}/juce_audio_formats/juce_audio_formats.cpp
        ${JUCE_MODULES_DIR}/juce_audio_basics/juce_audio_basics.cpp
        PROPERTIES COMPILE_OPTIONS "-fno-sanitize=shift-base;-fno-sanitize=enum")
endif()
# GCC 12 and later take the framework's listener-list iterators, which unlink themselves on
# destruction, for dangling pointers. Keep that check to our own code.
file(GLOB TAVRIN_JUCE_MODULE_SOURCES ${JUCE_MODULES_DIR}/*/juce_*.cpp)
set_property(SOURCE ${TAVRIN_JUCE_MODULE_SOURCES} APPEND PROPERTY COMPILE_OPTIONS
    $<$<CXX_COMPILER_ID:GNU>:-Wno-dangling-pointer>)
# The framework's headers take most of the time of compiling our own sources: each target that
# compiles many of them (eight or more: below that the header costs what it saves) parses the
# headers once, into a precompiled header. The framework's module sources set their own
# configuration before those headers and stay out of it.
set_property(SOURCE ${TAVRIN_JUCE_MODULE_SOURCES} PROPERTY SKIP_PRECOMPILE_HEADERS ON)
set(TAVRIN_FRAMEWORK_HEADERS <juce_audio_processors/juce_audio_processors.h> <juce_audio_formats/juce_audio_formats.h>)
# A sanitizer build compiles the framework at -O1: still instrumented, in well under half the time
# that -O3 takes with the checks inlined everywhere. Our own code keeps the release build's flags.
if(TAVRIN_SANITIZE)
    set_property(SOURCE ${TAVRIN_JUCE_MODULE_SOURCES} APPEND PROPERTY COMPILE_OPTIONS -O1)
endif()
find_package(PkgConfig REQUIRED)
pkg_check_modules(JUCE_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg libpng libjpeg zlib)
pkg_check_modules(SOXR REQUIRED IMPORTED_TARGET soxr)
pkg_check_modules(EBUR128 REQUIRED IMPORTED_TARGET libebur128)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswresample)

set(TAVRIN_FORMATS LV2 VST3 Standalone)
if(APPLE)
    list(APPEND TAVRIN_FORMATS AU)
endif()

set(TAVRIN_LV2_URI "https://olventaudio.com/plugins/TavrinQ7s")

juce_add_plugin(TavrinQ7s
    PRODUCT_NAME "TavrinQ7s"
    COMPANY_NAME "OlventAudio"
    COMPANY_WEBSITE "https://olventaudio.com"
    BUNDLE_ID "com.olventaudio.TavrinQ7s"
    PLUGIN_MANUFACTURER_CODE Olvt
    PLUGIN_CODE Tq7s
    FORMATS ${TAVRIN_FORMATS}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    COPY_PLUGIN_AFTER_BUILD FALSE
    AU_MAIN_TYPE kAudioUnitType_Effect
    AU_EXPORT_PREFIX TavrinQ7sAU
    LV2URI "${TAVRIN_LV2_URI}"
    VST3_CATEGORIES Fx Dynamics Mastering)

juce_generate_juce_header(TavrinQ7s)

file(GLOB TAVRIN_PLUGIN_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/processor/*.cpp
    ${CMAKE_SOURCE_DIR}/presets/*.cpp
    ${CMAKE_SOURCE_DIR}/gui/*.cpp
    ${CMAKE_SOURCE_DIR}/gui/meters/*.cpp
    ${CMAKE_SOURCE_DIR}/gui/presets/*.cpp)
target_sources(TavrinQ7s PRIVATE ${TAVRIN_PLUGIN_SOURCES})

# Embedded resources: SVG artwork and factory presets from the tree, Roboto from the system.
file(GLOB TAVRIN_RESOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/resources/*.svg
    ${CMAKE_SOURCE_DIR}/resources/presets/*.tprst)
find_file(TAVRIN_ROBOTO_TTF Roboto-Regular.ttf
    PATHS /usr/share/fonts/truetype/roboto/unhinted/RobotoTTF /usr/share/fonts/truetype/roboto/unhinted
    NO_DEFAULT_PATH)
if(TAVRIN_ROBOTO_TTF)
    list(APPEND TAVRIN_RESOURCES ${TAVRIN_ROBOTO_TTF})
else()
    message(FATAL_ERROR "Roboto-Regular.ttf not found: install fonts-roboto-unhinted")
endif()
juce_add_binary_data(TavrinQ7sData NAMESPACE BinaryData SOURCES ${TAVRIN_RESOURCES})
set_target_properties(TavrinQ7sData PROPERTIES POSITION_INDEPENDENT_CODE ON)

target_compile_definitions(TavrinQ7s
    PUBLIC
        JucePlugin_LV2URI="${TAVRIN_LV2_URI}"
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_USE_FLAC=1
        JUCE_USE_OGGVORBIS=1
        JUCE_MODAL_LOOPS_PERMITTED=1)
# The framework is compiled once per build, in the plug-in's shared code, for the plug-in, the apps
# and every test. The host tests load the built bundles through its hosting; a sanitizer build runs
# no host test and leaves the hosting out. The plug-in exports its entry points only: what it links
# from our static libraries (the hosting's LV2 library among them) stays inside, so that a host's
# own copies and ours never take each other's place.
if(NOT TAVRIN_SANITIZE)
    target_compile_definitions(TavrinQ7s PUBLIC JUCE_PLUGINHOST_VST3=1 JUCE_PLUGINHOST_LV2=1)
endif()
if(UNIX AND NOT APPLE)
    foreach(format LV2 VST3)
        target_link_options(TavrinQ7s_${format} PRIVATE LINKER:--exclude-libs,ALL)
    endforeach()
endif()

target_link_libraries(TavrinQ7s
    PRIVATE
        TavrinQ7sData
        juce::juce_audio_utils
        juce::juce_audio_formats
        juce::juce_dsp
        juce::juce_gui_extra
        juce::juce_recommended_config_flags
    PUBLIC
        tavrin_model
        PkgConfig::JUCE_CODECS
        juce::juce_recommended_warning_flags)
target_precompile_headers(TavrinQ7s PRIVATE ${TAVRIN_FRAMEWORK_HEADERS})

# The renderer and the tests link the plug-in's shared code directly: they see the same
# processor, built once.
add_library(tavrin_shared_code INTERFACE)
target_link_libraries(tavrin_shared_code INTERFACE TavrinQ7s TavrinQ7sData)
target_include_directories(tavrin_shared_code INTERFACE
    $<TARGET_PROPERTY:TavrinQ7s,INCLUDE_DIRECTORIES>)
target_compile_definitions(tavrin_shared_code INTERFACE
    $<TARGET_PROPERTY:TavrinQ7s,COMPILE_DEFINITIONS>)

# Screenshots of the editor's pages before audio and with audio running (tools/screenshot-pages.sh).
add_executable(tavrinq7s-page-shots ${CMAKE_SOURCE_DIR}/tools/screenshots/PageShots.cpp)
target_link_libraries(tavrinq7s-page-shots PRIVATE tavrin_render)
set_target_properties(tavrinq7s-page-shots PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

if(TAVRIN_BUILD_TESTS)
    file(GLOB TAVRIN_PROCESSOR_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/processor/*.cpp)
    add_executable(tavrin_processor_tests ${TAVRIN_PROCESSOR_TESTS})
    target_link_libraries(tavrin_processor_tests PRIVATE tavrin_shared_code GTest::gtest)
    tavrin_test_sources(tavrin_processor_tests ${TAVRIN_FRAMEWORK_HEADERS})
    target_compile_definitions(tavrin_processor_tests PRIVATE
        TAVRIN_BUILD_DIR="${CMAKE_BINARY_DIR}"
        TAVRIN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    tavrin_add_gtests(tavrin_processor_tests SERIAL "BackgroundMeter.IdleThreadDoesNotSpin" PROPERTIES LABELS processor)
    if(NOT TAVRIN_SANITIZE)
        add_dependencies(tavrin_processor_tests TavrinQ7s_VST3 TavrinQ7s_LV2 tavrinq7s-render)
    endif()

    # The editor's components, painted into images: no display needed.
    file(GLOB TAVRIN_GUI_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/gui/*.cpp)
    add_executable(tavrin_gui_tests ${TAVRIN_GUI_TESTS})
    target_link_libraries(tavrin_gui_tests PRIVATE tavrin_shared_code GTest::gtest)
    tavrin_test_sources(tavrin_gui_tests ${TAVRIN_FRAMEWORK_HEADERS})
    target_compile_definitions(tavrin_gui_tests PRIVATE TAVRIN_BUILD_DIR="${CMAKE_BINARY_DIR}")
    tavrin_add_gtests(tavrin_gui_tests PROPERTIES LABELS gui ENVIRONMENT DISPLAY= RESOURCE_LOCK tavrin_gui_tests)
    # The same tests on a virtual display, where the alert windows can be opened too.
    add_test(NAME gui_on_display COMMAND bash ${CMAKE_SOURCE_DIR}/tests/gui/with_display.sh
        $<TARGET_FILE:tavrin_gui_tests>)
    set_tests_properties(gui_on_display PROPERTIES LABELS gui SKIP_RETURN_CODE 77 TIMEOUT 300
        RESOURCE_LOCK "virtual_display;tavrin_gui_tests")
    # The Standalone app on a virtual display, captured into build/screenshots/editor.png.
    add_test(NAME editor_screenshot COMMAND bash ${CMAKE_SOURCE_DIR}/tools/screenshot.sh
        $<TARGET_FILE:TavrinQ7s_Standalone> ${CMAKE_BINARY_DIR}/screenshots/editor.png)
    set_tests_properties(editor_screenshot PROPERTIES LABELS gui SKIP_RETURN_CODE 77 TIMEOUT 120 RESOURCE_LOCK virtual_display)
    add_dependencies(tavrin_gui_tests TavrinQ7s_Standalone)

    # The editor's pages and meters, painted into images: no display needed.
    file(GLOB TAVRIN_PAGES_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/pages/*.cpp)
    add_executable(tavrin_pages_tests ${TAVRIN_PAGES_TESTS})
    target_link_libraries(tavrin_pages_tests PRIVATE tavrin_shared_code GTest::gtest)
    tavrin_add_gtests(tavrin_pages_tests PROPERTIES LABELS gui ENVIRONMENT DISPLAY=)
    # The pages in a real window before audio and with audio running: build/page-shots/*.png.
    add_test(NAME page_screenshots COMMAND bash ${CMAKE_SOURCE_DIR}/tools/screenshot-pages.sh
        ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/page-shots)
    set_tests_properties(page_screenshots PROPERTIES LABELS gui SKIP_RETURN_CODE 77 TIMEOUT 120 RESOURCE_LOCK virtual_display)
    add_dependencies(tavrin_pages_tests tavrinq7s-page-shots)

endif()

# A small host that loads the built bundles through the framework's plug-in hosting.
if(TAVRIN_BUILD_TESTS AND NOT TAVRIN_SANITIZE)
    add_executable(tavrin_host_tests ${CMAKE_SOURCE_DIR}/tests/host/PluginHostTest.cpp)
    target_link_libraries(tavrin_host_tests PRIVATE tavrin_shared_code GTest::gtest)
    target_compile_definitions(tavrin_host_tests PRIVATE
        TAVRIN_LV2_URI="${TAVRIN_LV2_URI}"
        TAVRIN_ARTEFACTS_DIR="$<TARGET_FILE_DIR:TavrinQ7s>")
    add_dependencies(tavrin_host_tests TavrinQ7s_VST3 TavrinQ7s_LV2)
    tavrin_add_gtests(tavrin_host_tests PROPERTIES LABELS host
        ENVIRONMENT "TAVRINQ7S_PRESET_DIR=${CMAKE_BINARY_DIR}/test-presets")
endif()

# The LV2 bundle in a real host (jalv on a dummy JACK server); skipped where jalv is missing.
if(TAVRIN_BUILD_TESTS)
    add_test(NAME lv2_in_jalv COMMAND bash ${CMAKE_SOURCE_DIR}/tests/lv2/jalv_check.sh
        $<TARGET_FILE_DIR:TavrinQ7s>/LV2 ${TAVRIN_LV2_URI})
    set_tests_properties(lv2_in_jalv PROPERTIES LABELS host SKIP_RETURN_CODE 77 TIMEOUT 60
        ENVIRONMENT "TAVRINQ7S_PRESET_DIR=${CMAKE_BINARY_DIR}/test-presets")
endif()
