# Linux installation (`cmake --install build`, default prefix /usr/local) and the Debian package
# (`cpack -G DEB` in the build folder, prefix /usr). Bundles go where hosts look on Linux:
# lib/lv2 and lib/vst3 under the prefix.

# The renderer's man page, made from its --help at build time.
find_program(TAVRIN_HELP2MAN help2man)
if(TAVRIN_HELP2MAN)
    set(TAVRIN_MAN_PAGE ${CMAKE_BINARY_DIR}/tavrinq7s-render.1)
    add_custom_command(OUTPUT ${TAVRIN_MAN_PAGE}
        COMMAND ${TAVRIN_HELP2MAN} --no-info --no-discard-stderr --section=1
            --version-string=${PROJECT_VERSION}
            "--name=process audio files through the TavrinQ7s broadcast processor"
            --output=${TAVRIN_MAN_PAGE} $<TARGET_FILE:tavrinq7s-render>
        DEPENDS tavrinq7s-render
        COMMENT "Generating the man page of tavrinq7s-render"
        VERBATIM)
    add_custom_target(tavrinq7s-render-man ALL DEPENDS ${TAVRIN_MAN_PAGE})
    install(FILES ${TAVRIN_MAN_PAGE} DESTINATION share/man/man1)
else()
    message(WARNING "help2man not found: the renderer's man page is not built (tools/install-deps.sh installs it)")
endif()

install(TARGETS tavrinq7s-render tavrinq7s-deliver TavrinQ7s_Standalone RUNTIME DESTINATION bin)
get_target_property(TAVRIN_LV2_BUNDLE TavrinQ7s_LV2 JUCE_PLUGIN_ARTEFACT_FILE)
get_target_property(TAVRIN_VST3_BUNDLE TavrinQ7s_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
install(DIRECTORY ${TAVRIN_LV2_BUNDLE} DESTINATION lib/lv2 USE_SOURCE_PERMISSIONS)
install(DIRECTORY ${TAVRIN_VST3_BUNDLE} DESTINATION lib/vst3 USE_SOURCE_PERMISSIONS)
foreach(app tavrinq7s tavrinq7s-deliver)
    install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/${app}.desktop DESTINATION share/applications)
    install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/${app}.svg DESTINATION share/icons/hicolor/scalable/apps)
endforeach()

if(TAVRIN_BUILD_TESTS)
    if(TAVRIN_HELP2MAN)
        set(TAVRIN_EXPECT_MAN_PAGE ON)
    else()
        set(TAVRIN_EXPECT_MAN_PAGE OFF)
    endif()
    add_test(NAME install_layout COMMAND ${CMAKE_COMMAND}
        -DBUILD=${CMAKE_BINARY_DIR} -DWORK=${CMAKE_BINARY_DIR}/install-test -DURI=${TAVRIN_LV2_URI}
        -DMAN_PAGE=${TAVRIN_EXPECT_MAN_PAGE} -P ${CMAKE_SOURCE_DIR}/tests/renderer/cli/Install.cmake)
    set_tests_properties(install_layout PROPERTIES LABELS cli TIMEOUT 120)
endif()

set(CPACK_PACKAGE_NAME tavrinq7s)
set(CPACK_PACKAGE_VENDOR "OlventAudio")
set(CPACK_PACKAGE_CONTACT "OlventAudio <https://olventaudio.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Broadcast and streaming audio processor (LV2, VST3, Standalone), file renderer and delivery app")
set(CPACK_PACKAGE_DESCRIPTION "Four-band dynamics behind a freeze gate, a look-ahead bass clipper, codec
pre-conditioning, a loudness leveller, a true-peak limiter and BS.1770 loudness meters, as LV2 and
VST3 plug-ins, a standalone application, the command-line renderer tavrinq7s-render and the
desktop delivery app tavrinq7s-deliver.")
set(CPACK_PACKAGE_FILE_NAME "TavrinQ7s-${PROJECT_VERSION}-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://olventaudio.com")
# Runtime libraries from what the installed programs and bundles link (dpkg-shlibdeps), plus
# those the framework opens at run time: the X11 libraries for the editor's windows and JACK for
# the Standalone app.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxcursor1, libxinerama1, libxrandr2, libxrender1, libxss1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libjack-jackd2-0 | libjack0")
include(CPack)
