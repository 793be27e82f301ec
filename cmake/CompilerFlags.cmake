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

# Link-time optimisation in the Release configuration only: the tests build RelWithDebInfo,
# so the edit-compile-test cycle never pays for it. JUCE's own flags ask GCC for plain
# -flto, which links each binary's LTRANS partitions one after another; -flto=auto runs
# them in parallel (through make's jobserver when there is one, else on every core), and
# Clang's ThinLTO is parallel as it is. MSVC keeps JUCE's flags.
add_library (ambrel_lto_flags INTERFACE)
if (CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT MINGW)
    target_compile_options (ambrel_lto_flags INTERFACE $<$<CONFIG:Release>:-flto=auto>)
    target_link_options (ambrel_lto_flags INTERFACE $<$<CONFIG:Release>:-flto=auto>)
elseif (CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND NOT CMAKE_CXX_COMPILER_FRONTEND_VARIANT STREQUAL "MSVC" AND NOT MINGW)
    target_compile_options (ambrel_lto_flags INTERFACE $<$<CONFIG:Release>:-flto=thin>)
    target_link_options (ambrel_lto_flags INTERFACE $<$<CONFIG:Release>:-flto=thin>)
else()
    target_link_libraries (ambrel_lto_flags INTERFACE juce::juce_recommended_lto_flags)
endif()

target_link_libraries (ambrel_juce_flags INTERFACE
    juce::juce_recommended_config_flags
    juce::juce_recommended_warning_flags
    ambrel_lto_flags
    ambrel_system_libraries)
