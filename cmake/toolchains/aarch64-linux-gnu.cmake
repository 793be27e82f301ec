# Cross building for 64-bit ARM Linux on a Debian machine of another architecture, with
# Debian's own cross compiler (crossbuild-essential-arm64) and the arm64 builds of the
# libraries installed beside the build machine's (multiarch; scripts/setup arm64 installs
# both), and qemu to run what it builds:
#
#   cmake -S . -B build/arm64 --toolchain cmake/toolchains/aarch64-linux-gnu.cmake \
#       -DAMBREL_HOST_TOOLS=build/host-tools/AmbrelHostTools.cmake
#
# scripts/cross-arm64 does all of it, the build machine's tools first (cmake/HostTools.cmake).

set (CMAKE_SYSTEM_NAME Linux)
set (CMAKE_SYSTEM_PROCESSOR aarch64)
set (CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set (CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set (CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The baseline of the architecture and nothing more, so that the binaries run on every
# AArch64 processor; NEON (Advanced SIMD) is part of that baseline.
set (CMAKE_C_FLAGS_INIT "-march=armv8-a")
set (CMAKE_CXX_FLAGS_INIT "-march=armv8-a")

# Multiarch keeps the arm64 libraries in /usr/lib/aarch64-linux-gnu of the build machine's
# own root, so the root is searched with this architecture's library folders alone (which
# CMAKE_LIBRARY_ARCHITECTURE names), and the cross compiler's C library in its own folder.
# Programs found (bash, gzip, Xvfb) are the build machine's.
set (CMAKE_FIND_ROOT_PATH "/usr/aarch64-linux-gnu" "/")
set (CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set (CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the arm64 packages' descriptions, and the architecture-independent ones.
set (ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set (ENV{PKG_CONFIG_PATH} "")

# Debian's JUCE is one package of the build machine's architecture: the modules are sources,
# and its helper juceaide, which the build runs, is a program of the build machine.
set (JUCE_DIR "/usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake/JUCE-7.0.5" CACHE PATH "Debian's JUCE, as the build machine has it")

# Programs of the target that the build runs (JUCE's LV2 helper, which asks the plug-in for
# its Turtle; the preset writer) and the tests run under qemu's user-mode emulation. The
# arm64 loader and C library are those of libc6:arm64, which every arm64 library package
# brings, at the paths the binaries name: no -L prefix, which would pair the cross
# compiler's loader (libc6-arm64-cross, a different build of glibc) with libc6:arm64's
# libraries.
find_program (AMBREL_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set (CMAKE_CROSSCOMPILING_EMULATOR "${AMBREL_QEMU_AARCH64}")
