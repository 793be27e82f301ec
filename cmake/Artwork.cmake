# The editor's twelve images are drawn by code (tools/artwork) at build time and compiled
# into the plug-in's binary-data table, so a change to the look is a change to code.
# Their names come from the panel table that the editor and the generator read too, in
# its order (faceplates, lamp looks, switches, knobs); editing it re-runs this step.

set (AMBREL_PANEL_LAYOUT "${PROJECT_SOURCE_DIR}/Source/ui/PanelLayout.h")
set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${AMBREL_PANEL_LAYOUT}")

set (AMBREL_ARTWORK_IMAGE_LINE "^inline constexpr EmbeddedImage [A-Za-z]+ { \"([a-z_]+)\"")
file (STRINGS "${AMBREL_PANEL_LAYOUT}" AMBREL_ARTWORK_LINES REGEX "${AMBREL_ARTWORK_IMAGE_LINE}")
set (AMBREL_ARTWORK_NAMES "")
foreach (line IN LISTS AMBREL_ARTWORK_LINES)
    string (REGEX REPLACE "${AMBREL_ARTWORK_IMAGE_LINE}.*" "\\1" name "${line}")
    list (APPEND AMBREL_ARTWORK_NAMES "${name}")
endforeach()

list (LENGTH AMBREL_ARTWORK_NAMES AMBREL_ARTWORK_COUNT)
if (AMBREL_ARTWORK_COUNT EQUAL 0)
    message (FATAL_ERROR "no embedded images found in ${AMBREL_PANEL_LAYOUT}")
endif()

set (AMBREL_ARTWORK_DIR "${CMAKE_BINARY_DIR}/artwork")

set (AMBREL_ARTWORK_FILES "")
foreach (name IN LISTS AMBREL_ARTWORK_NAMES)
    list (APPEND AMBREL_ARTWORK_FILES "${AMBREL_ARTWORK_DIR}/${name}.png")
endforeach()

add_custom_command (
    OUTPUT ${AMBREL_ARTWORK_FILES}
    COMMAND ${AMBREL_ARTWORK_TOOL} --images "${AMBREL_ARTWORK_DIR}"
    DEPENDS ${AMBREL_ARTWORK_TOOL}
    COMMENT "Drawing the editor's images"
    VERBATIM)

# juce_add_binary_data wants its files to exist when CMake configures and does not
# rebuild when they change, so the table is made here with the same juceaide step,
# depending on the drawn images themselves.
set (AMBREL_BINARY_DATA_DIR "${CMAKE_BINARY_DIR}/juce_binarydata_AmbrelArtwork/JuceLibraryCode")
# juceaide writes one BinaryDataN.cpp per embedded file, plus the header.
set (AMBREL_BINARY_DATA_SOURCES "${AMBREL_BINARY_DATA_DIR}/AmbrelArtwork.h")
foreach (index RANGE 1 ${AMBREL_ARTWORK_COUNT})
    list (APPEND AMBREL_BINARY_DATA_SOURCES "${AMBREL_BINARY_DATA_DIR}/BinaryData${index}.cpp")
endforeach()
list (JOIN AMBREL_ARTWORK_FILES "\n" AMBREL_ARTWORK_LIST)
file (MAKE_DIRECTORY "${AMBREL_BINARY_DATA_DIR}")
file (WRITE "${AMBREL_BINARY_DATA_DIR}/input_file_list" "${AMBREL_ARTWORK_LIST}\n")

add_custom_command (
    OUTPUT ${AMBREL_BINARY_DATA_SOURCES}
    COMMAND juce::juceaide binarydata AmbrelArtwork AmbrelArtwork.h "${AMBREL_BINARY_DATA_DIR}" "${AMBREL_BINARY_DATA_DIR}/input_file_list"
    DEPENDS ${AMBREL_ARTWORK_FILES}
    COMMENT "Embedding the editor's images"
    VERBATIM)

add_library (AmbrelArtwork STATIC ${AMBREL_BINARY_DATA_SOURCES})
target_include_directories (AmbrelArtwork INTERFACE "${AMBREL_BINARY_DATA_DIR}")
target_compile_features (AmbrelArtwork PRIVATE cxx_std_17)
set_target_properties (AmbrelArtwork PROPERTIES POSITION_INDEPENDENT_CODE ON)
