// The vectorised leveling pass, written once for every instruction set and compiled once for each.
#pragma once

// Each kernel source includes this header in a file compiled for its own instruction set
// and instantiates runLevelingKernel for it. Nothing here may have external linkage apart
// from those instantiations (everything sits in an unnamed namespace), so that no inline
// function compiled for AVX can stand in for a baseline one at link time. The sources are
// compiled with floating-point contraction off, so the scalar recursions round exactly as
// the reference does.

#include "../DspMath.h"
#include "../LevelingPass.h"
#include "../LevelingRecursions.h"

#include <xsimd/xsimd.hpp>

#include <cmath>
#include <cstdint>
#include <limits>

namespace ambrel::dsp::LevelingPass
{
namespace
{
    using namespace LevelingRecursions;

    /** How the gain cells of a stretch of samples can be run. */
    enum class CellMode
    {
        atRest,     // both cells at 0 and every target 0: they stay exactly at 0
        sharedCell, // both slots see the same targets and stand at the same reduction
        twoCells
    };

    /** One slot's side-chain recursions: the emphasis low-pass and the 10 ms mean square. */
    struct DetectorRecursion
    {
        float lowpass, power;

        inline float step (float input, const Settings& s) noexcept
        {
            return detectorStep (lowpass, power, input, s.lowpassCoefficient, s.emphasis, s.averaging);
        }
    };

    /** a * b + c, with one rounding where the processor fuses a multiply and an add (the
        file's instruction set says so) and with two elsewhere. */
    inline float multiplyAdd (float a, float b, float c) noexcept
    {
#if defined(__FMA__) || defined(__ARM_FEATURE_FMA)
        return std::fma (a, b, c);
#else
        return a * b + c;
#endif
    }

    /** The gain cell's step arranged for a short chain of dependent operations, for the
        fast form; releaseSlope is (slowRelease - fastRelease) / slowestReleaseFromDb, which
        CellCoefficients works out once per block.

        The release coefficient is the same straight line in the reduction, written as
        fastRelease + reduction * releaseSlope (one fused operation) instead of a depth
        clamped and weighted twice, and the step is one fused operation. It still adds an
        increment to the reduction, so it settles where cellStep does; the increment
        differs from cellStep's only in its last bits, a time constant off by parts in ten
        million. The reduction is never below 0 (the targets never are), so only the deep
        end of the line needs the clamp. */
    inline float cellStepShortChain (float reduction, float target, float attack, float slowRelease, float fastRelease, float releaseSlope) noexcept
    {
        const auto toward = target - reduction;
        const auto release = reduction < slowestReleaseFromDb ? multiplyAdd (reduction, releaseSlope, fastRelease) : slowRelease;
        return multiplyAdd (toward, target > reduction ? attack : release, reduction);
    }

    /** The optical cell: fast attack, a release that slows as the reduction deepens. */
    struct CellCoefficients
    {
        float attack, slowRelease, fastRelease, releaseSlope;

        explicit CellCoefficients (const Settings& s) noexcept
            : attack (s.attack)
            , slowRelease (s.slowRelease)
            , fastRelease (s.fastRelease)
            , releaseSlope ((s.slowRelease - s.fastRelease) / slowestReleaseFromDb)
        {
        }

        inline float step (float reduction, float target) const noexcept
        {
            return cellStepShortChain (reduction, target, attack, slowRelease, fastRelease, releaseSlope);
        }
    };

