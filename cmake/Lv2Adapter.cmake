# The LV2 plug-in is built on the project's own LV2 adapter (Source/lv2), compiled in the LV2
# target in place of JUCE's LV2 client. JUCE's client publishes parameters as patch properties,
# which most LV2 hosts show poorly or not at all; ours publishes them as control ports, reads
# them at each run, resets on activation without racing the audio thread, and runs in hosts
# that offer neither options nor a bounded block length. An adapter of our own, a few hundred
# lines that translate the host's calls into the processor's, reads and keeps correct more
# easily than a patch that rewrote most of JUCE's client.
#
# The adapter still leans on two pieces of JUCE's LV2 machinery: the message thread of
# juce_LinuxMessageThread.h and its dispatch function (Source/lv2/Lv2Runtime runs the thread
# while an instance is open and no editor is, and the host's idle calls dispatch while one is),
# and the build step juce_lv2_helper, which asks the binary to write its Turtle through an
# extension of JUCE's own. Configuring stops when either file differs from the
# one the adapter was written against, so that another JUCE fails loudly here and not in a host.

set (AMBREL_JUCE_LV2_FILES
    "juce_audio_plugin_client/utility/juce_LinuxMessageThread.h=d2f8ea0e9addee01da395adbdfc8a53a6489db3d456ee13735b1807a8c210874"
    "juce_audio_plugin_client/LV2/juce_LV2TurtleDumpProgram.cpp=83cd2a795c1646c38a8c8183c3a266adc85722bf59a7c19c4cf1bc08a5ca7a9a")

get_target_property (ambrel_juce_modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)

foreach (entry IN LISTS AMBREL_JUCE_LV2_FILES)
    string (REPLACE "=" ";" entry "${entry}")
    list (GET entry 0 relative)
    list (GET entry 1 expected)
    file (SHA256 "${ambrel_juce_modules}/${relative}" found)

    if (NOT found STREQUAL expected)
        message (FATAL_ERROR "JUCE's ${relative} is not the one the LV2 adapter (Source/lv2) was written "
                             "against (Debian's juce-modules-source 7.0.5):\n  found SHA-256 ${found}\n  expected ${expected}\n"
                             "Check that the adapter's message threads and its Turtle step still fit this JUCE, "
                             "then update AMBREL_JUCE_LV2_FILES in cmake/Lv2Adapter.cmake.")
    endif()
endforeach()

# JUCE's LV2 target compiles the module's juce_audio_plugin_client_LV2.cpp, which only includes
# JUCE's client; the adapter's entry points and its runtime of JUCE take its place.
get_target_property (ambrel_lv2_wrapper_sources juce_audio_plugin_client_LV2 INTERFACE_SOURCES)
list (LENGTH ambrel_lv2_wrapper_sources ambrel_sources_before)
list (FILTER ambrel_lv2_wrapper_sources EXCLUDE REGEX "/juce_audio_plugin_client_LV2\\.cpp$")
list (LENGTH ambrel_lv2_wrapper_sources ambrel_sources_after)

if (ambrel_sources_before EQUAL ambrel_sources_after)
    message (FATAL_ERROR "JUCE's LV2 target no longer compiles juce_audio_plugin_client_LV2.cpp "
                         "as cmake/Lv2Adapter.cmake expects; the adapter cannot take its place.")
endif()

list (APPEND ambrel_lv2_wrapper_sources "${PROJECT_SOURCE_DIR}/Source/lv2/Lv2Entry.cpp" "${PROJECT_SOURCE_DIR}/Source/lv2/Lv2Runtime.cpp")
set_property (TARGET juce_audio_plugin_client_LV2 PROPERTY INTERFACE_SOURCES "${ambrel_lv2_wrapper_sources}")
