# The programs the build runs while it builds. A native build runs its own. A cross build
# cannot run its artwork generator without an emulator, and drawing the twelve embedded
# images under one would take minutes where the build machine takes seconds; so it imports
# the generator of a native build of tools/host (AMBREL_HOST_TOOLS), which draws the same
# pictures from the same code. The cross build still builds its own generator, for the
# package, whose postinst draws the meter frames on the machine it is installed on.
#
# The other programs of the target that the build runs go through the toolchain's emulator
# (CMAKE_CROSSCOMPILING_EMULATOR): JUCE's LV2 helper, which loads the plug-in binary to ask
# it for its Turtle, and can only load a binary of its own architecture; and ambrel-presets,
# which writes the factory presets with the plug-in's own state code, in about a second.

if (CMAKE_CROSSCOMPILING)
    set (AMBREL_HOST_TOOLS "" CACHE FILEPATH "AmbrelHostTools.cmake of a native build of tools/host, whose programs this cross build runs")

    if (NOT EXISTS "${AMBREL_HOST_TOOLS}")
        message (FATAL_ERROR "A cross build runs the artwork generator of the build machine: build tools/host natively "
                             "and configure with -DAMBREL_HOST_TOOLS=<that build>/AmbrelHostTools.cmake (scripts/cross-arm64 does both).")
    endif()

    # Without one (scripts/check-windows-compile, which compiles and links nothing), the
    # targets that run them cannot be built.
    if (NOT CMAKE_CROSSCOMPILING_EMULATOR)
        message (WARNING "No CMAKE_CROSSCOMPILING_EMULATOR: the LV2's Turtle and the VST3 presets, which programs of "
                         "the target write while building, cannot be built.")
    endif()

    include ("${AMBREL_HOST_TOOLS}")
    set (AMBREL_ARTWORK_TOOL ambrel_host::ambrel-artwork)
else()
    set (AMBREL_ARTWORK_TOOL ambrel-artwork)
endif()
