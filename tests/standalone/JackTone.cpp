// ambrel-jack-tone: plays a stereo signal into a JACK client's inputs and records that
// client's outputs over the same JACK cycles, for the Standalone's JACK test.
//
//   ambrel-jack-tone CLIENT IN.f32 OUT.f32 [SECONDS]
//
// IN.f32 is raw interleaved stereo 32-bit float. Two clients of its own, one that plays
// (into CLIENT:in_1 and in_2) and one that records (from CLIENT:out_1 and out_2), so that
// JACK runs player, CLIENT and recorder in that order within each cycle and the recording
// lines up with the signal to the sample. The player starts the signal at the start of a
// cycle and notes that cycle's frame time; the recorder keeps what comes back from that
// frame time on, as many frames as were played, and OUT.f32 receives them. Waits at most
// SECONDS (default 30) for CLIENT's ports and for the recording; exits 1 on any failure.
#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int channels = 2;

struct Session
{
    std::vector<float> played;   // interleaved
    std::vector<float> recorded; // interleaved, as long as played
    size_t frames = 0;

    jack_client_t* player = nullptr;
    jack_client_t* recorder = nullptr;
    jack_port_t* outs[channels] {};
    jack_port_t* ins[channels] {};

    std::atomic<bool> armed { false };
    std::atomic<bool> started { false };
    std::atomic<jack_nframes_t> startTime { 0 };
    std::atomic<size_t> recordedFrames { 0 };
    size_t playedFrames = 0; // the player's thread only
};

int playCycle (jack_nframes_t nframes, void* arg)
{
    auto& s = *static_cast<Session*> (arg);
    float* out[channels];
    for (int c = 0; c < channels; ++c)
        out[c] = static_cast<float*> (jack_port_get_buffer (s.outs[c], nframes));

    if (s.armed.load() && ! s.started.load())
    {
        s.startTime.store (jack_last_frame_time (s.player));
        s.started.store (true);
    }

    for (jack_nframes_t i = 0; i < nframes; ++i)
    {
        const bool playing = s.started.load (std::memory_order_relaxed) && s.playedFrames < s.frames;
        for (int c = 0; c < channels; ++c)
            out[c][i] = playing ? s.played[s.playedFrames * channels + (size_t) c] : 0.0f;
        if (playing)
            ++s.playedFrames;
    }

    return 0;
}

int recordCycle (jack_nframes_t nframes, void* arg)
{
    auto& s = *static_cast<Session*> (arg);

    if (! s.started.load())
        return 0;

    const auto now = jack_last_frame_time (s.recorder);
    const auto start = s.startTime.load();
    if ((jack_nframes_t) (now - start) > (jack_nframes_t) 0x7fffffff)
        return 0; // a cycle before the signal's first

    const float* in[channels];
    for (int c = 0; c < channels; ++c)
        in[c] = static_cast<const float*> (jack_port_get_buffer (s.ins[c], nframes));

    // Where this cycle falls in the recording: its frame time less the signal's first.
    // Frames are counted as they come, so a missed cycle leaves the recording short.
    const auto offset = (size_t) (now - start);
    size_t count = 0;
    for (jack_nframes_t i = 0; i < nframes && offset + i < s.frames; ++i, ++count)
        for (int c = 0; c < channels; ++c)
            s.recorded[(offset + i) * channels + (size_t) c] = in[c][i];

    s.recordedFrames.fetch_add (count);
    return 0;
}

bool readRaw (const char* path, std::vector<float>& samples)
{
    std::ifstream file (path, std::ios::binary);
    const std::vector<char> bytes ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    if (! file.good() && ! file.eof())
        return false;
    samples.resize (bytes.size() / sizeof (float));
    std::memcpy (samples.data(), bytes.data(), samples.size() * sizeof (float));
    return ! samples.empty() && samples.size() % channels == 0;
}

bool writeRaw (const char* path, const std::vector<float>& samples)
{
    std::ofstream file (path, std::ios::binary);
    file.write (reinterpret_cast<const char*> (samples.data()), (std::streamsize) (samples.size() * sizeof (float)));
    return file.good();
}

