# Compiling for 64-bit Windows on a Debian machine with MinGW-w64's GCC (the POSIX-threads
# flavour, g++-mingw-w64-x86-64-posix, which has std::thread), for
# scripts/check-windows-compile: the project's own sources compiled to object files, to
# show that they hold nothing a Windows build would trip over. Nothing is linked: Debian's
# JUCE leaves out the libpng and libjpeg sources that upstream JUCE compiles in on Windows,
# and Debian has no MinGW builds of them.

set (CMAKE_SYSTEM_NAME Windows)
set (CMAKE_SYSTEM_PROCESSOR x86_64)

set (CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set (CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set (CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set (CMAKE_FIND_ROOT_PATH "/usr/x86_64-w64-mingw32")
set (CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set (CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian's JUCE, as the build machine has it: the modules are sources, and its helper
# juceaide, which configuring and building run, is a program of the build machine.
set (JUCE_DIR "/usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake/JUCE-7.0.5" CACHE PATH "Debian's JUCE, as the build machine has it")
