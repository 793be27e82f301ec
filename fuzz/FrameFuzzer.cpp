// Any file bytes as a meter frame: decoded with the frame reader, which must give a null
// image or a valid one no larger than its bound, and never crash, hang or read out of
// bounds.

#include "FuzzTarget.h"

#include <ui/meter/FrameFileReader.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto image = ambrel::ui::FrameFileReader::decodePng (data, size);

    if (image.isValid())
    {
        if (image.getWidth() > ambrel::ui::FrameFileReader::maximumDimension || image.getHeight() > ambrel::ui::FrameFileReader::maximumDimension)
            std::abort();

        // Touch the first and the last pixel, for the sanitizers.
        (void) image.getPixelAt (0, 0);
        (void) image.getPixelAt (image.getWidth() - 1, image.getHeight() - 1);
    }

    return 0;
}