    // Where the time goes while the cells reduce (found with perf's cpu-clock samples on a
    // reducing stereo signal; this machine has no cycle counters). Per sample, four
    // recursions carry a value from one sample to the next; with the stereo slots run side
    // by side, the block takes the longest of their chains times its length. Latencies
    // (AMD Zen 3; Intel's since Skylake are the same or one cycle more): add 3, multiply 3,
    // fused multiply-add 4, blend or min or max 1. The compare that chooses attack or
    // release is ready beside the arithmetic, so it costs the chain only the blend.
    //
    //   detector low-pass   input - lowpass, x coefficient, + lowpass        3 + 3 + 3 = 9
    //   mean square         square - power, x averaging, + power            3 + 3 + 3 = 9
    //   cell, attacking     target - reduction, x attack, + reduction       3 + 3 + 3 = 9
    //   cell, releasing     reduction / 20 (two fused products, as exact as
    //                       the division), 1 - depth, x fast, + depth x slow,
    //                       x (target - reduction), + reduction     7 + 3 + 3 + 3 + 3 + 3 = 22
    //   meter               min, max                                             1 + 1 = 2
    //
    // So the releasing cell set the pace, more than twice the detector's. Now the release
    // coefficient is one fused multiply-add of the reduction and the step another
    // (cellStepShortChain), with the target's difference from the reduction ready beside
    // them: 4 + 1 + 4 = 9 either way (without fused operations, as in the SSE builds,
    // 3 + 3 + 1 + 3 + 3 = 13), and the meter is folded in after the stretch from the stored
    // reductions. The detector's 9 cycles are as long; they stay as the reference rounds
    // them, since its state must agree bit for bit. In stereo the two detectors run in the
    // two lanes of one SSE vector: the same 9 cycles with half the operations, which
    // leaves more of the processor's units to the cells and the vector math beside them
    // (the chains do not set the whole time: a stereo block here still takes about twice
    // their 9 cycles per sample). Everything that does not feed a
    // recursion (levels in dB, the curve, the gains, the meter) is done a vector at a time
    // outside the serial loop, where the profile then put the rest of the time.
    template <class Arch>
    class Kernel
    {
    public:
        using Vec = xsimd::batch<float, Arch>;
        static constexpr int width = (int) Vec::size;

        // Samples per stretch: the detector of the next stretch runs interleaved with the
        // gain cells of this one, so the two serial chains overlap in the processor. Short
        // stretches let the processor start each stretch's vector math while the cells'
        // chain of the one before is still running; long ones pay the stretch's own costs
        // (its loops' ends, the choice of cell mode) less often. 64 was faster than 16 or
        // 32 once the stereo side-chains shared a vector (32 had beaten 16 and 64 before).
        static constexpr int stretch = 64;
        static_assert (stretch % width == 0, "stretches hold whole vectors");

        Kernel (float* leftIn, float* rightIn, int n, State& st, const Settings& settings) noexcept
            : left (leftIn)
            , right (rightIn)
            , numSamples (n)
            , state (st)
            , s (settings)
        {
            detector[0] = { state.emphasisLowpass[0], state.meanSquare[0] };
            detector[1] = { state.emphasisLowpass[1], state.meanSquare[1] };
            cell[0] = state.reductionDb[0];
            cell[1] = state.reductionDb[1];
        }

        float run() noexcept
        {
            detectStretch (0, lengthAt (0));

            for (int start = 0; start < numSamples; start += stretch)
            {
                const auto length = lengthAt (start);
                const auto targets = computeTargets (length);
                const auto mode = chooseCellMode (targets);
                smoothAndDetectNext (mode, targets, length, start + stretch);
                applyGains (mode, start, length);
            }

            for (int slot = 0; slot < 2; ++slot)
            {
                state.emphasisLowpass[slot] = detector[slot].lowpass;
                state.meanSquare[slot] = detector[slot].power;
                state.reductionDb[slot] = cell[slot];
            }

            return deepest;
        }

    private:
        struct TargetSummary
        {
            bool anyAboveKnee; // false: every target is exactly 0
            bool sameForBoth;  // both slots' targets are equal sample for sample
        };

        int lengthAt (int start) const noexcept { return start < numSamples ? (numSamples - start < stretch ? numSamples - start : stretch) : 0; }

        static Vec floorAt (Vec v, float floor) noexcept
        {
            // jmax (v, floor): a NaN stays a NaN, as in the reference
            return xsimd::select (v < Vec (floor), Vec (floor), v);
        }

        //==============================================================================
        void detectStretch (int start, int length) noexcept
        {
            right != nullptr ? interleave<CellMode::atRest, true> (0, start, length)
                             : interleave<CellMode::atRest, false> (0, start, length);
        }

