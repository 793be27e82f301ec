// ambrel-lilv-apply: the built LV2 run over a stereo 32-bit float WAV file by lilv, one frame at
// a time, as lilv's own lv2apply runs it, with lv2apply's command line:
//
//   ambrel-lilv-apply -i IN.wav -o OUT.wav [-c SYMBOL VALUE]... URI
//
// A cross build's tests need an LV2 host of the target's architecture, and Debian's lv2apply
// for arm64 (lilv-utils:arm64) cannot be installed beside the build machine's. With it in
// lv2apply's place, tests/lv2/hosts/lv2apply.sh runs its table of settings against the
// target's renderer unchanged (tests/cross/CMakeLists.txt).
#include "Lv2Host.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Samples are held per channel, channels[channel][frame], while the file interleaves them. The
// reader and the writer below convert between the two layouts.
struct Audio
{
    uint32_t rate = 0;
    std::vector<std::vector<float>> channels;
};

// Builds the value from its lowest byte up, so the bytes 80 BB 00 00 give 0x80 + 0xBB00 = 48000.
// Each byte passes through uint8_t first, since a negative char would otherwise spread its sign
// over the higher bits. The caller makes sure that four bytes exist at the offset.
uint32_t little32 (const std::vector<char>& bytes, size_t at)
{
    uint32_t value = 0;

    for (size_t i = 0; i < 4; ++i)
        value |= (uint32_t) (uint8_t) bytes[at + i] << (8 * i);

    return value;
}

uint16_t little16 (const std::vector<char>& bytes, size_t at)
{
    return (uint16_t) ((uint8_t) bytes[at] | (uint8_t) bytes[at + 1] << 8);
}

/** A stereo WAV file of 32-bit float samples (plain or extensible format), or nothing. */
std::optional<Audio> readStereoFloatWav (const std::string& path)
{
    std::ifstream file (path, std::ios::binary);
    const std::vector<char> bytes ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());

    if (bytes.size() < 12 || std::memcmp (bytes.data(), "RIFF", 4) != 0 || std::memcmp (bytes.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;

    Audio audio;
    // Set by the format chunk and required by the data chunk, so sample data that comes before its
    // format is skipped like an unknown chunk.
    bool floatStereo = false;

    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        const auto size = (size_t) little32 (bytes, at + 4);
        const auto body = at + 8;

        // A chunk that claims more bytes than the file holds refuses the whole file, so the reads
        // below stay inside the buffer.
        if (body + size > bytes.size())
            return std::nullopt;

        // The 16 bytes asked for here cover the last basic field, the bit depth at offsets 14 and
        // 15.
        if (std::memcmp (bytes.data() + at, "fmt ", 4) == 0 && size >= 16)
        {
            auto tag = little16 (bytes, body);

            if (tag == 0xFFFE && size >= 26) // WAVE_FORMAT_EXTENSIBLE: the sub-format's first two bytes
                tag = little16 (bytes, body + 24);

            audio.rate = little32 (bytes, body + 4);
            floatStereo = tag == 3 && little16 (bytes, body + 2) == 2 && little16 (bytes, body + 14) == 32;
        }
        else if (std::memcmp (bytes.data() + at, "data", 4) == 0 && floatStereo)
        {
            // A frame is two 4-byte samples. A remainder is dropped: 20 bytes give 2 frames.
            const auto frames = size / 8;
            audio.channels.assign (2, std::vector<float> (frames));

            for (size_t i = 0; i < frames; ++i)
                for (size_t ch = 0; ch < 2; ++ch)
                    std::memcpy (&audio.channels[ch][i], bytes.data() + body + (i * 2 + ch) * 4, 4);

            return audio;
        }

        // Chunks start at even offsets, so an odd size is followed by a padding byte: a body of 5
        // bytes moves on by 6.
        at = body + size + (size & 1);
    }

    return std::nullopt;
}

void putLittle (std::ofstream& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.put ((char) (value >> (8 * i) & 0xff));
}

