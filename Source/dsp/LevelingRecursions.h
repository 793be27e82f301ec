// The leveling pass's recursions, curve and constants, written once for the scalar units and every vector build of the fast form.
#pragma once

// Everything here has internal linkage (an unnamed namespace): the vector builds include
// this header in files compiled for wider instruction sets, and an inline function with
// external linkage compiled there could stand in for the baseline one at link time.
//
// The curve and the level in dB are templates over the number type, so that the scalar
// units run them on a float and the vector builds on a whole vector: `select`, `log10` and
// the comparisons resolve to the float forms below or, through the vector type, to xsimd's.

#include <cmath>

namespace ambrel::dsp::LevelingRecursions
{
namespace
{
    //==============================================================================
    /** The detector's side-chain emphasis: a one-pole low-pass at this frequency, whose
        high-pass complement is added. */
    constexpr float emphasisCornerHz = 1000.0f;

    /** The time constants, in seconds, of the detector's mean square and the gain cell. */
    constexpr float averagingSeconds = 0.01f;
    constexpr float attackSeconds = 0.01f;
    constexpr float fastReleaseSeconds = 0.06f;
    constexpr float slowReleaseSeconds = 0.7f;

    /** From this reduction on the cell lets go at its slowest. */
    constexpr float slowestReleaseFromDb = 20.0f;

    /** The mean square never reads below this power, and levels are taken in dB from no
        lower an amplitude: -240 dBFS, below anything a detector can hear. */
    constexpr float detectorPowerFloor = 1.0e-12f;
    constexpr float levelAmplitudeFloor = 1.0e-12f;

    /** The knee spans this much either side of the threshold. */
    constexpr float kneeHalfWidthDb = 3.0f;

    /** Comp leaves a third of the overshoot, Limit a tenth: the shares of the overshoot
        taken away. */
    constexpr float compRatioFactor = 1.0f - 1.0f / 3.0f;
    constexpr float limitRatioFactor = 1.0f - 1.0f / 10.0f;

    /** The meter shows 20 dB of reduction at most; a block never reports more. */
    constexpr float meterFloorDb = -20.0f;

    //==============================================================================
    /** The comparisons of JUCE's jmax and jmin, which decide what a NaN turns into. */
    inline float largerOf (float a, float b) noexcept { return a < b ? b : a; }
    inline float smallerOf (float a, float b) noexcept { return b < a ? b : a; }

    /** The scalar form of a lane-wise choice, beside xsimd's for vectors. */
    inline float select (bool condition, float whenTrue, float whenFalse) noexcept { return condition ? whenTrue : whenFalse; }

    using std::log10;

    //==============================================================================
    /** One sample of a channel's side-chain: the emphasis low-pass and the mean square of
        the emphasised signal. Both the reference and the fast form run exactly this, so
        their detector states agree bit for bit. Returns the new mean square.

        A template so that the fast form can run both channels' side-chains at once, one in
        each lane of a small vector: every operation rounds lane by lane as on a float. */
    template <class T>
    inline T detectorStep (T& lowpass, T& power, T input, T lowpassCoefficient, T emphasis, T averaging) noexcept
    {
        lowpass = lowpass + (input - lowpass) * lowpassCoefficient;
        const auto sideChain = input + (input - lowpass) * emphasis;
        power = power + (sideChain * sideChain - power) * averaging;
        return power;
    }

    /** The gain cell's step, as the reference defines it: towards a higher target with the
        attack; towards a lower one with a release that slows from the fast to the slow one
        as the reduction deepens to slowestReleaseFromDb. */
    inline float cellStep (float reduction, float target, float attack, float fastRelease, float slowRelease) noexcept
    {
        if (target > reduction)
            return reduction + (target - reduction) * attack;

        const auto byDepth = reduction / slowestReleaseFromDb;
        const auto depth = byDepth > 0.0f ? (byDepth < 1.0f ? byDepth : 1.0f) : 0.0f;
        const auto release = depth * slowRelease + (1.0f - depth) * fastRelease;
        return reduction + (target - reduction) * release;
    }

    //==============================================================================
    /** A detector amplitude in dBFS, never below levelAmplitudeFloor. */
    template <class T>
    T levelDb (T amplitude) noexcept
    {
        const T floor (levelAmplitudeFloor);
        return T (20.0f) * log10 (select (amplitude < floor, floor, amplitude));
    }

    /** The reduction before the ratio: none up to the knee's lower edge, the whole overshoot
        from its upper edge, and between them the parabola that meets both with the same
        slope. */
    template <class T>
    T kneeReductionDb (T overshootDb) noexcept
    {
        const T halfWidth (kneeHalfWidthDb);
        const auto intoKnee = overshootDb + halfWidth;
        const auto knee = intoKnee * intoKnee / T (4.0f * kneeHalfWidthDb);
        return select (overshootDb <= -halfWidth, T (0.0f), select (overshootDb >= halfWidth, overshootDb, knee));
    }

    /** The reduction in dB (0 or more) that a level in dBFS asks for. */
    template <class T>
    T targetReductionDb (T levelDb, float thresholdDb, float ratioFactor) noexcept
    {
        return T (ratioFactor) * kneeReductionDb (levelDb - T (thresholdDb));
    }
} // namespace
} // namespace ambrel::dsp::LevelingRecursions