        /** Detector levels and targets of the stretch whose mean squares are in power[].
            Leaves the targets in target[0] (and target[1] unless both are the same). */
        TargetSummary computeTargets (int length) noexcept
        {
            const auto padded = (length + width - 1) / width * width;

            for (int j = length; j < padded; ++j)
                power[0][j] = power[1][j] = 0.0f;

            const auto* power1 = right != nullptr ? power[1] : power[0];
            const Vec link (s.link), unlinked (1.0f - s.link), kneeStart (s.kneeStartAmplitude);
            const Vec kneeStartPower (s.kneeStartPower), zero (0.0f);
            auto anyAbove = false, same = true;

            // First the detector amplitudes of both slots, parked in target[], with what
            // decides how much of the rest is needed.
            for (int j = 0; j < padded; j += width)
            {
                const auto p0 = Vec::load_aligned (power[0] + j);
                const auto p1 = Vec::load_aligned (power1 + j);

                // Mean squares clearly below the knee, compared as powers: however the
                // link blends their amplitudes, the targets are 0, with no square root.
                if (xsimd::all (p0 <= kneeStartPower) && xsimd::all (p1 <= kneeStartPower))
                {
                    zero.store_aligned (target[0] + j);
                    zero.store_aligned (target[1] + j);
                    continue;
                }

                const auto r0 = xsimd::sqrt (floorAt (p0, detectorPowerFloor));
                const auto r1 = xsimd::sqrt (floorAt (p1, detectorPowerFloor));
                const auto mean = (r0 + r1) * Vec (0.5f) * link;
                const auto d0 = unlinked * r0 + mean;
                const auto d1 = unlinked * r1 + mean;
                d0.store_aligned (target[0] + j);
                d1.store_aligned (target[1] + j);

                // Compared so that a NaN counts as above the knee and as different.
                anyAbove = anyAbove || xsimd::any (! (d0 <= kneeStart)) || xsimd::any (! (d1 <= kneeStart));
                same = same && xsimd::all (d0 == d1);
            }

            if (! anyAbove)
            {
                for (int j = 0; j < padded; ++j)
                    target[0][j] = target[1][j] = 0.0f;

                return { false, true };
            }

            levelsToTargets (target[0], padded);

            if (! same)
                levelsToTargets (target[1], padded);

            return { true, same };
        }

        /** levelDb in fewer operations, for the curve: the float's exponent taken from its
            bits and the natural logarithm of its mantissa, moved into [sqrt 1/2, sqrt 2),
            from a polynomial (Cephes' logf, a relative error near 1e-7). Its level is
            within some millionths of a decibel of levelDb's, a hundredth of what the
            output's 1e-5 of full scale allows. What it does not take apart (an infinity or
            a NaN in the vector) goes to levelDb, which gives the reference's special values. */
        static Vec quickLevelDb (Vec amplitude) noexcept
        {
            using Int = xsimd::batch<int32_t, Arch>;
            const Vec floor (levelAmplitudeFloor);
            const auto a = xsimd::select (amplitude < floor, floor, amplitude);

            if (! xsimd::all (a < Vec (std::numeric_limits<float>::infinity())))
                return levelDb (amplitude);

            constexpr int32_t rootHalfBits = 0x3f3504f3; // sqrt (1/2)
            const auto bits = xsimd::bitwise_cast<Int> (a);
            const auto exponent = (bits - Int (rootHalfBits)) >> 23;
            const auto x = xsimd::bitwise_cast<Vec> (bits - (exponent << 23)) - Vec (1.0f);

            auto p = Vec (7.0376836292e-2f);

            for (auto c : { -1.1514610310e-1f, 1.1676998740e-1f, -1.2420140846e-1f, 1.4249322787e-1f, -1.6668057665e-1f, 2.0000714765e-1f, -2.4999993993e-1f, 3.3333331174e-1f })
                p = xsimd::fma (p, x, Vec (c));

            const auto z = x * x;
            const auto logMantissa = x + (p * x * z - Vec (0.5f) * z);

            constexpr auto dbPerNeper = (float) (20.0 / 2.302585092994046);
            constexpr auto dbPerOctave = (float) (20.0 * 0.30102999566398120);
            return xsimd::fma (xsimd::to_float (exponent), Vec (dbPerOctave), Vec (dbPerNeper) * logMantissa);
        }

