// The peer benchmark (ambrel-peer-bench): our built LV2 and four Debian dynamics plug-ins timed in one host on the same signal.
//
// It feeds each the same stereo signal in blocks of the same size, with settings that make
// each of them reduce gain, and prints the CPU time per block, our time as a multiple of
// each peer's, and how many instances one core runs in real time.
//
// Runs alternate between the plug-ins, so a burst of load from elsewhere hits them all
// alike, and each plug-in's best run is reported. scripts/bench-peers builds and runs it;
// with --instructions it runs each plug-in once for callgrind, which counts instructions
// in measuredBlocks only (see that script).

#include "HostedLv2.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

namespace
{
struct Peer
{
    const char* shortName;
    const char* uri;
    std::vector<std::pair<const char*, float>> settings;
};

// Thresholds well below the test signal's level, moderate ratios and no make-up gain, so
// every one of them is reducing gain for most of the signal.
const std::vector<Peer>& peerList()
{
    static const std::vector<Peer> list {
        // Threshold -30 dB, output gain 0 dB, Comp, linked: its parameters are LV2 parameters
        // (patch:Set messages), not control ports.
        { "ambrel", "https://marrowplugins.com/plugins/ambrel", { { "https://marrowplugins.com/plugins/ambrel:peakReduction", 0.5f }, { "https://marrowplugins.com/plugins/ambrel:gain", 0.25f } } },
        { "x42-dpl", "http://gareus.org/oss/lv2/dpl#stereo", { { "threshold", -10.0f }, { "gain", 0.0f } } },
        { "calf", "http://calf.sourceforge.net/plugins/Compressor", { { "threshold", 0.0316f }, { "ratio", 4.0f }, { "makeup", 1.0f } } },
        { "lsp", "http://lsp-plug.in/plugins/lv2/compressor_stereo", { { "al", 0.0316f }, { "cr", 4.0f }, { "mk", 1.0f } } },
        { "zam", "urn:zamaudio:ZamCompX2", { { "thr", -30.0f }, { "rat", 4.0f }, { "mak", 0.0f } } },
    };
    return list;
}

struct Options
{
    double rate = 48000.0;
    int block = 512;
    double seconds = 200.0; // of audio per run
    int runs = 9;
    std::string only;          // run one plug-in (by short name) for callgrind
    bool instructions = false; // one run, no timing: for callgrind
    std::string bundle;        // our LV2 bundle, loaded beside LV2_PATH
};

void usage()
{
    std::puts ("usage: ambrel-peer-bench --bundle PATH/Marrow\\ Ambrel.lv2 [--seconds S] [--runs N]\n"
               "                         [--block N] [--rate HZ] [--only NAME] [--instructions]\n"
               "NAME is one of ambrel, x42-dpl, calf, lsp, zam. The peers are found through LV2_PATH.");
}

bool parse (int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const auto next = [&]() -> const char*
        { return i + 1 < argc ? argv[++i] : nullptr; };

        const char* value = nullptr;

        if (arg == "--instructions")
            o.instructions = true;
        else if ((arg == "--bundle" || arg == "--only" || arg == "--seconds" || arg == "--runs" || arg == "--block" || arg == "--rate") && (value = next()) == nullptr)
            return false;
        else if (arg == "--bundle")
            o.bundle = value;
        else if (arg == "--only")
            o.only = value;
        else if (arg == "--seconds")
            o.seconds = std::atof (value);
        else if (arg == "--runs")
            o.runs = std::atoi (value);
        else if (arg == "--block")
            o.block = std::atoi (value);
        else if (arg == "--rate")
            o.rate = std::atof (value);
        else
            return false;
    }

    return o.seconds > 0.0 && o.runs > 0 && o.block > 0 && o.block <= 65536 && o.rate >= 8000.0;
}

//==============================================================================
/** A deterministic program-like stereo signal: a chord whose level swells and falls a few
    times a second, with noise on top; about -14 dBFS RMS with peaks near -3 dBFS. */
