# `cmake --install` puts everything where a Linux system keeps it, under the prefix:
#
#   lib/lv2/Marrow Ambrel.lv2/                       the LV2 bundle, factory presets included
#   lib/vst3/Marrow Ambrel.vst3/                     the VST3 bundle
#   share/vst3/presets/Marrow Plugins/Marrow Ambrel/ the factory presets as .vstpreset files
#   bin/ambrel-render, bin/marrow-ambrel             the renderer and the Standalone
#   share/man/man1/ambrel-render.1.gz                the renderer's manual page
#   share/man/man1/marrow-ambrel.1.gz                the Standalone's manual page
#   share/doc/marrow-ambrel/copyright                the licences of what the binaries hold
#   share/doc/marrow-ambrel/changelog.gz             the release notes, in Debian's format
#   share/bash-completion/completions/ambrel-render  its bash completion
#   share/applications/marrow-ambrel.desktop         the Standalone's menu entry
#   share/icons/hicolor/NxN/apps/marrow-ambrel.png   its icon, drawn by ambrel-artwork
#   share/metainfo/com.marrowplugins.ambrel.metainfo.xml  its AppStream description
#   share/marrow-ambrel/meter/VUOn, .../VUOff        the meter frames, 0001.png to 0201.png
#                                                    (component "meter")
#   share/marrow-ambrel/install-frames               copies them into a user's own folder
#   lib/marrow-ambrel/ambrel-artwork                 the artwork generator, which draws them
#                                                    (component "generator", only on request)
#
# The plug-ins' binaries are installed as targets, so `cmake --install --strip` and CPack
# strip them; the rest of each bundle is copied beside them. cmake/Package.cmake makes
# the Debian package and the tarball from these rules: the tarball holds the frames, the
# Debian package the generator instead, whose postinst draws them.

if (NOT (UNIX AND NOT APPLE))
    return()
endif()

get_target_property (ambrel_product_name Ambrel JUCE_PRODUCT_NAME)
get_target_property (ambrel_company_name Ambrel JUCE_COMPANY_NAME)

set (AMBREL_INSTALL_SHARE_DIR "share/marrow-ambrel")

# LV2: the library and the Turtle that JUCE's helper and ambrel-presets wrote beside it.
if (TARGET Ambrel_LV2)
    set (lv2_bundle "lib/lv2/${ambrel_product_name}.lv2")
    install (TARGETS Ambrel_LV2 LIBRARY DESTINATION "${lv2_bundle}")
    install (DIRECTORY "$<TARGET_FILE_DIR:Ambrel_LV2>/" DESTINATION "${lv2_bundle}" FILES_MATCHING PATTERN "*.ttl")
endif()

# VST3: the library in the bundle's architecture folder (e.g. Contents/x86_64-linux), and
# whatever else the bundle holds.
if (TARGET Ambrel_VST3)
    get_target_property (vst3_binary_dir Ambrel_VST3 LIBRARY_OUTPUT_DIRECTORY)
    get_filename_component (vst3_architecture "${vst3_binary_dir}" NAME)
    set (vst3_bundle "lib/vst3/${ambrel_product_name}.vst3")

    install (TARGETS Ambrel_VST3 LIBRARY DESTINATION "${vst3_bundle}/Contents/${vst3_architecture}")
    install (DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:Ambrel_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>/"
        DESTINATION "${vst3_bundle}"
        USE_SOURCE_PERMISSIONS
        PATTERN "*.so" EXCLUDE)

    # Where VST3 hosts on Linux look for presets shared by all users.
    install (DIRECTORY "${AMBREL_VST3_PRESET_DIR}/"
        DESTINATION "share/vst3/presets/${ambrel_company_name}/${ambrel_product_name}"
        FILES_MATCHING PATTERN "*.vstpreset")
endif()