        /** Replaces detector amplitudes by the reductions the static curve and ratio ask
            for; vectors wholly below the knee skip the logarithm. */
        void levelsToTargets (float* values, int padded) const noexcept
        {
            const Vec kneeStart (s.kneeStartAmplitude), zero (0.0f);
            const Vec threshold (s.thresholdDb), ratio (s.ratioFactor), kneeTop (kneeHalfWidthDb);

            for (int j = 0; j < padded; j += width)
            {
                const auto amplitude = Vec::load_aligned (values + j);

                if (xsimd::all (amplitude <= kneeStart))
                {
                    zero.store_aligned (values + j);
                    continue;
                }

                // Wholly above the knee, the curve is the overshoot itself: the same value
                // targetReductionDb gives, without the knee's division in the vector's way.
                const auto level = quickLevelDb (amplitude);
                const auto overshoot = level - threshold;

                if (xsimd::all (overshoot >= kneeTop))
                    (ratio * overshoot).store_aligned (values + j);
                else
                    targetReductionDb (level, s.thresholdDb, s.ratioFactor).store_aligned (values + j);
            }
        }

        CellMode chooseCellMode (TargetSummary targets) const noexcept
        {
            if (! targets.anyAboveKnee && cell[0] == 0.0f && cell[1] == 0.0f)
                return CellMode::atRest;

            if (targets.sameForBoth && cell[0] == cell[1])
                return CellMode::sharedCell;

            return CellMode::twoCells;
        }

        //==============================================================================
        /** Runs the gain cells over this stretch and the detector over the next one in the
            same loop: the two recursions do not depend on each other. */
        void smoothAndDetectNext (CellMode mode, TargetSummary targets, int length, int nextStart) noexcept
        {
            const auto nextLength = lengthAt (nextStart);
            const auto stereo = right != nullptr;
            secondTarget = targets.sameForBoth ? target[0] : target[1];

            switch (mode)
            {
                case CellMode::atRest:
                    stereo ? interleave<CellMode::atRest, true> (0, nextStart, nextLength)
                           : interleave<CellMode::atRest, false> (0, nextStart, nextLength);
                    break;
                case CellMode::sharedCell:
                    stereo ? interleave<CellMode::sharedCell, true> (length, nextStart, nextLength)
                           : interleave<CellMode::sharedCell, false> (length, nextStart, nextLength);
                    break;
                case CellMode::twoCells:
                    stereo ? interleave<CellMode::twoCells, true> (length, nextStart, nextLength)
                           : interleave<CellMode::twoCells, false> (length, nextStart, nextLength);
                    break;
            }
        }