class TestSignal
{
public:
    TestSignal (double rate, double seconds)
        : length ((size_t) (rate * seconds))
        , left (length)
        , right (length)
    {
        uint32_t noise = 22222u;
        const auto twoPi = 6.283185307179586;

        for (size_t i = 0; i < length; ++i)
        {
            const auto t = (double) i / rate;
            const auto swell = 0.55 + 0.45 * std::sin (twoPi * 2.3 * t) * std::sin (twoPi * 0.37 * t);
            const auto chord = 0.45 * std::sin (twoPi * 110.0 * t) + 0.25 * std::sin (twoPi * 277.2 * t) + 0.12 * std::sin (twoPi * 1733.0 * t);
            noise = noise * 1664525u + 1013904223u;
            const auto n = ((double) (noise >> 8) / 16777216.0 - 0.5) * 0.2;
            left[i] = (float) (swell * chord + n);
            right[i] = (float) (swell * (0.8 * chord + 0.1 * std::sin (twoPi * 440.0 * t)) - n);
        }
    }

    /** Pointers to the block starting at frame (wrapped into the signal). */
    void block (size_t frame, int n, const float* out[2]) const
    {
        const auto start = (frame % (length - (size_t) n));
        out[0] = left.data() + start;
        out[1] = right.data() + start;
    }

private:
    size_t length;
    std::vector<float> left, right;
};

struct Subject
{
    const Peer* peer;
    std::unique_ptr<ambrel::bench::peers::HostedLv2> plugin;
    double reductionDb = 0.0;
    double bestMicroseconds = std::numeric_limits<double>::infinity();
    size_t frame = 0; // where in the signal this instance has got to
};

double threadCpuSeconds()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec + (double) ts.tv_nsec * 1.0e-9;
}

struct BlockBuffers
{
    explicit BlockBuffers (int n)
        : left ((size_t) n)
        , right ((size_t) n)
    {
    }
    std::vector<float> left, right;
    float* out[2] { left.data(), right.data() };
};

/** The only code callgrind counts in --instructions mode (--toggle-collect); kept out of
    line, with C linkage, so that its plain name stays in the binary. Declared before its
    definition because a function with external linkage is expected to have a prototype. */
extern "C" void measuredBlocks (Subject& s, const TestSignal& signal, BlockBuffers& buffers, int block, long numBlocks);

extern "C" __attribute__ ((noinline)) void measuredBlocks (Subject& s, const TestSignal& signal, BlockBuffers& buffers, int block, long numBlocks)
{
    const float* in[2];

    for (long b = 0; b < numBlocks; ++b)
    {
        signal.block (s.frame, block, in);
        s.plugin->run (in, buffers.out, block);
        s.frame += (size_t) block;
    }
}

/** Warms the plug-in up on the first seconds and measures how far it turns the level
    down there (input RMS over output RMS, in dB). */
double warmUp (Subject& s, const TestSignal& signal, BlockBuffers& buffers, int block, long numBlocks)
{
    double inEnergy = 0.0, outEnergy = 0.0;
    const float* in[2];

    for (long b = 0; b < numBlocks; ++b)
    {
        signal.block (s.frame, block, in);
        s.plugin->run (in, buffers.out, block);
        s.frame += (size_t) block;

        // The first second is settling; the rest is measured.
        if (b * 2 < numBlocks)
            continue;

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < block; ++i)
            {
                inEnergy += (double) in[ch][i] * in[ch][i];
                outEnergy += (double) buffers.out[ch][i] * buffers.out[ch][i];
            }
        }
    }

    return outEnergy > 0.0 ? 10.0 * std::log10 (inEnergy / outEnergy) : std::numeric_limits<double>::infinity();
}

