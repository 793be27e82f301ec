# ambrel_editor_bench: the timer's tick and the repaint it asks for at three sizes, with the
# needle still and sweeping, against repainting the whole editor at every tick; one whole
# repaint against painting every image scaled at every paint and against a plain fill.
#
#   cmake --build <build> --target ambrel_editor_bench && <build>/bench/ambrel_editor_bench

find_package (benchmark REQUIRED)
find_package (GTest REQUIRED)

add_executable (ambrel_editor_bench "${CMAKE_CURRENT_LIST_DIR}/EditorBench.cpp")

# It sets up editors with the editor tests' helpers (which report through GoogleTest).
target_include_directories (ambrel_editor_bench PRIVATE "${CMAKE_CURRENT_LIST_DIR}/../tests/editor")
# The meter frames are drawn by the artwork generator's painter.
target_link_libraries (ambrel_editor_bench PRIVATE ambrel_artwork_painter ambrel_shared ambrel_editor_test_access ambrel_test_support benchmark::benchmark GTest::gtest)
