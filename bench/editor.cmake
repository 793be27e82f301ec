# ambrel_editor_bench: one full repaint of the editor at the default and the largest size,
# against painting every image scaled at every paint and against a plain fill.
#
#   cmake --build <build> --target ambrel_editor_bench && <build>/bench/ambrel_editor_bench

find_package (benchmark REQUIRED)
find_package (GTest REQUIRED)

add_executable (ambrel_editor_bench "${CMAKE_CURRENT_LIST_DIR}/EditorBench.cpp")

# It sets up editors with the editor tests' helpers (which report through GoogleTest).
target_include_directories (ambrel_editor_bench PRIVATE "${CMAKE_CURRENT_LIST_DIR}/../tests/editor")
target_link_libraries (ambrel_editor_bench PRIVATE ambrel_shared benchmark::benchmark GTest::gtest)
