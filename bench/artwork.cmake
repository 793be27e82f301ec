# ambrel_artwork_bench: the cost of one new meter frame in the editor (read, decode, scale
# to the meter's size), for the shipped frame size and two larger ones. It draws its own
# frames with the artwork generator's code, so it needs only the fonts at run time.
#
#   cmake --build <build> --target ambrel_artwork_bench && <build>/bench/ambrel_artwork_bench

find_package (benchmark REQUIRED)

# It links the plug-in (and so JUCE) to time the editor's own frame loader.
add_executable (ambrel_artwork_bench "${CMAKE_CURRENT_LIST_DIR}/ArtworkBench.cpp" "${CMAKE_CURRENT_LIST_DIR}/PixmanResampler.cpp")

target_link_libraries (ambrel_artwork_bench PRIVATE
    ambrel_artwork_painter
    ambrel_shared
    ambrel_pixman
    benchmark::benchmark)
