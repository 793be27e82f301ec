// RunPieces: a host's run split into the pieces the processor was prepared for.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

namespace ambrel::lv2
{
/** Walks a run of numSamples frames in pieces of at most maximumLength frames, in order
    and with no gap between them.

    It counts the frames that remain rather than testing the offset against the end: an
    offset advanced by a whole piece past the last passes 2^32 - 1 for a run near that
    length, wraps to 0, and the walk would start over for ever. */
class RunPieces
{
public:
    struct Piece
    {
        uint32_t offset, length;
    };

    /** A maximumLength of 0 is taken as 1, so that the walk always ends. */
    RunPieces (uint32_t numSamplesIn, uint32_t maximumLengthIn) noexcept
        : remaining (numSamplesIn)
        , maximumLength (std::max<uint32_t> (maximumLengthIn, 1))
    {
    }

    /** The next piece, or nothing once the run is covered. */
    std::optional<Piece> next() noexcept
    {
        if (remaining == 0)
            return std::nullopt;

        const Piece piece { offset, std::min (maximumLength, remaining) };
        offset += piece.length;
        remaining -= piece.length;
        return piece;
    }

private:
    uint32_t remaining, maximumLength;
    uint32_t offset = 0;
};
} // namespace ambrel::lv2
