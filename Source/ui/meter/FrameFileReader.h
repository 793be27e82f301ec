// FrameFileReader: one meter frame file, read and decoded as untrusted input.
#pragma once

#include "MeterFrameBounds.h"
#include "ShouldStop.h"

#include <juce_graphics/juce_graphics.h>

//==============================================================================
/**
    Reads the meter's frame images from disk, on the message thread, where a file that
    blocks, a damaged PNG or a giant image would freeze or crash the host.

    - Only regular files are read: the file is opened without blocking and checked with
      fstat, so a FIFO, a device or a folder named like a frame is refused at once.
    - Files above maximumFileBytes are refused unread.
    - The PNG is decoded with libspng, which is made for untrusted input and reports
      damage as an error code; its header is checked first, and images wider or taller
      than maximumDimension, or with more pixels than maximumPixels, are refused before
      any pixel memory is taken.

    The image is the one JUCE's own PNG loader gives for the same file: ARGB with
    premultiplied alpha when the file has transparency, RGB when it has none.
*/
namespace ambrel::ui::FrameFileReader
{
/** No side may be longer than this, whatever the pixel count. */
constexpr int maximumDimension = 4096;

/** The largest meter's pixels (1516 x 1080): a 4096 x 4096 frame took 2.8 s to decode on
    the message thread, and gains nothing over a frame of the meter's own size. */
constexpr juce::int64 maximumPixels = MeterFrameBounds::maximumFramePixels;

/** Room for the largest image above, stored uncompressed. */
constexpr juce::int64 maximumFileBytes = 80 * 1024 * 1024;

/** The decoded image, or a null image when the bytes are not a PNG that can be had, or when
    shouldStop said so: it is asked between rows, so that a thread decoding a large frame
    can be told to stop within a row's time instead of a frame's. */
juce::Image decodePng (const void* data, size_t size, const ShouldStop& shouldStop = {});

/** The file's image, or a null image when it is not a regular file, is too large, cannot
    be read or cannot be decoded, or when shouldStop said so (see decodePng). */
juce::Image read (const juce::File& file, const ShouldStop& shouldStop = {});

/** read(), through JUCE's process-wide image cache under the same key that
    juce::ImageCache::getFromFile uses, so that a recently shown frame is not read again.
    Only an image of at most MeterFrameBounds::maximumCachedPixels is added to the cache. */
juce::Image readCached (const juce::File& file);
} // namespace ambrel::ui::FrameFileReader
