// PanelAnimation: the fade, flicker and needle ballistics of one timer tick.
#include "PanelAnimation.h"

#include "PanelLayout.h"
#include "PanelScale.h"

namespace ambrel::ui
{
namespace
{
    // Per tick of 1/30 s: the faceplate darkens within a few ticks and lights up again over
    // about a second and a half.
    const float fadeRisingRemainder = std::exp (-2.2222223f);
    // About 85 % of the distance is left after each tick, so a full fade back to lit takes 42
    // ticks to come within fadeSnap.
    const float fadeFallingRemainder = std::exp (-0.16666667f);
    // An exponential approach never quite arrives; below this distance the level takes the
    // target's exact value, and the fade stops changing the picture.
    constexpr float fadeSnap = 0.001f;

    // The needle falls fast and returns slowly, like a leveling amplifier's meter.
    const float meterFallingRemainder = std::exp (-1.0f);
    const float meterReturningRemainder = std::exp (-0.12f);
    constexpr float meterFloorDb = -panel::meterFullScaleDb;

    constexpr float flickerStartChance = 0.06f;
    constexpr float flickerTimeStep = 0.033333335f;
    constexpr float flickerDecay = 0.78f;
    constexpr float flickerJitter = 0.004f;
    constexpr float flickerMaximumAlpha = 0.35f;
} // namespace

void PanelAnimation::startFrom (bool bypassed)
{
    // With level and target equal, the next tick has no distance to cover unless the bypass
    // parameter has changed.
    dimLevel = dimTarget = bypassed ? 1.0f : 0.0f;
}

void PanelAnimation::tick (const Inputs& inputs)
{
    dimTarget = inputs.bypassParameterOn ? 1.0f : 0.0f;
    // The fade goes first because the flicker tests this tick's dimTarget and dimLevel.
    advanceFade();
    advanceFlicker (inputs.width, inputs.height);
    // Bypassing only moves the needle's target to 0 dB, so it returns at its usual slow rate
    // instead of jumping.
    advanceMeter (inputs.bypassButtonOn ? 0.0f : inputs.publishedReductionDb);
}

int PanelAnimation::meterFrameFor (float db)
{
    constexpr int lastFrame = panel::meterFrames - 1;

    if (db < meterFloorDb)
        return lastFrame;

    // Both factors are negative, so the frame comes out positive: -3.14 dB gives -628 / -20 =
    // 31.4, frame 31. Positive levels count as 0 dB.
    return juce::jlimit (0, lastFrame, PanelScale::nearest ((juce::jmin (0.0f, db) * (float) lastFrame) / meterFloorDb));
}

void PanelAnimation::advanceFade()
{
    const auto remainder = dimTarget > dimLevel ? fadeRisingRemainder : fadeFallingRemainder;
    // Covers a fixed share of the remaining distance: from 0 towards 1 the first tick reaches
    // about 0.89, the second 0.99.
    auto level = juce::jlimit (0.0f, 1.0f, (dimTarget - dimLevel) * (1.0f - remainder) + dimLevel);

    if (std::abs (dimTarget - level) < fadeSnap)
        level = dimTarget;

    dimLevel = level;
}

void PanelAnimation::advanceFlicker (int width, int height)
{
    // Only a fully lit panel flickers.
    if (dimTarget >= 0.5f || dimLevel >= 0.02f)
    {
        // Drops a patch in mid-flight at once, so none lingers over a darkening panel.
        flickerAlpha = 0.0f;
        return;
    }

    // One patch at a time: a new one may start only once the last has faded out, with a 6 % chance
    // per tick.
    if (flickerAlpha <= 0.001f && random.nextFloat() < flickerStartChance)
        startFlickerPatch (width, height);

    // Not an else: a new patch already moves and fades once in the tick that starts it.
    if (flickerAlpha > 0.0f)
        moveFlickerPatch (width, height);
}

void PanelAnimation::startFlickerPatch (int width, int height)
{
    const PanelScale scale (width, height);

    // The draws from random come in a fixed order, so a seeded animation repeats its flicker.
    const auto w = juce::jmax (10, (int) ((float) (220 + random.nextInt (61)) * scale.x));
    const auto h = juce::jmax (10, (int) ((float) (105 + random.nextInt (41)) * scale.y));
    // The + 1 makes the flush right position reachable, as nextInt excludes its limit; a patch
    // that fills the width starts at 0 without a draw.
    const auto x = width - w >= 1 ? random.nextInt (width - w + 1) : 0;
    const auto y = height - h >= 1 ? random.nextInt (height - h + 1) : 0;

    // 160 to 320 editor pixels per second, about 5 to 11 per tick, whatever the editor's size.
    const auto speed = random.nextFloat() * 160.0f + 160.0f;
    const auto angle = random.nextFloat() * juce::MathConstants<float>::twoPi;
    flickerVelocity = { std::cos (angle) * speed, std::sin (angle) * speed };
    flickerAlpha = random.nextFloat() * 0.14f + 0.12f;
    flickerArea = { x, y, w, h };
}

void PanelAnimation::moveFlickerPatch (int width, int height)
{
    auto x = PanelScale::nearest ((float) flickerArea.getX() + flickerVelocity.x * flickerTimeStep);
    auto y = PanelScale::nearest ((float) flickerArea.getY() + flickerVelocity.y * flickerTimeStep);

    // Bounce off the editor's edges.
    if (x < 0)
    {
        flickerVelocity.x = -flickerVelocity.x;
        x = 0;
    }

    if (y < 0)
    {
        flickerVelocity.y = -flickerVelocity.y;
        y = 0;
    }

    if (x + flickerArea.getWidth() > width)
    {
        x = width - flickerArea.getWidth();
        flickerVelocity.x = -flickerVelocity.x;
    }

    if (y + flickerArea.getHeight() > height)
    {
        y = height - flickerArea.getHeight();
        flickerVelocity.y = -flickerVelocity.y;
    }

    flickerArea.setPosition (x, y);
    // Keeps 78 % of the opacity, give or take 0.002; reaching 0 ends the patch.
    flickerAlpha = juce::jlimit (0.0f, flickerMaximumAlpha, flickerAlpha * flickerDecay + (random.nextFloat() - 0.5f) * flickerJitter);
}

void PanelAnimation::advanceMeter (float targetDb)
{
    const auto target = juce::jlimit (meterFloorDb, 0.0f, targetDb);
    // More reduction is more negative, so a target below meterDb means falling: from 0 towards -10
    // dB one tick reaches -6.3, while from -10 towards 0 it reaches only -8.9.
    const auto remainder = meterDb > target ? meterFallingRemainder : meterReturningRemainder;
    meterDb = juce::jlimit (meterFloorDb, 0.0f, (target - meterDb) * (1.0f - remainder) + meterDb);
}
} // namespace ambrel::ui
