// The leveling pass over a block.
#include "Leveler.h"

#include "MeterBallistics.h"

namespace ambrel::dsp
{
bool Leveler::Settings::operator== (const Settings& other) const noexcept
{
    return thresholdDb == other.thresholdDb && outputGainDb == other.outputGainDb && emphasis == other.emphasis
           && link == other.link && limit == other.limit;
}

Leveler::Leveler() noexcept
{
    updateFastSettings();
}

void Leveler::prepare (float sampleRate) noexcept
{
    for (int slot = 0; slot < 2; ++slot)
    {
        detectors[slot].prepare (sampleRate);
        cells[slot].prepare (sampleRate);
    }

    updateFastSettings();
    reset();
}

void Leveler::reset() noexcept
{
    for (int slot = 0; slot < 2; ++slot)
    {
        detectors[slot].reset();
        cells[slot].reset();
    }
}

void Leveler::setSettings (const Settings& newSettings) noexcept
{
    // The processor hands the controls over on every block; they seldom change.
    if (settingsGiven && newSettings == settings)
        return;

    settings = newSettings;
    settingsGiven = true;

    curve.setThreshold (settings.thresholdDb);
    curve.setLimit (settings.limit);
    outputGain = DspMath::decibelsToGain (settings.outputGainDb);
    link = settings.link;

    for (auto& detector : detectors)
        detector.setEmphasis (settings.emphasis);

    updateFastSettings();
}

void Leveler::updateFastSettings() noexcept
{
    auto& s = fastSettings;
    s.thresholdDb = curve.getThresholdDb();
    s.ratioFactor = curve.getRatioFactor();
    s.outputGain = outputGain;
    s.emphasis = detectors[0].getEmphasis();
    s.link = link;
    s.lowpassCoefficient = detectors[0].getLowpassCoefficient();
    s.averaging = detectors[0].getAveraging();
    s.attack = cells[0].getAttack();
    s.fastRelease = cells[0].getFastRelease();
    s.slowRelease = cells[0].getSlowRelease();

    // 0.9 millidecibels below the knee's lower edge: some forty times the rounding of a
    // level in dB, so no detector amplitude under it can reach the knee.
    s.kneeStartAmplitude = std::pow (10.0f, (s.thresholdDb - LevelingRecursions::kneeHalfWidthDb) / 20.0f) * (1.0f - 1.0e-4f);
    s.kneeStartPower = s.kneeStartAmplitude * s.kneeStartAmplitude;
}

float Leveler::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    auto* left = numChannels > 0 ? buffer.getWritePointer (0) : nullptr;
    auto* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;

    return process (left, right, buffer.getNumSamples());
}

float Leveler::process (float* left, float* right, int numSamples) noexcept
{
    const auto deepest = form == Form::fast ? processFast (left, right, numSamples)
                                            : processReference (left, right, numSamples);
    restartNonFiniteSlots();
    return deepest;
}

float Leveler::processFast (float* left, float* right, int numSamples) noexcept
{
    LevelingPass::State state;

    for (int slot = 0; slot < 2; ++slot)
    {
        const auto detector = detectors[slot].getState();
        state.emphasisLowpass[slot] = detector.emphasisLowpass;
        state.meanSquare[slot] = detector.meanSquare;
        state.reductionDb[slot] = cells[slot].getReductionDb();
    }

    const auto deepest = fastBuild (left, right, numSamples, state, fastSettings);

    for (int slot = 0; slot < 2; ++slot)
    {
        detectors[slot].setState ({ state.emphasisLowpass[slot], state.meanSquare[slot] });
        cells[slot].setReductionDb (state.reductionDb[slot]);
    }

    return deepest;
}

float Leveler::processReference (float* left, float* right, int numSamples) noexcept
{
    auto deepest = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        // Both inputs are read before either output is written.
        const auto xL = left != nullptr ? left[i] : 0.0f;
        const auto xR = right != nullptr ? right[i] : xL;

        const auto r0 = detectors[0].process (xL);
        const auto r1 = right != nullptr ? detectors[1].process (xR) : r0;

        // Linked, both slots follow the mean of the two detector amplitudes.
        const auto mean = (r0 + r1) * 0.5f * link;
        const auto d0 = (1.0f - link) * r0 + mean;
        const auto d1 = (1.0f - link) * r1 + mean;

        cells[0].process (curve.targetReductionDb (LevelingRecursions::levelDb (d0)));
        cells[1].process (curve.targetReductionDb (LevelingRecursions::levelDb (d1)));

        const auto meanReduction = -(cells[0].getReductionDb() + cells[1].getReductionDb()) / 2.0f;
        deepest = LevelingRecursions::largerOf (MeterBallistics::floorDb, LevelingRecursions::smallerOf (deepest, meanReduction));

        if (left != nullptr)
            left[i] = xL * cells[0].getGain() * outputGain;

        if (right != nullptr)
            right[i] = xR * cells[1].getGain() * outputGain;
    }

    return deepest;
}

void Leveler::restartNonFiniteSlots() noexcept
{
    // A NaN or infinite input sample would otherwise poison the detector and the gain
    // cell for good; the block that carried it is lost, the following ones are not.
    for (int slot = 0; slot < 2; ++slot)
    {
        if (! detectors[slot].isFinite() || ! cells[slot].isFinite())
        {
            detectors[slot].reset();
            cells[slot].reset();
        }
    }
}
} // namespace ambrel::dsp