std::vector<Subject> loadSubjects (LilvWorld& world, ambrel::bench::peers::UridMap& urids, const Options& o)
{
    std::vector<Subject> subjects;

    for (const auto& peer : peerList())
    {
        if (! o.only.empty() && o.only != peer.shortName)
            continue;

        std::string error;
        auto plugin = ambrel::bench::peers::HostedLv2::load (world, urids, peer.uri, o.rate, o.block, error);

        if (plugin == nullptr)
        {
            std::fprintf (stderr, "skipping %s (%s): %s\n", peer.shortName, peer.uri, error.c_str());
            continue;
        }

        for (const auto& [name, value] : peer.settings)
        {
            const auto isParameter = std::strchr (name, ':') != nullptr;

            if (! (isParameter ? plugin->setParameter (name, value) : plugin->setControl (name, value)))
                std::fprintf (stderr, "%s has no control '%s'\n", peer.shortName, name);
        }

        plugin->activate();
        subjects.push_back ({ &peer, std::move (plugin) });
    }

    return subjects;
}

void printTable (const std::vector<Subject>& subjects, const Options& o)
{
    const auto blockMicroseconds = 1.0e6 * o.block / o.rate;
    const auto ours = std::find_if (subjects.begin(), subjects.end(), [] (const Subject& s)
                                    { return std::strcmp (s.peer->shortName, "ambrel") == 0; });

    std::printf ("\nstereo, %.0f Hz, %d-frame blocks (%.2f ms of audio), best of %d runs of %.0f s each\n\n",
                 o.rate,
                 o.block,
                 blockMicroseconds / 1000.0,
                 o.runs,
                 o.seconds);
    std::printf ("| plug-in | µs per block | ours ÷ this | instances per core | reduction (dB RMS) |\n");
    std::printf ("| --- | ---: | ---: | ---: | ---: |\n");

    for (const auto& s : subjects)
    {
        const auto ratio = ours != subjects.end() ? ours->bestMicroseconds / s.bestMicroseconds : std::nan ("");
        std::printf ("| %s | %.2f | %.2f | %.0f | %.1f |\n",
                     s.plugin->name().c_str(),
                     s.bestMicroseconds,
                     ratio,
                     blockMicroseconds / s.bestMicroseconds,
                     s.reductionDb);
    }
}
} // namespace

int main (int argc, char** argv)
{
    Options o;

    if (! parse (argc, argv, o))
    {
        usage();
        return 2;
    }

    auto* world = lilv_world_new();
    lilv_world_load_all (world);

    if (! o.bundle.empty())
    {
        const auto path = o.bundle.back() == '/' ? o.bundle : o.bundle + "/";
        auto* bundleUri = lilv_new_file_uri (world, nullptr, path.c_str());
        lilv_world_load_bundle (world, bundleUri);
        lilv_node_free (bundleUri);
    }

    ambrel::bench::peers::UridMap urids;
    auto subjects = loadSubjects (*world, urids, o);

    if (subjects.empty())
    {
        std::fprintf (stderr, "no plug-in to measure\n");
        return 1;
    }

    const auto warmUpBlocks = (long) std::ceil (2.0 * o.rate / o.block);
    const auto blocksPerRun = (long) std::ceil (o.seconds * o.rate / o.block);
    const TestSignal signal (o.rate, 20.0);
    BlockBuffers buffers (o.block);

    for (auto& s : subjects)
        s.reductionDb = warmUp (s, signal, buffers, o.block, warmUpBlocks);

    if (o.instructions)
    {
        for (auto& s : subjects)
        {
            measuredBlocks (s, signal, buffers, o.block, blocksPerRun);
            std::printf ("%s: %ld blocks\n", s.peer->shortName, blocksPerRun);
        }
    }
    else
    {
        for (int run = 0; run < o.runs; ++run)
        {
            for (auto& s : subjects)
            {
                const auto start = threadCpuSeconds();
                measuredBlocks (s, signal, buffers, o.block, blocksPerRun);
                const auto microseconds = (threadCpuSeconds() - start) * 1.0e6 / (double) blocksPerRun;
                s.bestMicroseconds = std::min (s.bestMicroseconds, microseconds);
            }
        }

        printTable (subjects, o);
    }

    subjects.clear();
    lilv_world_free (world);
    return 0;
}
