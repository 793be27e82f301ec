# The factory presets (Source/Presets.h) in each format's own way:
#   - LV2: presets.ttl in the bundle, as port values, written with the rest of the bundle's
#     Turtle by the plug-in's binary when it links (Source/lv2/Lv2Turtle.cpp);
#   - VST3: one .vstpreset per preset in AMBREL_VST3_PRESET_DIR, written by
#     tools/presets/ambrel-presets, which scripts/main and the install rules copy to where
#     VST3 hosts look for them.

set (AMBREL_VST3_PRESET_DIR "${PROJECT_BINARY_DIR}/presets/vst3")

add_custom_command (
    OUTPUT "${AMBREL_VST3_PRESET_DIR}.stamp"
    COMMAND ambrel-presets --vst3 "${AMBREL_VST3_PRESET_DIR}"
    COMMAND "${CMAKE_COMMAND}" -E touch "${AMBREL_VST3_PRESET_DIR}.stamp"
    DEPENDS ambrel-presets
    COMMENT "Writing the factory presets as .vstpreset files"
    VERBATIM)

add_custom_target (ambrel_vst3_presets ALL DEPENDS "${AMBREL_VST3_PRESET_DIR}.stamp")
