// Writing meter frames as PNG files in a chosen encoding, through libspng.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ambrel::artwork
{
/** How a frame's PNG is compressed: the zlib level (0 stores the pixels) and the row
    filters the encoder may choose from (libspng's SPNG_FILTER_CHOICE bits; 0 for none). */
struct PngEncoding
{
    const char* name;
    int compressionLevel;
    int filterChoice;
};

/** How the meter frames are written: zlib's fastest level and the "up" filter. Of the
    encodings measured (ambrel_artwork_bench, decode/spng/...), it decodes in about 0.6 of
    the time of a default-compressed file for half as much again on disk; storing the
    pixels uncompressed decodes faster still but takes eighteen times the space. */
extern const PngEncoding meterFrameEncoding;

/** The image as straight-alpha RGBA in a PNG, or an empty block if it cannot be encoded. */
juce::MemoryBlock encodePng (const juce::Image&, const PngEncoding&);

/** Writes the image to the file in that encoding; false if it cannot. */
bool writePng (const juce::Image&, const juce::File&, const PngEncoding&);
} // namespace ambrel::artwork
