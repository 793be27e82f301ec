// The built VST3's saved state through the SDK's interfaces, as a DAW saves and restores a project: what it saves, what it loads back, and damaged projects refused whole.
#include "Vst3SdkHost.h"

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

namespace
{
using namespace ambrel::test;

/** A VST3 state kept in tests/data/vst3: saved by an earlier build, or damaged as a host met it. */
juce::MemoryBlock storedState (const char* name)
{
    juce::MemoryBlock block;
    EXPECT_TRUE (juce::File (AMBREL_TEST_DATA_DIR).getChildFile ("vst3").getChildFile (name).loadFileAsData (block)) << name;
    return block;
}

const std::pair<StateStream::Size, const char*> streams[] = { { StateStream::Size::told, "a stream that tells its size" },
                                                              { StateStream::Size::untold, "a stream that does not tell its size" } };

//==============================================================================
/*  JUCE's adapter saves the plug-in's own block followed by a section of its own: eight zero
    bytes, a tree holding the host's bypass, the tree's size in eight bytes (little-endian),
    then "JUCEPrivateData". The damaged projects below are made in that layout. */
const juce::String privateDataIdentifier ("JUCEPrivateData");

/** The plug-in's own block of the stored fresh project, without the adapter's section. */
juce::MemoryBlock processorBlock()
{
    auto state = storedState ("fresh.vst3state");
    const auto sectionSize = juce::ByteOrder::littleEndianInt64 (static_cast<const char*> (state.getData()) + state.getSize() - (size_t) privateDataIdentifier.length() - 8);
    state.setSize (state.getSize() - (size_t) privateDataIdentifier.length() - 16 - (size_t) sectionSize);
    return state;
}

/** The plug-in's block with the adapter's section holding `tree`, whose size is said to be `declaredSize`. */
juce::MemoryBlock withSection (const juce::MemoryBlock& tree, juce::uint64 declaredSize)
{
    juce::MemoryOutputStream out;
    out << processorBlock();
    out.writeInt64 (0);
    out << tree;
    out.writeInt64 ((juce::int64) declaredSize);
    out << privateDataIdentifier;
    return out.getMemoryBlock();
}

/** The tree the adapter writes: the host's bypass, and nothing else. */
juce::MemoryBlock bypassTree (bool bypassed)
{
    juce::ValueTree tree (privateDataIdentifier);
    tree.setProperty ("Bypass", bypassed, nullptr);
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

/** A tree of the adapter's kind that claims to hold `numChildren` children and holds none. */
juce::MemoryBlock treeClaimingChildren (int numChildren)
{
    juce::MemoryOutputStream out;
    out.writeString (privateDataIdentifier);
    out.writeCompressedInt (1);
    out.writeString ("Bypass");
    juce::var (true).writeToStream (out);
    out.writeCompressedInt (numChildren);
    return out.getMemoryBlock();
}

juce::MemoryBlock withSectionSize (juce::uint64 declaredSize) { return withSection (bypassTree (true), declaredSize); }

juce::uint64 treeSize() { return bypassTree (true).getSize(); }

struct DamagedProject
{
    const char* what;
    juce::MemoryBlock (*make)();
};

const DamagedProject damagedProjects[] = {
    { "as a host met it: one bit flipped in the section's size (0x1d read as 0x004000000000001d)", []
      { return storedState ("private-size-bit-54.vst3state"); } },
    { "the section's size with every bit set", []
      { return withSectionSize (~(juce::uint64) 0); } },
    { "the section's size past the whole state", []
      { return withSectionSize (withSectionSize (treeSize()).getSize()); } },
    { "the section's size leaving no room for the zero bytes before it", []
      { return withSectionSize (treeSize() + processorBlock().getSize() + 4); } },
    { "the section's size one byte longer than its tree", []
      { return withSectionSize (treeSize() + 1); } },
    { "the section's size one byte shorter than its tree", []
      { return withSectionSize (treeSize() - 1); } },
    { "a tree in the section that claims 2^31 - 1 children", []
      {
          const auto tree = treeClaimingChildren (std::numeric_limits<int>::max());
          return withSection (tree, tree.getSize());
      } },
};
} // namespace

// A project saved with this plug-in holds these bytes; a new build must save the same.
TEST (Vst3State, AFreshInstanceSavesAsEarlierBuildsDid)
{
    const Vst3Module module (moduleFile());
    ASSERT_TRUE (module.error.isEmpty()) << module.error;

    Vst3Effect effect (module);
    ASSERT_TRUE (effect.error.isEmpty()) << effect.error;
    EXPECT_EQ (effect.getState(), storedState ("fresh.vst3state"));
}

// Each stored project loaded over the other one must give back its own settings and the
// host's bypass, saved again byte for byte.
TEST (Vst3State, ProjectsSavedEarlierLoadAndSaveBackByteForByte)
{
    const Vst3Module module (moduleFile());
    ASSERT_TRUE (module.error.isEmpty()) << module.error;

    const std::pair<const char*, const char*> projects[] = { { "changed.vst3state", "fresh.vst3state" },
                                                             { "fresh.vst3state", "changed.vst3state" } };

    for (const auto& [name, loadedBefore] : projects)
    {
        for (const auto& [size, stream] : streams)
        {
            SCOPED_TRACE (juce::String (name) + " in " + stream);
            const auto project = storedState (name);
            Vst3Effect effect (module);
            ASSERT_TRUE (effect.error.isEmpty()) << effect.error;

            ASSERT_EQ (effect.setState (storedState (loadedBefore), size), kResultTrue);
            ASSERT_NE (effect.getState(), project);

            EXPECT_EQ (effect.setState (project, size), kResultTrue);
            EXPECT_EQ (effect.getState(), project);
        }
    }
}

// A project whose adapter section is damaged is refused as a whole: the host is told, and
// the plug-in keeps every setting and the host's bypass as they were.
TEST (Vst3State, DamagedProjectsAreRefusedWhole)
{
    const Vst3Module module (moduleFile());
    ASSERT_TRUE (module.error.isEmpty()) << module.error;

    const auto changed = storedState ("changed.vst3state");

    for (const auto& project : damagedProjects)
    {
        for (const auto& [size, stream] : streams)
        {
            SCOPED_TRACE (juce::String (project.what) + ", in " + stream);
            Vst3Effect effect (module);
            ASSERT_TRUE (effect.error.isEmpty()) << effect.error;
            ASSERT_EQ (effect.setState (changed, size), kResultTrue);

            EXPECT_EQ (effect.setState (project.make(), size), kResultFalse);
            EXPECT_EQ (effect.getState(), changed);
        }
    }
}
