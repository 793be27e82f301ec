// Putting an audio file on a track of a saved Ardour session, by editing its file.
#pragma once

#include <juce_core/juce_core.h>

/** Puts an audio file on a track of a saved Ardour 7 session by editing the session file,
    as Ardour itself records an imported file it did not copy: one source per channel of the
    file and a region over the whole of it, at the start of the track's playlist. (Ardour's
    Lua tool has no import call.) */
namespace ambrel::test
{
struct AudioFileOnTrack
{
    juce::File sessionFile; // the .ardour file
    juce::String trackName;
    juce::File audioFile; // read in place, at an absolute path
    int numChannels = 2;
    juce::int64 frames = 0;
    juce::int64 superclockPerFrame = 0; // Ardour's unit of audio time per sample
};

/** Returns an empty string, or what went wrong. */
juce::String putAudioFileOnTrack (const AudioFileOnTrack&);
} // namespace ambrel::test
