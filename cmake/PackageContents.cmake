# Read by cpack once per generator (CPACK_PROJECT_CONFIG_FILE), with CPACK_GENERATOR set
# to that one. The Debian package takes the default install component and the artwork
# generator, but not the drawn frames (component "meter"): its postinst draws them. Other
# generators take a whole install, frames included.

if (CPACK_GENERATOR STREQUAL "DEB")
    list (GET CPACK_INSTALL_CMAKE_PROJECTS 0 ambrel_build_dir)
    list (GET CPACK_INSTALL_CMAKE_PROJECTS 1 ambrel_project)
    set (CPACK_INSTALL_CMAKE_PROJECTS
        "${ambrel_build_dir};${ambrel_project};Unspecified;/"
        "${ambrel_build_dir};${ambrel_project};generator;/")
endif()
