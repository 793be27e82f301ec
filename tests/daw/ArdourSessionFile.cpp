// Editing a saved Ardour session file to put an audio file on a track.
#include "ArdourSessionFile.h"

namespace ambrel::test
{
namespace
{
    // Looks only at direct children and returns the first match, still owned by the parent, or
    // null. An absent attribute reads as an empty string, so it compares equal to an empty value.
    juce::XmlElement* childWithAttribute (juce::XmlElement& parent, const juce::String& tag, const juce::String& attribute, const juce::String& value)
    {
        for (auto* child : parent.getChildWithTagNameIterator (tag))
            if (child->getStringAttribute (attribute) == value)
                return child;

        return nullptr;
    }

    // The reference points into the parent's tree, so it is valid only while that tree lives. A
    // new element goes after the existing children.
    juce::XmlElement& childOrNew (juce::XmlElement& parent, const juce::String& tag)
    {
        if (auto* child = parent.getChildByName (tag))
            return *child;

        return *parent.createNewChildElement (tag);
    }

    /** Ardour's audio time: "a" and a count of superclock ticks. */
    juce::String audioTime (juce::int64 ticks) { return "a" + juce::String (ticks); }

    /** A region as Ardour 7.3 writes one: the whole file from the timeline's start, unmuted,
        at unity gain, with no fades. */
    std::unique_ptr<juce::XmlElement> region (juce::int64 id, const juce::String& name, bool wholeFile, juce::int64 lengthTicks, const juce::StringArray& sourceIDs)
    {
        // The caller supplies an ID that nothing else in the session uses; nothing here checks it.
        auto element = std::make_unique<juce::XmlElement> ("Region");
        element->setAttribute ("name", name);
        element->setAttribute ("muted", "0");
        element->setAttribute ("opaque", "1");
        element->setAttribute ("locked", "0");
        element->setAttribute ("video-locked", "0");
        element->setAttribute ("automatic", "0");
        element->setAttribute ("whole-file", wholeFile ? "1" : "0");
        element->setAttribute ("import", "0");
        element->setAttribute ("external", "0");
        element->setAttribute ("sync-marked", "0");
        element->setAttribute ("left-of-split", "0");
        element->setAttribute ("right-of-split", "0");
        element->setAttribute ("hidden", "0");
        element->setAttribute ("position-locked", "0");
        element->setAttribute ("valid-transients", "0");
        element->setAttribute ("start", audioTime (0));
        // A length is written with the position it is measured from: 500 ticks become "a500@a0".
        element->setAttribute ("length", audioTime (lengthTicks) + "@" + audioTime (0));
        element->setAttribute ("sync-position", audioTime (0));
        element->setAttribute ("ancestral-start", audioTime (0));
        element->setAttribute ("ancestral-length", audioTime (0) + "@" + audioTime (0));
        element->setAttribute ("stretch", "1");
        element->setAttribute ("shift", "1");
        element->setAttribute ("layering-index", "0");
        element->setAttribute ("tags", "");
        element->setAttribute ("contents", "0");
        element->setAttribute ("envelope-active", "0");
        element->setAttribute ("default-fade-in", "0");
        element->setAttribute ("default-fade-out", "0");
        element->setAttribute ("fade-in-active", "0");
        element->setAttribute ("fade-out-active", "0");
        element->setAttribute ("scale-amplitude", "1");
        element->setAttribute ("id", juce::String (id));
        element->setAttribute ("type", "audio");
        element->setAttribute ("first-edit", "nothing");

        // The position in the list is the channel number: IDs 100 and 101 give source-0="100" and
        // source-1="101".
        for (int channel = 0; channel < sourceIDs.size(); ++channel)
            element->setAttribute ("source-" + juce::String (channel), sourceIDs[channel]);

        for (int channel = 0; channel < sourceIDs.size(); ++channel)
            element->setAttribute ("master-source-" + juce::String (channel), sourceIDs[channel]);

        // Taken from the same list as the numbered source attributes, so the count and the
        // attributes cannot disagree.
        element->setAttribute ("channels", juce::String (sourceIDs.size()));
        return element;
    }
} // namespace

// Works on a parsed copy and writes it only at the end, so a failed lookup leaves the file on disk
// as it was. Each successful call adds new sources and regions without looking for earlier ones.
// The tests call it after the script that creates the session and before the one that bounces it.
juce::String putAudioFileOnTrack (const AudioFileOnTrack& request)
{
    auto session = juce::XmlDocument::parse (request.sessionFile);

    if (session == nullptr || ! session->hasTagName ("Session"))
        return "could not read the session file " + request.sessionFile.getFullPathName();

    auto* routes = session->getChildByName ("Routes");
    // A session without a Routes element ends in the same error as one without the named track.
    auto* track = routes != nullptr ? childWithAttribute (*routes, "Route", "name", request.trackName) : nullptr;

    if (track == nullptr)
        return "the session has no track named " + request.trackName;

    auto* playlists = session->getChildByName ("Playlists");
    // The route refers to its playlist by ID, so the playlist's own name plays no part.
    auto* playlist = playlists != nullptr ? childWithAttribute (*playlists, "Playlist", "id", track->getStringAttribute ("audio-playlist")) : nullptr;

    if (playlist == nullptr)
        return "the track " + request.trackName + " has no audio playlist in the session file";

    // New objects take the next IDs of the session's counter, which Ardour continues from.
    auto nextID = session->getStringAttribute ("id-counter").getLargeIntValue();

    // A missing or non-numeric counter parses as 0, so this one check covers both.
    if (nextID <= 0)
        return "the session file has no id-counter";

    auto& sources = childOrNew (*session, "Sources");
    juce::StringArray sourceIDs;

    // Every source names the same file and differs only in its channel and ID. With the counter at
    // 100 and two channels, the sources take 100 and 101, the regions 102 and 103, and 104 is
    // stored as the new counter.
    for (int channel = 0; channel < request.numChannels; ++channel)
    {
        auto* source = sources.createNewChildElement ("Source");
        source->setAttribute ("name", request.audioFile.getFullPathName());
        source->setAttribute ("type", "audio");
        source->setAttribute ("flags", "");
        source->setAttribute ("id", juce::String (nextID));
        source->setAttribute ("channel", juce::String (channel));
        source->setAttribute ("origin", "");
        source->setAttribute ("gain", "1");
        source->setAttribute ("natural-position", audioTime (0));
        source->setAttribute ("captured-for", "");
        source->setAttribute ("take-id", "");
        // The counter moves on only here, after its value has been used for the source's own ID,
        // so the list holds exactly the IDs written.
        sourceIDs.add (juce::String (nextID++));
    }

    // Both factors are 64-bit because the product soon outgrows 32 bits: 480000 frames at 5880
    // ticks each make 2822400000.
    const auto lengthTicks = request.frames * request.superclockPerFrame;
    const auto name = request.audioFile.getFileNameWithoutExtension();
    // The session's region list gets the region flagged as the whole file, and the playlist gets a
    // second one with its own ID and that flag off. release() hands each element to its new
    // parent, which deletes it.
    childOrNew (*session, "Regions").addChildElement (region (nextID++, name, true, lengthTicks, sourceIDs).release());
    playlist->addChildElement (region (nextID++, name, false, lengthTicks, sourceIDs).release());

    // Must follow the last ID taken, so that the stored value is the first unused one.
    session->setAttribute ("id-counter", juce::String (nextID));

    if (! session->writeTo (request.sessionFile))
        return "could not write the session file " + request.sessionFile.getFullPathName();

    return {};
}
} // namespace ambrel::test
