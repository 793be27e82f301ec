# Warnings for every target of the project, decided in one place rather than target by target,
# so that a new test, tool or benchmark cannot be left out.
#
# ambrel_apply_warnings() runs once, at the end of the root CMakeLists.txt, when every target
# exists. It walks the project's folders and, for each target that compiles a source file of
# the project (one under the source tree, not generated into the build folder):
#   - links JUCE's recommended warning flags, as the JUCE targets already do through
#     ambrel_juce_flags, so a target without JUCE (the lilv host, the JACK client, the peer
#     benchmark) warns as much as the rest;
#   - with AMBREL_WARNINGS_AS_ERRORS, makes warnings errors in the project's own source files.
# JUCE's module sources are compiled inside the same targets, but they keep the framework's
# warnings as warnings: they are not ours to fix, and a newer compiler may find new ones. The
# targets that compile only JUCE's code (the format wrappers, JUCE's LV2 helper) or only
# generated code (the embedded images) are left as JUCE makes them.

# The test build (which CI runs) stops at any warning; an install build does not stop at a
# warning that a newer compiler finds.
option (AMBREL_WARNINGS_AS_ERRORS "Stop at any warning in the project's own sources" ${AMBREL_BUILD_TESTS})

# Every target defined in <folder> and the folders below it.
function (ambrel_targets_below folder outVar)
    get_property (targets DIRECTORY "${folder}" PROPERTY BUILDSYSTEM_TARGETS)
    get_property (subfolders DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)

    foreach (subfolder IN LISTS subfolders)
        ambrel_targets_below ("${subfolder}" below)
        list (APPEND targets ${below})
    endforeach()

    set (${outVar} ${targets} PARENT_SCOPE)
endfunction()

# The source files a target compiles: its own, and those that the libraries it links bring as
# interface sources (the artwork painter, JUCE's modules, the LV2 entry points), however deep.
function (ambrel_compiled_sources target outVar)
    set (pending ${target})
    set (visited)
    set (sources)

    while (pending)
        list (POP_FRONT pending current)

        if (current IN_LIST visited OR NOT TARGET ${current})
            continue()
        endif()

        list (APPEND visited ${current})
        get_target_property (imported ${current} IMPORTED)

        if (imported)
            continue() # GoogleTest, lilv and the other system libraries bring no sources
        endif()

        get_target_property (folder ${current} SOURCE_DIR)

        # A target compiles its own sources; what it links gives it the interface sources.
        if (current STREQUAL target)
            get_target_property (found ${current} SOURCES)
            get_target_property (links ${current} LINK_LIBRARIES)
        else()
            get_target_property (found ${current} INTERFACE_SOURCES)
            get_target_property (links ${current} INTERFACE_LINK_LIBRARIES)
        endif()

        foreach (source IN LISTS found)
            if (source AND NOT source MATCHES "^\\$<" AND NOT source MATCHES "-NOTFOUND$")
                cmake_path (ABSOLUTE_PATH source BASE_DIRECTORY "${folder}" NORMALIZE OUTPUT_VARIABLE path)
                list (APPEND sources "${path}")
            endif()
        endforeach()

        # A generator expression ($<LINK_ONLY:...> for a static library's private links among
        # them) brings no interface sources.
        foreach (link IN LISTS links)
            if (link AND NOT link MATCHES "^\\$<" AND NOT link MATCHES "-NOTFOUND$")
                list (APPEND pending ${link})
            endif()
        endforeach()
    endwhile()

    list (REMOVE_DUPLICATES sources)
    set (${outVar} ${sources} PARENT_SCOPE)
endfunction()

# Of those, the files that belong to the project: under the source tree, outside the build folder.
function (ambrel_own_sources target outVar)
    ambrel_compiled_sources (${target} sources)
    set (own)

    foreach (path IN LISTS sources)
        cmake_path (IS_PREFIX PROJECT_SOURCE_DIR "${path}" NORMALIZE inProject)
        cmake_path (IS_PREFIX PROJECT_BINARY_DIR "${path}" NORMALIZE inBuild)

        if (inProject AND NOT inBuild AND path MATCHES "\\.(c|cc|cpp|cxx|mm)$")
            list (APPEND own "${path}")
        endif()
    endforeach()

    set (${outVar} ${own} PARENT_SCOPE)
endfunction()

function (ambrel_apply_warnings)
    set (error $<IF:$<CXX_COMPILER_ID:MSVC>,/WX,-Werror>)
    ambrel_targets_below ("${PROJECT_SOURCE_DIR}" targets)

    foreach (target IN LISTS targets)
        get_target_property (type ${target} TYPE)

        if (NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            continue() # interface libraries and custom commands compile nothing themselves
        endif()

        ambrel_own_sources (${target} own)

        if (NOT own)
            continue()
        endif()

        list (LENGTH own count)
        message (VERBOSE "Warnings: ${target}, ${count} source files of the project")
        target_link_libraries (${target} PRIVATE juce::juce_recommended_warning_flags)

        if (NOT AMBREL_WARNINGS_AS_ERRORS)
            continue()
        endif()

        # A source's properties belong to the folder of the target that compiles it; a file
        # that several targets of one folder compile (the artwork painter's, in two
        # benchmarks) takes the option once.
        foreach (source IN LISTS own)
            get_property (options SOURCE "${source}" TARGET_DIRECTORY ${target} PROPERTY COMPILE_OPTIONS)

            if (NOT error IN_LIST options)
                set_property (SOURCE "${source}" TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS ${error})
            endif()
        endforeach()
    endforeach()
endfunction()
