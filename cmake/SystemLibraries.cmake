# Debian's JUCE modules carry none of the third-party codec sources that upstream bundles
# (their juce_core.h forces JUCE_INCLUDE_*_CODE to 0), so on Linux every target that
# compiles the modules links the system libraries instead. Upstream JUCE on macOS and
# Windows compiles its own copies and needs nothing here.
add_library (ambrel_system_libraries INTERFACE)

if (UNIX AND NOT APPLE)
    find_package (PkgConfig REQUIRED)
    pkg_check_modules (AMBREL_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisfile vorbisenc ogg libpng libjpeg zlib)
    target_link_libraries (ambrel_system_libraries INTERFACE PkgConfig::AMBREL_CODECS)
endif()

# libspng decodes the meter's frame files, which come from disk and are treated as
# untrusted input (Debian: libspng-dev; Homebrew and vcpkg: libspng).
find_package (PkgConfig REQUIRED)
pkg_check_modules (AMBREL_SPNG REQUIRED IMPORTED_TARGET spng)
add_library (ambrel_spng INTERFACE)
target_link_libraries (ambrel_spng INTERFACE PkgConfig::AMBREL_SPNG)
