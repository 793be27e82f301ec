# The VST3 adapter's own cost: the built VST3 hosted through the VST3 SDK's interfaces alone
# (tests/vst3/Vst3SdkHost.h), beside processBlock called directly.
add_executable (ambrel_vst3_bench Vst3Bench.cpp)
target_link_libraries (ambrel_vst3_bench PRIVATE ambrel_shared ambrel_vst3_sdk_host benchmark::benchmark)
add_dependencies (ambrel_vst3_bench Ambrel_VST3)
