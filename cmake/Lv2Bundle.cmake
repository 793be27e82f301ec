# Corrections to the Turtle that JUCE writes into the LV2 bundle (dsp.ttl), made after every
# build of the LV2 target, once JUCE's own post-build step has regenerated the file:
#
#   - the plug-in is also an lv2:CompressorPlugin, so hosts file it under dynamics, and a
#     doap:Project, the class that doap:license, doap:maintainer and doap:release describe;
#   - it names its licence (doap:license);
#   - lv2:default, lv2:minimum, lv2:maximum and the scale points' rdf:value are written as
#     decimals: JUCE prints whole numbers as integers ("0", "1"), which Turtle reads as
#     xsd:integer where the parameters' range is atom:Float.
#
# The file is edited in place and each correction is made only where it is missing, so the step
# can run again on an edited file, and other post-build steps may add to the bundle around it.
# The step fails when JUCE's Turtle no longer has the shape it expects.
#
# Included from cmake/Plugin.cmake, it adds the step; run as a script
# (cmake -DAMBREL_DSP_TTL=... -DAMBREL_LV2_LICENSE=... -P Lv2Bundle.cmake) it edits the file.

if (NOT CMAKE_SCRIPT_MODE_FILE)
    # Debian's JUCE is licensed under the GPL version 3 only, and so is what is built on it.
    set (AMBREL_LV2_LICENSE "http://spdx.org/licenses/GPL-3.0-only" CACHE STRING
         "URI of the licence the LV2 bundle declares (doap:license)")

    add_custom_command (TARGET Ambrel_LV2 POST_BUILD
        COMMAND "${CMAKE_COMMAND}"
                "-DAMBREL_DSP_TTL=$<TARGET_FILE_DIR:Ambrel_LV2>/dsp.ttl"
                "-DAMBREL_LV2_LICENSE=${AMBREL_LV2_LICENSE}"
                -P "${CMAKE_CURRENT_LIST_FILE}"
        COMMENT "Correcting the LV2 bundle's Turtle"
        VERBATIM)

    return()
endif()

#===================================================================================================
if (NOT EXISTS "${AMBREL_DSP_TTL}")
    message (FATAL_ERROR "Lv2Bundle: no dsp.ttl at '${AMBREL_DSP_TTL}'")
endif()

file (READ "${AMBREL_DSP_TTL}" original)
set (ttl "${original}")

# The plug-in's own description is the only "a lv2:Plugin ;" in dsp.ttl.
string (REPLACE "\ta lv2:Plugin ;\n" "\ta lv2:Plugin , lv2:CompressorPlugin , doap:Project ;\n" ttl "${ttl}")

if (NOT ttl MATCHES "doap:license")
    string (REGEX REPLACE "(\n\tdoap:description \"[^\"\n]*\" ;\n)" "\\1\tdoap:license <${AMBREL_LV2_LICENSE}> ;\n" ttl "${ttl}")
endif()

# A whole number after one of these properties, ended by white space or ";", becomes a decimal;
# "0.5" and "1.0" are left as they are.
string (REGEX REPLACE "((lv2:default|lv2:minimum|lv2:maximum|rdf:value)[ \t]+-?[0-9]+)([ \t\r\n;])" "\\1.0\\3" ttl "${ttl}")

if (NOT ttl MATCHES "a lv2:Plugin , lv2:CompressorPlugin , doap:Project ;")
    message (FATAL_ERROR "Lv2Bundle: ${AMBREL_DSP_TTL} has no plug-in description of the form JUCE 7.0.5 writes (\"a lv2:Plugin ;\")")
endif()

if (NOT ttl MATCHES "\n\tdoap:license <[^>\n]+> ;\n")
    message (FATAL_ERROR "Lv2Bundle: found no doap:description in ${AMBREL_DSP_TTL} to place doap:license after")
endif()

if (ttl MATCHES "(lv2:default|lv2:minimum|lv2:maximum|rdf:value)[ \t]+-?[0-9]+[ \t\r\n;]")
    message (FATAL_ERROR "Lv2Bundle: ${AMBREL_DSP_TTL} still has a whole number where a decimal is expected: '${CMAKE_MATCH_0}'")
endif()

if (NOT ttl STREQUAL original)
    file (WRITE "${AMBREL_DSP_TTL}" "${ttl}")
endif()
