# The plug-in binaries export only their format's entry points. A host loads many plug-ins
# into one process: any other global symbol (our classes, the embedded images, the inline
# functions and type information of the standard library) could bind to another plug-in's
# copy of the same name, and each one slows loading.
#
# JUCE already compiles the plug-in's shared code and format adapters with hidden visibility;
# the embedded images, a library of their own, are compiled the same way here. The version
# scripts hide the rest: what the standard library's headers declare with default visibility
# (template instantiations, type information) is compiled into our objects as weak globals.
# scripts/check-exports checks the result.

set_target_properties (AmbrelArtwork PROPERTIES
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

if (UNIX AND NOT APPLE)
    foreach (format IN ITEMS VST3 LV2)
        if (TARGET Ambrel_${format})
            string (TOLOWER "${format}" map)
            set (script "${CMAKE_CURRENT_LIST_DIR}/exports/${map}.map")
            target_link_options (Ambrel_${format} PRIVATE "LINKER:--version-script=${script}")
            set_property (TARGET Ambrel_${format} APPEND PROPERTY LINK_DEPENDS "${script}")
        endif()
    endforeach()
endif()
