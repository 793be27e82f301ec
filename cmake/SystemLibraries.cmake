# Debian's JUCE modules carry none of the third-party codec sources that upstream bundles
# (their juce_core.h forces JUCE_INCLUDE_*_CODE to 0), so every target that compiles the
# modules must link the system libraries instead.
find_package (PkgConfig REQUIRED)
pkg_check_modules (AMBREL_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisfile vorbisenc ogg libpng libjpeg zlib)

add_library (ambrel_system_libraries INTERFACE)
target_link_libraries (ambrel_system_libraries INTERFACE PkgConfig::AMBREL_CODECS)
