# ambrel_artwork_bench: the cost of one new meter frame in the editor (read, decode, scale
# to the meter's size), for the shipped frame size and two larger ones. It draws its own
# frames with the artwork generator's code, so it needs only the fonts at run time.
#
#   cmake --build <build> --target ambrel_artwork_bench && <build>/bench/ambrel_artwork_bench_artefacts/<config>/ambrel_artwork_bench

find_package (benchmark REQUIRED)

juce_add_console_app (ambrel_artwork_bench PRODUCT_NAME "ambrel_artwork_bench")

target_sources (ambrel_artwork_bench PRIVATE "${CMAKE_CURRENT_LIST_DIR}/ArtworkBench.cpp")

target_link_libraries (ambrel_artwork_bench PRIVATE
    ambrel_artwork_painter
    juce::juce_graphics
    ambrel_juce_flags
    benchmark::benchmark)
