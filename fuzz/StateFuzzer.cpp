// Any bytes as a state block from a host, through setStateInformation, then saved again.
//
// Besides crashes, hangs and the sanitizers' reports, it checks what the loader promises:
// every parameter stays a finite number in its range, the editor size stays within its
// limits, what is saved is read back, and what the strict reader accepts is read the same
// way by JUCE's own XML parser.

#include "FuzzSupport.h"

#include <state/LoadedState.h>
#include <state/StateBlockReader.h>

#include <cmath>

namespace
{
juce::MemoryBlock freshBlock()
{
    ambrel::TallowAudioProcessor fresh;
    juce::MemoryBlock block;
    fresh.getStateInformation (block);
    return block;
}

void checkParameters (ambrel::TallowAudioProcessor& p)
{
    for (auto* parameter : p.getParameters())
    {
        const auto value = parameter->getValue();
        AMBREL_FUZZ_CHECK (std::isfinite (value) && value >= 0.0f && value <= 1.0f)
    }

    const juce::ScopedLock lock (p.editorSizeLock);
    AMBREL_FUZZ_CHECK (p.editorWidth >= ambrel::TallowAudioProcessor::minimumEditorWidth && p.editorWidth <= ambrel::TallowAudioProcessor::maximumEditorWidth)
    AMBREL_FUZZ_CHECK (p.editorHeight >= ambrel::TallowAudioProcessor::minimumEditorHeight && p.editorHeight <= ambrel::TallowAudioProcessor::maximumEditorHeight)
}

/** When the strict reader accepts a text, JUCE's parser must build the same tree from it. */
void checkAgainstJucesParser (const uint8_t* data, size_t size)
{
    const auto mine = ambrel::state::StateBlockReader::read (data, (int) size);

    if (mine == nullptr)
        return;

    const auto* text = reinterpret_cast<const char*> (data) + 8;
    const auto declared = (size_t) (juce::int32) juce::ByteOrder::littleEndianInt (data + 4);
    const auto available = std::min (declared, size - 8);
    const auto length = (size_t) (std::find (text, text + available, '\0') - text);

    const auto theirs = juce::parseXML (juce::String::fromUTF8 (text, (int) length));
    AMBREL_FUZZ_CHECK (theirs != nullptr)
    AMBREL_FUZZ_CHECK (juce::ValueTree::fromXml (*mine).isEquivalentTo (juce::ValueTree::fromXml (*theirs)))
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const auto fresh = freshBlock();
    auto& p = ambrel::fuzz::processor();

    // Every input starts from the same state, so that a finding reproduces on its own.
    p.setStateInformation (fresh.getData(), (int) fresh.getSize());
    p.setStateInformation (data, (int) size);
    checkParameters (p);

    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    AMBREL_FUZZ_CHECK (ambrel::state::StateBlockReader::read (saved.getData(), (int) saved.getSize()) != nullptr)

    checkAgainstJucesParser (data, size);
    return 0;
}