        /** The recursions of one stretch with their state in local variables, which the
            compiler keeps in registers: the stores to the stretch's arrays cannot alias
            them. With mode atRest only the detector runs. */
        template <CellMode mode, bool stereo>
        void interleave (int length, int nextStart, int nextLength) noexcept
        {
            const auto k = s;
            const CellCoefficients cells (s);
            auto detector0 = detector[0], detector1 = detector[1];
            auto cell0 = cell[0], cell1 = cell[1];

            const auto* target0 = target[0];
            const auto* target1 = secondTarget;
            auto* reduction0 = reduction[0];
            auto* reduction1 = reduction[1];
            auto* power0 = power[0];
            auto* power1 = power[1];
            const auto* inL = left + nextStart;
            const auto* inR = stereo ? right + nextStart : nullptr;

            auto smooth = [&] (int j)
            {
                if constexpr (mode == CellMode::sharedCell)
                {
                    cell0 = cell1 = cells.step (cell0, target0[j]);
                    reduction0[j] = cell0;
                }
                else
                {
                    cell0 = cells.step (cell0, target0[j]);
                    cell1 = cells.step (cell1, target1[j]);
                    reduction0[j] = cell0;
                    reduction1[j] = cell1;
                }
            };

#if XSIMD_WITH_SSE2
            // Stereo, both side-chains run in the two lanes of one SSE vector: half the
            // operations of two scalar chains, and the same chain length.
            using Pair = xsimd::batch<float, xsimd::sse2>;
            Pair lowpassPair (_mm_setr_ps (detector0.lowpass, detector1.lowpass, 0.0f, 0.0f));
            Pair powerPair (_mm_setr_ps (detector0.power, detector1.power, 0.0f, 0.0f));
            const Pair lowpassCoefficient (k.lowpassCoefficient), emphasis (k.emphasis), averaging (k.averaging);
#endif

            auto detect = [&] (int j)
            {
#if XSIMD_WITH_SSE2
                if constexpr (stereo)
                {
                    const auto both = detectorStep (lowpassPair, powerPair, Pair (_mm_setr_ps (inL[j], inR[j], 0.0f, 0.0f)), lowpassCoefficient, emphasis, averaging);
                    power0[j] = _mm_cvtss_f32 (both);
                    power1[j] = _mm_cvtss_f32 (_mm_shuffle_ps (both, both, 1));
                    return;
                }
#endif
                power0[j] = detector0.step (inL[j], k);

                if constexpr (stereo)
                    power1[j] = detector1.step (inR[j], k);
            };

            if constexpr (mode == CellMode::atRest)
                length = 0;

            const auto both = length < nextLength ? length : nextLength;
            int j = 0;

            for (; j < both; ++j)
            {
                smooth (j);
                detect (j);
            }

            for (; j < length; ++j)
                smooth (j);

            for (; j < nextLength; ++j)
                detect (j);

#if XSIMD_WITH_SSE2
            if constexpr (stereo)
            {
                alignas (16) float lanes[2][4];
                lowpassPair.store_aligned (lanes[0]);
                powerPair.store_aligned (lanes[1]);
                detector0 = { lanes[0][0], lanes[1][0] };
                detector1 = { lanes[0][1], lanes[1][1] };
            }
#endif

            detector[0] = detector0;
            detector[1] = detector1;
            cell[0] = cell0;
            cell[1] = cell1;
        }

        /** The meter's deepest reduction so far, from the mean of the two cells after each
            sample of the stretch (a padding of zeros changes nothing): what the reference
            folds in sample by sample, including that a NaN is passed over. */
        void followMeter (const float* reduction1, int padded) noexcept
        {
            auto deepestSoFar = Vec (deepest);

            for (int j = 0; j < padded; j += width)
            {
                const auto mean = -(Vec::load_aligned (reduction[0] + j) + Vec::load_aligned (reduction1 + j)) / Vec (2.0f);
                deepestSoFar = xsimd::select (mean < deepestSoFar, mean, deepestSoFar);
            }

            alignas (64) float lanes[Vec::size];
            deepestSoFar.store_aligned (lanes);

            for (auto lane : lanes)
                deepest = smallerOf (deepest, lane);

            deepest = largerOf (meterFloorDb, deepest);
        }

        //==============================================================================
        /** 10^(-r/20) while r < 100 dB, else exactly 0; exactly 1 when the cell is at 0.

            Taken as 2^y with y = -r log2(10) / 20: the whole power of two goes into the
            float's exponent bits and the rest, within half an octave, comes from Cephes'
            exp2f polynomial (a relative error near 2e-7). Fewer operations than a general
            exp10, and a multiplication where the division by 20 was. */
        static Vec gainFor (Vec reductionDb) noexcept
        {
            using Int = xsimd::batch<int32_t, Arch>;

            if (xsimd::all (reductionDb == Vec (0.0f)))
                return Vec (1.0f);

            // Reductions are never negative and the gain is 0 from 100 dB on; the clamp keeps
            // the exponent bits valid whatever arrives (a NaN is chosen away below).
            constexpr auto octavesPerDb = (float) (-3.321928094887362 / 20.0);
            const auto y = xsimd::min (xsimd::max (reductionDb * Vec (octavesPerDb), Vec (-120.0f)), Vec (120.0f));
            const auto whole = xsimd::nearbyint (y);
            const auto f = y - whole;

            auto p = Vec (1.535336188319500e-4f);

            for (auto c : { 1.339887440266574e-3f, 9.618437357674640e-3f, 5.550332471162809e-2f, 2.402264791363012e-1f, 6.931472028550421e-1f })
                p = xsimd::fma (p, f, Vec (c));

            const auto power = xsimd::bitwise_cast<Vec> ((xsimd::to_int (whole) + Int (127)) << 23);
            const auto gain = xsimd::fma (p, f, Vec (1.0f)) * power;
            return xsimd::select (reductionDb < Vec (-DspMath::silenceDb), gain, Vec (0.0f));
        }

