# The LV2 format adapter is compiled from a patched copy of JUCE's LV2 client, so that the
# plug-in resets on activate and tells the host its parameter values (the patch explains both).
#
# The copy is made at configure time from Debian's juce-modules-source 7.0.5, whose file must
# match the checksum below exactly: a patch written against one version must not be applied to
# another. When Debian's JUCE changes, configuring stops here; check whether the new JUCE still
# needs the patch, refresh it against the new file and update the checksum.

set (AMBREL_JUCE_LV2_CLIENT_SHA256 "7cbca4accdbd9401b686ef063ce8cf7ef3315d8de2d948a4071ad03ef85e64d0")
set (AMBREL_JUCE_LV2_CLIENT_PATCH "${CMAKE_CURRENT_LIST_DIR}/patches/juce_LV2_Client.cpp.patch")

get_target_property (ambrel_juce_modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set (ambrel_juce_lv2_client "${ambrel_juce_modules}/juce_audio_plugin_client/LV2/juce_LV2_Client.cpp")
set (ambrel_patched_lv2_client "${CMAKE_BINARY_DIR}/juce_patched/juce_LV2_Client.cpp")

if (NOT EXISTS "${ambrel_juce_lv2_client}")
    message (FATAL_ERROR "JUCE's LV2 client was not found at ${ambrel_juce_lv2_client}; "
                         "the LV2 plug-in is built from a patched copy of it (see cmake/Lv2Client.cmake).")
endif()

file (SHA256 "${ambrel_juce_lv2_client}" ambrel_found_sha256)

if (NOT ambrel_found_sha256 STREQUAL AMBREL_JUCE_LV2_CLIENT_SHA256)
    message (FATAL_ERROR "JUCE's LV2 client has changed:\n"
                         "  ${ambrel_juce_lv2_client}\n"
                         "  SHA-256 ${ambrel_found_sha256}\n"
                         "  expected ${AMBREL_JUCE_LV2_CLIENT_SHA256} (Debian's juce-modules-source 7.0.5)\n"
                         "The LV2 plug-in is built from a patched copy of this file. Check whether this JUCE "
                         "still needs ${AMBREL_JUCE_LV2_CLIENT_PATCH}, refresh the patch against the new file "
                         "and update AMBREL_JUCE_LV2_CLIENT_SHA256 in cmake/Lv2Client.cmake.")
endif()

find_program (AMBREL_PATCH_PROGRAM patch REQUIRED)

# JUCE's file has CRLF line endings and the patch LF ones: the copy is normalised first.
set (ambrel_patch_work "${CMAKE_BINARY_DIR}/juce_patched/work")
file (MAKE_DIRECTORY "${ambrel_patch_work}")
file (READ "${ambrel_juce_lv2_client}" ambrel_client_text)
string (REPLACE "\r\n" "\n" ambrel_client_text "${ambrel_client_text}")
file (WRITE "${ambrel_patch_work}/juce_LV2_Client.cpp" "${ambrel_client_text}")

execute_process (
    COMMAND "${AMBREL_PATCH_PROGRAM}" --batch --forward --silent --no-backup-if-mismatch
            --input "${AMBREL_JUCE_LV2_CLIENT_PATCH}" "${ambrel_patch_work}/juce_LV2_Client.cpp"
    RESULT_VARIABLE ambrel_patch_result
    OUTPUT_VARIABLE ambrel_patch_output
    ERROR_VARIABLE ambrel_patch_output)

if (NOT ambrel_patch_result EQUAL 0)
    message (FATAL_ERROR "Applying ${AMBREL_JUCE_LV2_CLIENT_PATCH} to JUCE's LV2 client failed:\n${ambrel_patch_output}")
endif()

# Rewritten only when it changes, so that configuring again does not rebuild the plug-in.
configure_file ("${ambrel_patch_work}/juce_LV2_Client.cpp" "${ambrel_patched_lv2_client}" COPYONLY)
set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${AMBREL_JUCE_LV2_CLIENT_PATCH}" "${ambrel_juce_lv2_client}")

# JUCE's LV2 adapter target compiles the module's juce_audio_plugin_client_LV2.cpp, which only
# includes the client; the patched copy takes its place.
get_target_property (ambrel_lv2_wrapper_sources juce_audio_plugin_client_LV2 INTERFACE_SOURCES)
list (LENGTH ambrel_lv2_wrapper_sources ambrel_sources_before)
list (FILTER ambrel_lv2_wrapper_sources EXCLUDE REGEX "/juce_audio_plugin_client_LV2\\.cpp$")
list (LENGTH ambrel_lv2_wrapper_sources ambrel_sources_after)
math (EXPR ambrel_sources_removed "${ambrel_sources_before} - ${ambrel_sources_after}")

if (NOT ambrel_sources_removed EQUAL 1)
    message (FATAL_ERROR "JUCE's LV2 adapter target no longer compiles juce_audio_plugin_client_LV2.cpp "
                         "as cmake/Lv2Client.cmake expects; the patched client cannot take its place.")
endif()

list (APPEND ambrel_lv2_wrapper_sources "${ambrel_patched_lv2_client}")
set_property (TARGET juce_audio_plugin_client_LV2 PROPERTY INTERFACE_SOURCES "${ambrel_lv2_wrapper_sources}")
