# The VST3 adapter's own cost: the built VST3 hosted through the VST3 SDK's interfaces alone,
# beside processBlock called directly. JUCE's hosting classes are kept out: they do work of
# their own that no DAW does.

# The SDK's interface definitions (FUnknown, the interface IDs) and its memory stream, from the
# copy of the SDK inside Debian's JUCE. Not our code: its headers come in as system headers.
set (ambrel_vst3_sdk "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK")
add_library (ambrel_vst3_host_interfaces STATIC
    "${ambrel_vst3_sdk}/pluginterfaces/base/funknown.cpp"
    "${ambrel_vst3_sdk}/pluginterfaces/base/coreiids.cpp"
    "${ambrel_vst3_sdk}/public.sdk/source/vst/vstinitiids.cpp"
    "${ambrel_vst3_sdk}/public.sdk/source/common/memorystream.cpp")
target_include_directories (ambrel_vst3_host_interfaces SYSTEM PUBLIC "${ambrel_vst3_sdk}")

add_executable (ambrel_vst3_bench Vst3Bench.cpp)
target_link_libraries (ambrel_vst3_bench PRIVATE ambrel_shared ambrel_vst3_host_interfaces benchmark::benchmark ${CMAKE_DL_LIBS})

# The module it loads is the build's; AMBREL_VST3_BUNDLE names another at run time.
add_dependencies (ambrel_vst3_bench Ambrel_VST3)
target_compile_definitions (ambrel_vst3_bench PRIVATE AMBREL_VST3_MODULE="$<TARGET_FILE:Ambrel_VST3>")
