# Flags every JUCE target of the project shares.
add_library (ambrel_juce_flags INTERFACE)

target_compile_definitions (ambrel_juce_flags INTERFACE
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

target_link_libraries (ambrel_juce_flags INTERFACE
    juce::juce_recommended_config_flags
    juce::juce_recommended_warning_flags
    # -flto in the Release configuration only: the tests build RelWithDebInfo, so the
    # edit-compile-test cycle never pays for link-time optimisation.
    juce::juce_recommended_lto_flags
    ambrel_system_libraries)
