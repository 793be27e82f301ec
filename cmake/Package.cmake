# A Debian package and a tarball of what cmake/Install.cmake installs, made by
# `cpack -G "DEB;TGZ"` in the build folder (scripts/package does it for a release build).
# The Debian package installs under /usr; the tarball holds bin, lib and share in one
# folder, to copy under /usr/local or ~/.local.

if (NOT (UNIX AND NOT APPLE))
    return()
endif()

set (CPACK_PACKAGE_NAME "marrow-ambrel")
set (CPACK_PACKAGE_VENDOR "Marrow Plugins")
set (CPACK_PACKAGE_CONTACT "Marrow Plugins <support@marrowplugins.com>")
set (CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set (CPACK_PACKAGE_DESCRIPTION_SUMMARY "optical-style leveling amplifier plug-in (LV2, VST3, standalone)")
# Debian shows each line of the description indented by one space; lintian wants them
# within 80 columns, so each line here stays within 79.
set (CPACK_PACKAGE_DESCRIPTION "\
Marrow Ambrel levels vocals, instruments and mixes in the manner of an optical
compressor: a mean-square detector that can lean towards high frequencies, a
soft-knee Comp or Limit curve and a release that slows as the reduction
deepens. This package holds the LV2 and VST3 plug-ins with their factory
presets, the Standalone application (marrow-ambrel) and ambrel-render, which
runs the same processor over audio files.")
set (CPACK_PACKAGE_HOMEPAGE_URL "https://marrowplugins.com")
set (CPACK_GENERATOR "DEB;TGZ")
set (CPACK_STRIP_FILES ON)
set (CPACK_SOURCE_GENERATOR "")

# The Depends line is what dpkg-shlibdeps finds the binaries linked against, plus the X11
# libraries that JUCE opens at run time (so no linker records them): it needs libX11 and
# libXext for any window and uses the others when present.
# libspng and the fonts are the artwork generator's, which postinst runs to draw the
# meter's frames (packaging/debian): the frames are lettered with fonts-urw-base35.
set (CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# A cross build's package is for the target's architecture, in Debian's name for it (arm64
# for aarch64-linux-gnu). dpkg-shlibdeps reads each binary's architecture from the binary
# and takes the dependencies from that architecture's installed libraries.
if (CMAKE_CROSSCOMPILING)
    find_program (AMBREL_DPKG_ARCHITECTURE dpkg-architecture REQUIRED)
    execute_process (COMMAND "${AMBREL_DPKG_ARCHITECTURE}" -t "${CMAKE_LIBRARY_ARCHITECTURE}" -qDEB_HOST_ARCH
        OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
endif()
set (CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, fonts-urw-base35")
set (CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# xz, as dpkg-deb itself compresses by default: its window spans whole binaries, so the
# editor's images, embedded alike in the VST3, the LV2 and the Standalone (4.7 MB each,
# already PNG-compressed), are stored once; gzip's 32 kB window stores them three times.
# The three plug-in binaries and the generator: 17.3 MB with gzip -9, 5.4 MB with xz -6.
set (CPACK_DEBIAN_COMPRESSION_TYPE "xz")
set (CPACK_DEBIAN_PACKAGE_SECTION "sound")
set (CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The Standalone plays through JACK when libjack is there (JUCE opens it at run time, so
# it is only suggested), and through ALSA otherwise.
set (CPACK_DEBIAN_PACKAGE_RECOMMENDS "libxcursor1, libxinerama1, libxrandr2, libxrender1")
set (CPACK_DEBIAN_PACKAGE_SUGGESTS "lv2-host, libjack-jackd2-0 | libjack0")

# The meter's frames (50 MB of PNGs) are not in the Debian package: it carries the artwork
# generator, and its postinst draws them where the plug-ins read them; prerm removes them.
# The tarball, which runs no scripts, holds the frames. cmake/PackageContents.cmake
# picks the install components of each.
set (CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/PackageContents.cmake")
set (CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${PROJECT_SOURCE_DIR}/packaging/debian/postinst;${PROJECT_SOURCE_DIR}/packaging/debian/prerm")
set (CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include (CPack)
