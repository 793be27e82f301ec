# ambrel_artwork_bench: the cost of one new meter frame in the editor (read, decode, scale
# to the meter's size), for the shipped frame size and two larger ones. It draws its own
# frames with the artwork generator's code, so it needs only the fonts at run time.
#
#   cmake --build <build> --target ambrel_artwork_bench && <build>/bench/ambrel_artwork_bench

find_package (benchmark REQUIRED)

# pixman's SIMD bilinear scaling is measured beside the editor's own resampler (Debian:
# libpixman-1-dev), so only a build with the benchmarks needs it. The plug-in does not use
# it: its 7-bit weights leave it up to 4 levels from JUCE's high-quality drawing.
find_package (PkgConfig REQUIRED)
pkg_check_modules (AMBREL_PIXMAN REQUIRED IMPORTED_TARGET pixman-1)

# It links the plug-in (and so JUCE) to time the editor's own frame loader.
add_executable (ambrel_artwork_bench "${CMAKE_CURRENT_LIST_DIR}/ArtworkBench.cpp" "${CMAKE_CURRENT_LIST_DIR}/PixmanResampler.cpp")

target_link_libraries (ambrel_artwork_bench PRIVATE
    ambrel_artwork_painter
    ambrel_shared
    ambrel_editor_test_access
    PkgConfig::AMBREL_PIXMAN
    benchmark::benchmark)
