// The one table of the parameters: their IDs and host order, their defaults and what their stored values stand for, in plain C++ that the artwork generator reads too.
#pragma once

/** Hosts, saved projects, the editor, the renderer, the presets and the artwork all meet the
    parameters through the names and numbers here; the signal path reads its decibels through
    the same mappings the text forms show, so the knob's text is always what the sound does. */
namespace ambrel::Parameters
{
/** Saved projects and host automation refer to the parameters by these IDs: never rename one. */
namespace IDs
{
    inline constexpr const char* peakReduction = "peakReduction";
    inline constexpr const char* gain = "gain";
    inline constexpr const char* mode = "mode";
    inline constexpr const char* hfEmphasis = "hfEmphasis";
    inline constexpr const char* stereoLink = "stereoLink";
    inline constexpr const char* bypass = "bypass";

    /** The order in which hosts number the parameters. */
    inline constexpr const char* inHostOrder[] = { peakReduction, gain, mode, hfEmphasis, stereoLink, bypass };
} // namespace IDs

/** The stored values of a fresh instance. The gain's is +10 dB: the stored value nearest to 11/24. */
namespace Defaults
{
    inline constexpr float peakReduction = 0.5f;
    inline constexpr float gain = 11.0f / 24.0f;
    inline constexpr bool mode = false; // Comp
    inline constexpr float hfEmphasis = 0.0f;
    inline constexpr bool stereoLink = true;
    inline constexpr bool bypass = false;
} // namespace Defaults

//==============================================================================
/** A switch stores 0 or 1; anything a host writes from 0.5 up counts as on. */
constexpr bool isOn (float rawValue) noexcept { return rawValue >= 0.5f; }

/** The threshold in dBFS that a stored peak reduction stands for: -10 (at 0) down to -50 (at 1). */
constexpr float thresholdDb (float stored) noexcept { return -10.0f - 40.0f * stored; }

/** The output gain in dB that a stored gain stands for: -12 (at 0) to +36 (at 1). */
constexpr float gainDb (float stored) noexcept { return 48.0f * stored - 12.0f; }

/** The emphasis in percent that a stored HF emphasis stands for. */
constexpr float emphasisPercent (float stored) noexcept { return stored * 100.0f; }
} // namespace ambrel::Parameters
