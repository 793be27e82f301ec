# The plug-in: one static library (the target Ambrel) holds the processor, the editor,
# the embedded images and the JUCE modules; every plug-in format, the tests, the
# benchmarks and the tools link it, so each source is compiled once.

set (AMBREL_LV2_URI "https://marrowplugins.com/plugins/ambrel")

if (APPLE)
    set (AMBREL_FORMATS AU VST3 Standalone)
elseif (WIN32)
    set (AMBREL_FORMATS VST3 Standalone)
elseif (AMBREL_SANITIZED)
    # The sanitizer builds test the plug-ins that hosts load; no test runs the Standalone.
    set (AMBREL_FORMATS VST3 LV2)
else()
    set (AMBREL_FORMATS VST3 LV2 Standalone)
endif()

juce_add_plugin (Ambrel
    PRODUCT_NAME "Marrow Ambrel"
    COMPANY_NAME "Marrow Plugins"
    # The LV2 description writes this as foaf:mbox <...>, which must be a mailto: URI.
    COMPANY_EMAIL "mailto:support@marrowplugins.com"
    COMPANY_WEBSITE "https://marrowplugins.com"
    BUNDLE_ID com.marrowplugins.ambrel
    PLUGIN_MANUFACTURER_CODE Mrrw
    PLUGIN_CODE Ambr
    DESCRIPTION "Optical-style leveling amplifier"
    FORMATS ${AMBREL_FORMATS}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE
    VST3_CATEGORIES Fx Dynamics
    AU_MAIN_TYPE kAudioUnitType_Effect
    LV2URI "${AMBREL_LV2_URI}")

add_subdirectory (Source)   # the plug-in's own sources, listed by folder

include (cmake/ExportedSymbols.cmake)   # the binaries export only their format's entry points

# JUCE links plug-in modules with --no-undefined; an instrumented module takes the sanitizer
# runtime from the host program that loads it, so its references to it stay open until then.
if (AMBREL_SANITIZED)
    foreach (format IN ITEMS VST3 LV2)
        if (TARGET Ambrel_${format})
            target_link_options (Ambrel_${format} PRIVATE -Wl,-z,undefs)
        endif()
    endforeach()
endif()

if (TARGET Ambrel_LV2)
    include (cmake/Lv2Adapter.cmake)    # the project's own LV2 adapter in place of JUCE's client
endif()

if (TARGET Ambrel_VST3)
    include (cmake/Vst3AdapterPatch.cmake) # JUCE's VST3 adapter without its per-block allocation and copies
endif()

target_compile_definitions (Ambrel
    PUBLIC
        # Debian's JUCE ignores the LV2URI argument and would publish the product name as the
        # plug-in's URI, which no LV2 host accepts; the generated header yields to this one.
        JucePlugin_LV2URI="${AMBREL_LV2_URI}")

# The Standalone offers JACK beside ALSA on Linux. JUCE opens libjack with dlopen when
# it lists the audio device types, so nothing links it and the Standalone still runs on
# ALSA on a machine without JACK; building needs JACK's headers (libjack-jackd2-dev).
option (AMBREL_JACK "Let the Standalone play through JACK on Linux (needs JACK's headers to build)" ON)
if (TARGET Ambrel_Standalone AND CMAKE_SYSTEM_NAME STREQUAL "Linux" AND AMBREL_JACK)
    find_path (AMBREL_JACK_INCLUDE_DIR jack/jack.h)
    if (NOT AMBREL_JACK_INCLUDE_DIR)
        message (FATAL_ERROR "JACK's headers were not found: install libjack-jackd2-dev (scripts/setup does), or configure with -DAMBREL_JACK=OFF")
    endif()
    target_include_directories (Ambrel PRIVATE "${AMBREL_JACK_INCLUDE_DIR}")
    target_compile_definitions (Ambrel PRIVATE JUCE_JACK=1)
endif()

target_link_libraries (Ambrel
    PRIVATE
        AmbrelArtwork
        ambrel_spng
        juce::juce_audio_utils
        juce::juce_audio_plugin_client
    PUBLIC
        ambrel_juce_flags)

# What tests, benchmarks and tools link to use the processor and editor: the compiled
# library plus the include paths and definitions it was compiled with, so that its
# headers (and JUCE's) read the same in every consumer.
add_library (ambrel_shared INTERFACE)
target_link_libraries (ambrel_shared INTERFACE Ambrel)
target_include_directories (ambrel_shared INTERFACE
    "${CMAKE_CURRENT_SOURCE_DIR}/Source"
    $<TARGET_PROPERTY:Ambrel,INCLUDE_DIRECTORIES>)
target_compile_definitions (ambrel_shared INTERFACE
    $<TARGET_PROPERTY:Ambrel,COMPILE_DEFINITIONS>)
