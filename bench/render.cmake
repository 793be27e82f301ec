# ambrel_render_bench: the offline renderer on a four-minute file, as a multiple of real
# time, against the same render with the leveler bypassed.
#
#   cmake --build <build> --target ambrel_render_bench && <build>/bench/ambrel_render_bench

find_package (benchmark REQUIRED)

add_executable (ambrel_render_bench "${CMAKE_CURRENT_LIST_DIR}/RenderBench.cpp")
target_link_libraries (ambrel_render_bench PRIVATE ambrel_render_core benchmark::benchmark)