jack_client_t* openClient (const char* name)
{
    jack_status_t status {};
    auto* client = jack_client_open (name, JackNoStartServer, &status);
    if (client == nullptr)
        std::cerr << "ambrel-jack-tone: cannot open the JACK client " << name << " (status " << (int) status << ")" << std::endl;
    return client;
}

template <typename Condition>
bool waitFor (Condition condition, std::chrono::steady_clock::time_point deadline)
{
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    return true;
}

int run (int argc, char* argv[])
{
    if (argc < 4 || argc > 5)
    {
        std::cerr << "usage: ambrel-jack-tone CLIENT IN.f32 OUT.f32 [SECONDS]" << std::endl;
        return 2;
    }

    const std::string target = argv[1];
    const auto seconds = argc == 5 ? std::atoi (argv[4]) : 30;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (seconds > 0 ? seconds : 30);

    Session s;
    if (! readRaw (argv[2], s.played))
    {
        std::cerr << "ambrel-jack-tone: cannot read interleaved stereo floats from " << argv[2] << std::endl;
        return 1;
    }
    s.frames = s.played.size() / channels;
    s.recorded.assign (s.played.size(), 0.0f);

    s.player = openClient ("ambrel-test-play");
    s.recorder = openClient ("ambrel-test-record");
    if (s.player == nullptr || s.recorder == nullptr)
        return 1;

    for (int c = 0; c < channels; ++c)
    {
        s.outs[c] = jack_port_register (s.player, ("out_" + std::to_string (c + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        s.ins[c] = jack_port_register (s.recorder, ("in_" + std::to_string (c + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        if (s.outs[c] == nullptr || s.ins[c] == nullptr)
        {
            std::cerr << "ambrel-jack-tone: cannot register ports" << std::endl;
            return 1;
        }
    }

    jack_set_process_callback (s.player, playCycle, &s);
    jack_set_process_callback (s.recorder, recordCycle, &s);
    if (jack_activate (s.player) != 0 || jack_activate (s.recorder) != 0)
    {
        std::cerr << "ambrel-jack-tone: cannot activate the clients" << std::endl;
        return 1;
    }

    // The client's ports, once it has registered them.
    const auto portOf = [&] (const char* kind, int c)
    { return target + ":" + kind + "_" + std::to_string (c + 1); };
    const auto portsThere = [&]
    {
        for (int c = 0; c < channels; ++c)
            if (jack_port_by_name (s.player, portOf ("in", c).c_str()) == nullptr || jack_port_by_name (s.player, portOf ("out", c).c_str()) == nullptr)
                return false;
        return true;
    };

    if (! waitFor (portsThere, deadline))
    {
        std::cerr << "ambrel-jack-tone: " << target << " has no ports in_1, in_2, out_1, out_2" << std::endl;
        return 1;
    }

    for (int c = 0; c < channels; ++c)
    {
        if (jack_connect (s.player, jack_port_name (s.outs[c]), portOf ("in", c).c_str()) != 0
            || jack_connect (s.recorder, portOf ("out", c).c_str(), jack_port_name (s.ins[c])) != 0)
        {
            std::cerr << "ambrel-jack-tone: cannot connect to " << target << std::endl;
            return 1;
        }
    }

    // A second for the server to reorder its graph and for CLIENT to see the connections.
    std::this_thread::sleep_for (std::chrono::seconds (1));
    s.armed.store (true);

    const bool finished = waitFor ([&]
                                   { return s.recordedFrames.load() >= s.frames; },
                                   deadline);

    jack_deactivate (s.player);
    jack_deactivate (s.recorder);
    jack_client_close (s.player);
    jack_client_close (s.recorder);

    if (! finished)
    {
        std::cerr << "ambrel-jack-tone: recorded " << s.recordedFrames.load() << " of " << s.frames << " frames in time" << std::endl;
        return 1;
    }

    std::cout << "ambrel-jack-tone: played and recorded " << s.frames << " frames through " << target << ", from frame time " << s.startTime.load() << std::endl;
    return writeRaw (argv[3], s.recorded) ? 0 : 1;
}
} // namespace

int main (int argc, char* argv[])
{
    return run (argc, argv);
}
