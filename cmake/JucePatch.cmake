# Patching a copy of one of JUCE's files at configure time. Each patch names the file, the
# SHA-256 of the exact file it was written for, and the texts it replaces; another JUCE, or a
# text not found exactly once, stops the configure step with a message instead of building
# an unchecked copy. The copies are written under ${CMAKE_BINARY_DIR}/juce-patched, with
# the same path relative to JUCE's modules folder.
#
# A header that JUCE includes as <module/folder/file.h> is replaced by searching that folder
# first. A source that a module's entry file includes as "folder/file.cpp" is replaced by
# compiling the entry file from an unchanged copy beside the patched source
# (ambrel_swap_juce_entry).

get_target_property (ambrel_juce_modules juce::juce_core INTERFACE_JUCE_MODULE_PATH)
set (ambrel_patched_root "${CMAKE_BINARY_DIR}/juce-patched")

# Reads JUCE's `relative_path` into `text_var` after checking its checksum; `what_to_check`
# tells a maintainer what to look for in a JUCE that differs.
function (ambrel_read_juce_file relative_path sha256 what_to_check text_var)
    file (SHA256 "${ambrel_juce_modules}/${relative_path}" found)

    if (NOT found STREQUAL sha256)
        message (FATAL_ERROR "JUCE's ${relative_path} is not the one its patch in ${CMAKE_CURRENT_LIST_FILE} "
                             "was written for (Debian's juce-modules-source 7.0.5):\n  found SHA-256 ${found}\n"
                             "  expected ${sha256}\n${what_to_check}")
    endif()

    file (READ "${ambrel_juce_modules}/${relative_path}" text)
    set (${text_var} "${text}" PARENT_SCOPE)
endfunction()

# Replaces `anchor` in `text` by `replacement`, and stops if the anchor is not there once.
function (ambrel_patch_text text_var anchor replacement)
    string (FIND "${${text_var}}" "${anchor}" first)
    string (FIND "${${text_var}}" "${anchor}" last REVERSE)

    if (first EQUAL -1 OR NOT first EQUAL last)
        message (FATAL_ERROR "${CMAKE_CURRENT_LIST_FILE}: the text to patch is not in its JUCE file once:\n${anchor}")
    endif()

    string (REPLACE "${anchor}" "${replacement}" patched "${${text_var}}")
    set (${text_var} "${patched}" PARENT_SCOPE)
endfunction()

# Writes the patched copy of `relative_path`, only when it changes so that reconfiguring
# rebuilds nothing, and gives its full path in `file_var`.
function (ambrel_write_patched_juce_file relative_path text file_var)
    set (file "${ambrel_patched_root}/${relative_path}")

    if (EXISTS "${file}")
        file (READ "${file}" existing)
    endif()

    if (NOT "${existing}" STREQUAL "${text}")
        file (WRITE "${file}" "${text}")
    endif()

    set (${file_var} "${file}" PARENT_SCOPE)
endfunction()

# Compiles JUCE's `entry` (a file below JUCE's modules folder, whose SHA-256 is given) from an
# unchanged copy wherever the interface target `owner` lists it among its sources. The entry
# includes `patched_source` (a path below the entry's folder, patched and written already) as
# "folder/file.cpp", which is looked up beside the including file first, so the copy takes the
# patched source; JUCE's own folders are searched for everything else, the patched source's
# own includes of its neighbours among them. With a fifth argument, a target property, only
# the targets that set it compile the copy, the others JUCE's entry.
function (ambrel_swap_juce_entry owner entry entry_sha256 patched_source)
    ambrel_read_juce_file ("${entry}" "${entry_sha256}" "Check that it still includes ${patched_source}." entry_text)
    ambrel_write_patched_juce_file ("${entry}" "${entry_text}" patched_entry)

    get_filename_component (entry_folder "${entry}" DIRECTORY)
    get_filename_component (patched_folder "${patched_source}" DIRECTORY)
    set_source_files_properties ("${patched_entry}" PROPERTIES
        COMPILE_OPTIONS "-iquote;${ambrel_juce_modules}/${entry_folder};-iquote;${ambrel_juce_modules}/${entry_folder}/${patched_folder}")

    get_target_property (sources ${owner} INTERFACE_SOURCES)
    set (original "${ambrel_juce_modules}/${entry}")
    list (FIND sources "${original}" index)

    if (index EQUAL -1)
        message (FATAL_ERROR "${CMAKE_CURRENT_FUNCTION_LIST_FILE}: ${owner}'s sources do not list ${original}:\n${sources}")
    endif()

    list (REMOVE_AT sources ${index})

    if (ARGC GREATER 4)
        list (APPEND sources "$<IF:$<BOOL:$<TARGET_PROPERTY:${ARGV4}>>,${patched_entry},${original}>")
    else()
        list (APPEND sources "${patched_entry}")
    endif()

    set_target_properties (${owner} PROPERTIES INTERFACE_SOURCES "${sources}")
endfunction()
