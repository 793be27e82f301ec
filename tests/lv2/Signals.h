// Stereo test signals as plain vectors for the LV2 host tests, and their comparison.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

/** Stereo test signals as plain vectors (channel, frame), and their comparison. */
namespace ambrel::test::signals
{
using Stereo = std::vector<std::vector<float>>;

inline Stereo silence (int frames)
{
    return Stereo (2, std::vector<float> ((size_t) frames, 0.0f));
}

inline float fromDb (float db) { return std::pow (10.0f, db / 20.0f); }

inline float sine (double frequency, double rate, int frame)
{
    return (float) std::sin (2.0 * 3.14159265358979323846 * frequency * frame / rate);
}

/** White noise in bursts of 100 ms on and off, loud enough to drive the leveler deep into
    gain reduction. A fixed seed keeps every run the same. */
inline Stereo loudBursts (double rate, double seconds)
{
    auto result = silence ((int) std::lround (rate * seconds));
    const auto burst = (int) std::lround (rate * 0.1);
    uint32_t seed = 20240611u;

    const auto noise = [&seed]
    {
        seed = seed * 1664525u + 1013904223u;
        return (float) (seed >> 8) / (float) (1u << 24) * 2.0f - 1.0f;
    };

    for (size_t i = 0; i < result[0].size(); ++i)
    {
        const auto on = ((int) i / burst) % 2 == 0;
        result[0][i] = on ? fromDb (-3.0f) * noise() : 0.0f;
        result[1][i] = on ? fromDb (-6.0f) * noise() : 0.0f;
    }

    return result;
}

/** Quiet tones for the first half (below the threshold: a fresh leveler leaves them alone),
    then loud ones. */
inline Stereo quietThenLoud (double rate, double seconds)
{
    auto result = silence ((int) std::lround (rate * seconds));
    const auto half = result[0].size() / 2;

    for (size_t i = 0; i < result[0].size(); ++i)
    {
        const auto level = i < half ? fromDb (-40.0f) : fromDb (-8.0f);
        result[0][i] = level * sine (440.0, rate, (int) i);
        result[1][i] = level * sine (660.0, rate, (int) i);
    }

    return result;
}

struct Difference
{
    int differingSamples = 0;
    float largest = 0.0f;   // largest absolute difference
    float largestDb = 0.0f; // largest level difference where both are audible
    long firstDifferingFrame = -1, lastDifferingFrame = -1;
};

inline Difference compare (const Stereo& a, const Stereo& b)
{
    Difference d;

    if (a.size() != b.size() || a.empty() || a[0].size() != b[0].size())
    {
        d.differingSamples = -1;
        return d;
    }

    for (size_t ch = 0; ch < a.size(); ++ch)
    {
        for (size_t i = 0; i < a[ch].size(); ++i)
        {
            const auto x = a[ch][i], y = b[ch][i];

            if (x == y)
                continue;

            ++d.differingSamples;
            d.largest = std::max (d.largest, std::abs (x - y));

            if (std::abs (x) > 1.0e-4f && std::abs (y) > 1.0e-4f)
                d.largestDb = std::max (d.largestDb, std::abs (20.0f * std::log10 (std::abs (x) / std::abs (y))));

            if (d.firstDifferingFrame < 0 || (long) i < d.firstDifferingFrame)
                d.firstDifferingFrame = (long) i;

            d.lastDifferingFrame = std::max (d.lastDifferingFrame, (long) i);
        }
    }

    return d;
}
} // namespace ambrel::test::signals