        void applyGains (CellMode mode, int start, int length) noexcept
        {
            const Vec outputGain (s.outputGain);
            const auto whole = length / width * width;
            const auto shared = mode != CellMode::twoCells;

            if (mode != CellMode::atRest)
            {
                for (int j = length; j < whole + width; ++j)
                    reduction[0][j] = reduction[1][j] = 0.0f;

                followMeter (shared ? reduction[0] : reduction[1], whole + (whole < length ? width : 0));
            }

            auto* outL = left + start;
            auto* outR = right != nullptr ? right + start : nullptr;

            // The gain is applied to the input sample, then the output gain: x * g * G.
            // Inlined, so the gains stay in registers rather than going through memory on
            // every vector (the compiler left it a call, which the profile showed).
            auto gainsAt = [&](int j, Vec& g0, Vec& g1) __attribute__ ((always_inline))
            {
                if (mode == CellMode::atRest)
                {
                    g0 = g1 = Vec (1.0f);
                    return;
                }

                g0 = gainFor (Vec::load_aligned (reduction[0] + j));
                g1 = shared ? g0 : gainFor (Vec::load_aligned (reduction[1] + j));
            };

            for (int j = 0; j < whole; j += width)
            {
                Vec g0, g1;
                gainsAt (j, g0, g1);
                (Vec::load_unaligned (outL + j) * g0 * outputGain).store_unaligned (outL + j);

                if (outR != nullptr)
                    (Vec::load_unaligned (outR + j) * g1 * outputGain).store_unaligned (outR + j);
            }

            if (whole < length)
            {
                Vec g0, g1;
                gainsAt (whole, g0, g1);
                alignas (64) float gains[2][Vec::size];
                g0.store_aligned (gains[0]);
                g1.store_aligned (gains[1]);

                for (int j = whole; j < length; ++j)
                {
                    const auto lane = (size_t) (j - whole);
                    outL[j] = outL[j] * gains[0][lane] * s.outputGain;

                    if (outR != nullptr)
                        outR[j] = outR[j] * gains[1][lane] * s.outputGain;
                }
            }
        }

        //==============================================================================
        float* left;
        float* right;
        int numSamples;
        State& state;
        const Settings& s;

        DetectorRecursion detector[2];
        float cell[2];
        float deepest = 0.0f;
        const float* secondTarget = nullptr; // target[1], or target[0] when both slots' are equal

        // One stretch of mean squares, targets and reductions, with room for a last vector.
        alignas (64) float power[2][stretch + 16];
        alignas (64) float target[2][stretch + 16];
        alignas (64) float reduction[2][stretch + 16];
    };

    /** A block without channels runs the detector on silence and writes nothing. */
    template <class Arch>
    float levelSilence (int numSamples, State& state, const Settings& settings) noexcept
    {
        constexpr int piece = 256;
        float silence[piece];
        auto deepest = 0.0f;

        for (int start = 0; start < numSamples; start += piece)
        {
            const auto n = numSamples - start < piece ? numSamples - start : piece;

            for (auto& x : silence)
                x = 0.0f;

            deepest = smallerOf (deepest, Kernel<Arch> (silence, nullptr, n, state, settings).run());
        }

        return deepest;
    }

    /** Each kernel source calls this from its own entry point, for its instruction set. */
    template <class Arch>
    float runLevelingKernel (float* left, float* right, int numSamples, State& state, const Settings& settings) noexcept
    {
        if (numSamples <= 0)
            return 0.0f;

        if (left == nullptr)
            return levelSilence<Arch> (numSamples, state, settings);

        return Kernel<Arch> (left, right, numSamples, state, settings).run();
    }
} // namespace
} // namespace ambrel::dsp::LevelingPass
