# JUCE 7.0.5's VST3 adapter copies each input bus's channel mapping, a std::vector, by value in
# every process() call (ClientBufferMapperData::setUpInputChannels in juce_VST3Common.h): a heap
# allocation and a free on the audio thread in every block, in every DAW. The adapter is
# compiled with a copy of that one header in which the copy is a reference. The copy is made
# here from Debian's file, which must be the one this patch was written for (its SHA-256), so
# that another JUCE stops the configure step instead of shipping an unchecked adapter; the
# test tests/vst3 proves the audio thread allocates nothing.

set (ambrel_vst3_common "juce_audio_processors/format_types/juce_VST3Common.h")
set (ambrel_vst3_common_sha256 "bd22209c331dda6a1bc7eab610a440a581bf24058db16fab9312563893bb80ac")
get_target_property (ambrel_juce_modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
file (SHA256 "${ambrel_juce_modules}/${ambrel_vst3_common}" ambrel_found)

if (NOT ambrel_found STREQUAL ambrel_vst3_common_sha256)
    message (FATAL_ERROR "JUCE's ${ambrel_vst3_common} is not the one cmake/Vst3AdapterPatch.cmake was "
                         "written for (Debian's juce-modules-source 7.0.5):\n  found SHA-256 ${ambrel_found}\n"
                         "  expected ${ambrel_vst3_common_sha256}\nCheck whether this JUCE still copies the channel "
                         "mapping in setUpInputChannels, then update or drop the patch.")
endif()

file (READ "${ambrel_juce_modules}/${ambrel_vst3_common}" ambrel_header)
string (REPLACE "const auto mapping = map[busIndex];" "const auto& mapping = map[busIndex]; // patched: no copy per block"
        ambrel_patched "${ambrel_header}")

# Written only when it changes, so that reconfiguring rebuilds nothing.
set (ambrel_patched_root "${CMAKE_BINARY_DIR}/juce-patched")
set (ambrel_patched_file "${ambrel_patched_root}/${ambrel_vst3_common}")

if (EXISTS "${ambrel_patched_file}")
    file (READ "${ambrel_patched_file}" ambrel_existing)
endif()

if (NOT "${ambrel_existing}" STREQUAL "${ambrel_patched}")
    file (WRITE "${ambrel_patched_file}" "${ambrel_patched}")
endif()

# The adapter includes the header as <juce_audio_processors/format_types/...>, so a folder
# searched before JUCE's modules supplies the copy. Only the VST3 target sees it.
target_include_directories (Ambrel_VST3 BEFORE PRIVATE "${ambrel_patched_root}")