# The Standalone, under a name without spaces, as commands are named; stripped by hand,
# since a renamed file is not installed as a target.
if (TARGET Ambrel_Standalone)
    install (PROGRAMS "$<TARGET_FILE:Ambrel_Standalone>" DESTINATION bin RENAME marrow-ambrel)
    install (CODE "
        if (CMAKE_INSTALL_DO_STRIP)
            execute_process (COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/marrow-ambrel\")
        endif()")
endif()

# The Standalone's desktop entry, icon and AppStream description: what puts it in the
# application menus and software centres. The icon is drawn at each size of the hicolor
# theme (16 to 256 pixels) by the artwork generator, at build time: a few small images.
if (TARGET Ambrel_Standalone)
    set (ambrel_icon_sizes 16 22 24 32 48 64 128 256)
    set (ambrel_icon_dir "${PROJECT_BINARY_DIR}/icons")
    set (ambrel_icons)
    foreach (size IN LISTS ambrel_icon_sizes)
        list (APPEND ambrel_icons "${ambrel_icon_dir}/${size}x${size}/apps/marrow-ambrel.png")
    endforeach()

    add_custom_command (
        OUTPUT ${ambrel_icons}
        COMMAND ${AMBREL_ARTWORK_TOOL} --icons "${ambrel_icon_dir}"
        DEPENDS ${AMBREL_ARTWORK_TOOL}
        COMMENT "Drawing the Standalone's icon"
        VERBATIM)
    add_custom_target (ambrel_icons ALL DEPENDS ${ambrel_icons})

    foreach (size IN LISTS ambrel_icon_sizes)
        install (FILES "${ambrel_icon_dir}/${size}x${size}/apps/marrow-ambrel.png"
            DESTINATION "share/icons/hicolor/${size}x${size}/apps")
    endforeach()

    install (FILES "${PROJECT_SOURCE_DIR}/packaging/marrow-ambrel.desktop" DESTINATION share/applications)
    install (FILES "${PROJECT_SOURCE_DIR}/packaging/com.marrowplugins.ambrel.metainfo.xml" DESTINATION share/metainfo)
endif()

# The renderer, the manual pages (compressed, as man-db reads them) and its completion.
install (TARGETS ambrel-render RUNTIME DESTINATION bin)

find_program (AMBREL_GZIP gzip REQUIRED)

# ambrel_gzip (<source> <compressed>): compresses a file in the build folder at build time.
# -n leaves the file's name and time out, so the same text gives the same bytes.
set (ambrel_compressed)
function (ambrel_gzip source compressed)
    get_filename_component (folder "${compressed}" DIRECTORY)
    get_filename_component (name "${source}" NAME)
    add_custom_command (
        OUTPUT "${compressed}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${folder}"
        COMMAND "${AMBREL_GZIP}" -9 -n -c "${source}" > "${compressed}"
        DEPENDS "${source}"
        COMMENT "Compressing ${name}")
    set (ambrel_compressed ${ambrel_compressed} "${compressed}" PARENT_SCOPE)
endfunction()

set (ambrel_man_pages "${PROJECT_BINARY_DIR}/man/ambrel-render.1.gz" "${PROJECT_BINARY_DIR}/man/marrow-ambrel.1.gz")
ambrel_gzip ("${PROJECT_SOURCE_DIR}/tools/render/ambrel-render.1" "${PROJECT_BINARY_DIR}/man/ambrel-render.1.gz")
ambrel_gzip ("${PROJECT_SOURCE_DIR}/packaging/marrow-ambrel.1" "${PROJECT_BINARY_DIR}/man/marrow-ambrel.1.gz")

# The release notes, in Debian's changelog format; the newest entry names this version.
set (ambrel_changelog "${PROJECT_SOURCE_DIR}/packaging/changelog")
file (STRINGS "${ambrel_changelog}" ambrel_changelog_head LIMIT_COUNT 1)
if (NOT ambrel_changelog_head MATCHES "^marrow-ambrel \\(${PROJECT_VERSION}\\) ")
    message (FATAL_ERROR "packaging/changelog starts with \"${ambrel_changelog_head}\", not with version ${PROJECT_VERSION}")
endif()
ambrel_gzip ("${ambrel_changelog}" "${PROJECT_BINARY_DIR}/doc/changelog.gz")

# Compressed in every build, as the files that cpack and `cmake --install` take.
add_custom_target (ambrel_compressed_docs ALL DEPENDS ${ambrel_compressed})

install (FILES ${ambrel_man_pages} DESTINATION share/man/man1)
install (FILES "${PROJECT_BINARY_DIR}/doc/changelog.gz" "${PROJECT_SOURCE_DIR}/packaging/copyright"
    DESTINATION "share/doc/marrow-ambrel")
install (FILES "${PROJECT_SOURCE_DIR}/tools/render/ambrel-render.bash-completion"
    DESTINATION share/bash-completion/completions
    RENAME ambrel-render)

# The meter frames are drawn while installing rather than at every build: 402 pictures
# that only an install needs. The editor reads a set from the user's own folder when that
# holds it (custom frames, or install-frames' copy), and from here otherwise.
install (CODE "
    set (frames \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${AMBREL_INSTALL_SHARE_DIR}/meter\")
    message (STATUS \"Drawing the meter frames: \${frames}\")
    file (REMOVE_RECURSE \"\${frames}\")
    execute_process (COMMAND \"$<TARGET_FILE:${AMBREL_ARTWORK_TOOL}>\" --meter \"\${frames}\" RESULT_VARIABLE drawn OUTPUT_QUIET)
    if (NOT drawn EQUAL 0)
        message (FATAL_ERROR \"ambrel-artwork could not draw the meter frames (\${drawn})\")
    endif()"
    COMPONENT meter)

install (PROGRAMS "${PROJECT_SOURCE_DIR}/scripts/install-frames" DESTINATION "${AMBREL_INSTALL_SHARE_DIR}")

# The generator itself, for the Debian package: its postinst draws the frames into the
# folder above (packaging/debian), which keeps 50 MB of pictures out of the download.
# Installed as a target, so CPack strips it; left out of a plain `cmake --install`, which
# draws the frames itself.
install (TARGETS ambrel-artwork RUNTIME DESTINATION lib/marrow-ambrel COMPONENT generator EXCLUDE_FROM_ALL)
