# The factory presets (Source/Presets.h), written by tools/presets/ambrel-presets in each
# format's own way:
#   - LV2: presets.ttl in the bundle, listed in its manifest.ttl. JUCE's helper rewrites
#     the manifest whenever the plug-in links, so the presets are added right after it, as
#     a post-build step of the same target; the tool replaces its own earlier entries, so
#     running it again changes nothing. The bundle relinks when the tool changes, so a
#     change of the presets alone reaches it too.
#   - VST3: one .vstpreset per preset in AMBREL_VST3_PRESET_DIR, which scripts/main and
#     the install rules copy to where VST3 hosts look for them.

set (AMBREL_VST3_PRESET_DIR "${PROJECT_BINARY_DIR}/presets/vst3")

if (TARGET Ambrel_LV2)
    add_dependencies (Ambrel_LV2 ambrel-presets)
    set_property (TARGET Ambrel_LV2 APPEND PROPERTY LINK_DEPENDS "$<TARGET_FILE:ambrel-presets>")

    add_custom_command (TARGET Ambrel_LV2 POST_BUILD
        COMMAND ambrel-presets --lv2 "$<TARGET_FILE_DIR:Ambrel_LV2>"
        VERBATIM)
endif()

add_custom_command (
    OUTPUT "${AMBREL_VST3_PRESET_DIR}.stamp"
    COMMAND ambrel-presets --vst3 "${AMBREL_VST3_PRESET_DIR}"
    COMMAND "${CMAKE_COMMAND}" -E touch "${AMBREL_VST3_PRESET_DIR}.stamp"
    DEPENDS ambrel-presets
    COMMENT "Writing the factory presets as .vstpreset files"
    VERBATIM)

add_custom_target (ambrel_vst3_presets ALL DEPENDS "${AMBREL_VST3_PRESET_DIR}.stamp")
