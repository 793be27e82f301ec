// Reading a state file: a regular file of at most a state file's size, read without blocking.
#include "StateFile.h"

#include <platform/RegularFile.h>

namespace ambrel::render
{
juce::String readStateFile (const juce::File& file, juce::MemoryBlock& block)
{
    return platform::readRegularFile (file, maximumStateFileBytes, block);
}
} // namespace ambrel::render