// Takes the frame count from the first channel, so the second must hold at least as many samples.
bool writeStereoFloatWav (const std::string& path, const Audio& audio)
{
    const auto frames = (uint32_t) audio.channels[0].size();
    const auto dataBytes = frames * 8;
    std::ofstream out (path, std::ios::binary);

    out.write ("RIFF", 4);
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36. With 100 frames, dataBytes is 800 and this field 836.
    putLittle (out, 36 + dataBytes, 4);
    out.write ("WAVEfmt ", 8);
    putLittle (out, 16, 4);
    putLittle (out, 3, 2); // IEEE float
    putLittle (out, 2, 2);
    putLittle (out, audio.rate, 4);
    putLittle (out, audio.rate * 8, 4);
    putLittle (out, 8, 2);
    putLittle (out, 32, 2);
    out.write ("data", 4);
    putLittle (out, dataBytes, 4);

    for (uint32_t i = 0; i < frames; ++i)
        for (size_t ch = 0; ch < 2; ++ch)
            out.write (reinterpret_cast<const char*> (&audio.channels[ch][i]), 4);

    // Stream errors persist, so this one check also catches a failed open or an earlier failed
    // write.
    return out.good();
}

struct Options
{
    std::string input, output, uri;
    std::vector<std::pair<std::string, float>> controls;
};

// An option without its values falls through to the last branch and is refused, as is a second
// URI. Options may come in any order.
std::optional<Options> parse (int argc, char** argv)
{
    Options options;

    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];

        if (argument == "-i" && i + 1 < argc)
            options.input = argv[++i];
        else if (argument == "-o" && i + 1 < argc)
            options.output = argv[++i];
        else if (argument == "-c" && i + 2 < argc)
        {
            options.controls.emplace_back (argv[i + 1], std::stof (argv[i + 2]));
            i += 2;
        }
        else if (options.uri.empty() && argument[0] != '-')
            options.uri = argument;
        else
            return std::nullopt;
    }

    if (options.input.empty() || options.output.empty() || options.uri.empty())
        return std::nullopt;

    return options;
}
} // namespace

// Returns 2 for a bad command line, 1 for any later failure and 0 once the output is written.
int main (int argc, char** argv)
{
    const auto options = parse (argc, argv);

    if (! options)
    {
        std::cerr << "usage: ambrel-lilv-apply -i IN.wav -o OUT.wav [-c SYMBOL VALUE]... URI\n";
        return 2;
    }

    if (options->uri != ambrel::test::pluginUri)
    {
        std::cerr << "ambrel-lilv-apply: only " << ambrel::test::pluginUri << " is hosted\n";
        return 1;
    }

    auto input = readStereoFloatWav (options->input);

    if (! input || input->rate == 0)
    {
        std::cerr << "ambrel-lilv-apply: " << options->input << " is not a stereo 32-bit float WAV file\n";
        return 1;
    }

    // Declared before the instance that is built from them, so both are destroyed after it.
    ambrel::test::World world;
    ambrel::test::UridMap urids;

    if (world.plugin() == nullptr)
    {
        std::cerr << "ambrel-lilv-apply: no plug-in in " << ambrel::test::bundlePath() << "\n";
        return 1;
    }

    // One frame per run, as lv2apply runs a plug-in.
    ambrel::test::Instance instance (world, urids, (double) input->rate, 1);

    if (! instance.valid())
    {
        std::cerr << "ambrel-lilv-apply: the plug-in did not instantiate\n";
        return 1;
    }

    // Controls are applied in command-line order before activation, so the last value given for a
    // repeated symbol holds from the first frame. The symbol is checked before its port is looked
    // up.
    for (const auto& [symbol, value] : options->controls)
    {
        if (std::find (std::begin (ambrel::test::parameterSymbols), std::end (ambrel::test::parameterSymbols), symbol) == std::end (ambrel::test::parameterSymbols))
        {
            std::cerr << "ambrel-lilv-apply: the plug-in has no control port " << symbol << "\n";
            return 1;
        }

        instance.port (symbol) = value;
    }

    // LV2 allows audio to be run only between activation and deactivation. The output keeps the
    // input's rate, at which the plug-in was instantiated.
    instance.activate();
    Audio output { input->rate, instance.process (input->channels) };
    instance.deactivate();

    if (! writeStereoFloatWav (options->output, output))
    {
        std::cerr << "ambrel-lilv-apply: cannot write " << options->output << "\n";
        return 1;
    }

    return 0;
}
