// Meter frames far larger than the meter shows: the learnt frames keep to a budget, and a set of such frames keeps memory and ticks bounded while the meter still shows what it can.
#include "EditorTestSupport.h"

#include "ui/meter/FrameFileReader.h"
#include "ui/meter/FrameLearner.h"
#include "ui/meter/MeterFrameSets.h"

#include <chrono>
#include <fstream>
#include <iostream>

using namespace ambrel;

using ambrel::ui::FrameDelta;
using ambrel::ui::LearntFrames;
using Window = TallowAudioProcessorEditor::DiskFrameWindow;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define AMBREL_FRAMES_UNDER_ASAN 1
#endif
#endif

#if defined(AMBREL_FRAMES_UNDER_ASAN) || defined(__SANITIZE_ADDRESS__)
constexpr bool runsUnderAddressSanitizer = true;
#else
constexpr bool runsUnderAddressSanitizer = false;
#endif

namespace bounds = ambrel::ui::MeterFrameBounds;

namespace
{
using Pixels = juce::Image::BitmapData;

juce::Image flatFrame (int width, int height, juce::Colour colour, juce::Image::PixelFormat format = juce::Image::ARGB)
{
    juce::Image image (format, width, height, false);
    image.clear (image.getBounds(), colour);
    return image;
}

/** A field of /proc/self/status ("VmHWM", "VmRSS"), in kB, or -1. */
juce::int64 statusKb (const std::string& field)
{
    std::ifstream status ("/proc/self/status");

    for (std::string line; std::getline (status, line);)
        if (line.rfind (field + ":", 0) == 0)
            return std::stoll (line.substr (field.size() + 1));

    return -1;
}

/** Makes the process's peak resident size start again from its present one. */
bool resetPeakMemory()
{
    std::ofstream clearRefs ("/proc/self/clear_refs");
    clearRefs << "5";
    clearRefs.flush();
    return clearRefs.good();
}

bool nearlyEqual (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) <= 1 && std::abs (a.getGreen() - b.getGreen()) <= 1 && std::abs (a.getBlue() - b.getBlue()) <= 1;
}

const auto firstColour = juce::Colour (0xff204060);
const auto otherColour = juce::Colour (0xffd0b090);
} // namespace

//==============================================================================
TEST (MeterFrameBounds, TheLargestMeterIsTheMeterAtTheLargestWindow)
{
    const auto meter = ambrel::ui::MeterFrameSets::meterArea ({ ambrel::ui::panel::maximumWidth, ambrel::ui::panel::maximumHeight });
    EXPECT_EQ (bounds::largestMeterWidth, meter.getWidth());
    EXPECT_EQ (bounds::largestMeterHeight, meter.getHeight());
    EXPECT_EQ (ambrel::ui::FrameFileReader::maximumPixels, (juce::int64) meter.getWidth() * meter.getHeight());
}

TEST (FrameDelta, StopsComparingOnceItHasGrownPastItsLimit)
{
    const auto reference = flatFrame (64, 48, firstColour);
    const auto other = flatFrame (64, 48, otherColour);
    const Pixels referencePixels (reference, Pixels::readOnly);
    const Pixels otherPixels (other, Pixels::readOnly);

    const auto whole = FrameDelta::between (referencePixels, otherPixels);
    EXPECT_EQ (test::MeterTestAccess::numPixels (whole), (size_t) 64 * 48);
    EXPECT_GE (whole.getBytes(), test::MeterTestAccess::numPixels (whole) * sizeof (juce::uint32));

    const auto cut = FrameDelta::between (referencePixels, otherPixels, {}, 0);
    EXPECT_GT (cut.getBytes(), 0u) << "past the limit, for the caller to see";
    EXPECT_LE (test::MeterTestAccess::numPixels (cut), (size_t) 64) << "one row, then no more";

    EXPECT_EQ (FrameDelta::between (referencePixels, referencePixels, {}, 0).getBytes(), 0u) << "an empty delta fits any limit";
}

TEST (LearntFrames, StopsAtItsBudgetAndKeepsWhatItHasLearnt)
{
    // Frames that differ from the first everywhere: each delta holds a whole frame.
    const auto reference = flatFrame (64, 48, firstColour);
    const auto other = flatFrame (64, 48, otherColour);
    const Pixels referencePixels (reference, Pixels::readOnly);
    const Pixels otherPixels (other, Pixels::readOnly);
    const auto referenceBytes = (size_t) reference.getWidth() * (size_t) reference.getHeight() * sizeof (juce::PixelARGB);
    const auto deltaBytes = FrameDelta::between (referencePixels, otherPixels).getBytes();

    // Room for the reference and two and a half deltas.
    const auto budget = referenceBytes + deltaBytes * 5 / 2;
    LearntFrames learnt (6, budget);

    ASSERT_TRUE (learnt.learn (0, reference));
    EXPECT_TRUE (learnt.learn (1, other));
    EXPECT_TRUE (learnt.learn (2, other));
    EXPECT_FALSE (learnt.isFull());

    EXPECT_FALSE (learnt.learn (3, other)) << "past the budget";
    EXPECT_TRUE (learnt.isFull());
    EXPECT_FALSE (learnt.isLearnt (3));
    EXPECT_FALSE (test::MeterTestAccess::wasRefused (learnt, 3)) << "it could join the set; there is no room";

    EXPECT_FALSE (learnt.learn (4, reference)) << "nothing is learnt once full, not even an empty delta";
    EXPECT_FALSE (learnt.isLearnt (4));

    for (auto index : { 0, 1, 2 })
        EXPECT_TRUE (learnt.isLearnt (index)) << index;

    EXPECT_LE (test::MeterTestAccess::bytesKept (learnt), budget);
    EXPECT_EQ (test::MeterTestAccess::bytesKept (learnt), referenceBytes + 2 * deltaBytes);
}

TEST (LearntFrames, AReferenceLargerThanTheBudgetFillsTheSet)
{
    LearntFrames learnt (2, 1000);
    EXPECT_FALSE (learnt.learn (0, flatFrame (64, 48, firstColour)));
    EXPECT_TRUE (learnt.isFull());
    EXPECT_FALSE (learnt.isLearnt (0));
}

//==============================================================================
namespace
{
/** A whole set of frames that each differ from the first everywhere, at one size: a few
    kilobytes of files, as flat colours compress to almost nothing. */
struct HugeSet
{
    const char* what;
    int width, height;
    bool shown; // false: the frames have more pixels than the meter can show, and are refused
};

const HugeSet hugeSets[] {
    { "2048 x 2048 frames", 2048, 2048, false },
    { "4096 x 4096 frames", 4096, 4096, false },
    { "frames of the largest meter", bounds::largestMeterWidth, bounds::largestMeterHeight, true },
    { "frames of the design size", ambrel::ui::panel::meterArea.width, ambrel::ui::panel::meterArea.height, true },
};

void writeHugeSet (const juce::File& folder, const HugeSet& set)
{
    juce::MemoryBlock first, other;

    for (auto [bytes, colour] : { std::pair { &first, firstColour }, std::pair { &other, otherColour } })
    {
        juce::MemoryOutputStream out (*bytes, false);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (flatFrame (set.width, set.height, colour, juce::Image::RGB), out));
    }

    for (int index = 0; index < ambrel::ui::panel::meterFrames; ++index)
        ASSERT_TRUE (test::frameFile (folder, index).replaceWithData ((index == 0 ? first : other).getData(), (index == 0 ? first : other).getSize()));
}

// The learnt frames' budget, and a few images of the largest meter's size besides: the
// reference's working copy, the shown image, the frame being learnt and the one loaded.
constexpr juce::int64 peakBoundBytes = (juce::int64) bounds::learntBytesPerSet + 12 * bounds::largestMeterPixels * (juce::int64) sizeof (juce::PixelARGB);

// Not a benchmark: a guard against ticks of seconds, as decoding a 4096 x 4096 frame took.
constexpr double worstTickBoundMs = 1000.0;

class HugeFrameSets : public ::testing::TestWithParam<HugeSet>
{
protected:
    test::TemporaryFolder temp;
};
} // namespace

TEST_P (HugeFrameSets, KeepMemoryAndTicksBoundedAndShowWhatTheyCan)
{
    const auto& set = GetParam();
    writeHugeSet (temp.folder, set);

    const auto meter = ambrel::ui::MeterFrameSets::meterArea ({ ambrel::ui::panel::maximumWidth, ambrel::ui::panel::maximumHeight });
    const auto width = meter.getWidth(), height = meter.getHeight();

    ASSERT_TRUE (resetPeakMemory()) << "needs Linux's /proc/self/clear_refs";
    const auto startKb = statusKb ("VmRSS");
    double worstTickMs = 0.0;
    {
        Window window;
        window.setFolder (temp.folder, ambrel::ui::panel::meterFrames);

        // A tick as the editor's timer and paint make it: keep the frame, then fetch it.
        const auto tick = [&] (int frame)
        {
            const auto start = std::chrono::steady_clock::now();
            window.updateWindow (frame, width, height);
            const auto image = window.getFrame (frame, width, height);
            worstTickMs = std::max (worstTickMs, std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());

            ASSERT_EQ (image.isValid(), set.shown) << "frame " << frame;

            if (set.shown)
            {
                EXPECT_TRUE (nearlyEqual (image.getPixelAt (width / 2, height / 2), frame == 0 ? firstColour : otherColour)) << "frame " << frame;
            }
        };

        // The needle sweeps up while the frames are being learnt, and down once learning is
        // over: done, or stopped at the budget.
        for (int frame = 0; frame < ambrel::ui::panel::meterFrames; frame += 2)
            tick (frame);

        EXPECT_TRUE (test::MeterTestAccess::waitUntilFramesLearnt (window, 60000));

        for (int frame = ambrel::ui::panel::meterFrames - 1; frame >= 0; frame -= 2)
            tick (frame);
    }

    const auto peakBytes = (statusKb ("VmHWM") - startKb) * 1024;
    std::cout << "[ figures  ] " << set.what << ": peak " << peakBytes / (1024 * 1024) << " MB above the start, worst tick " << worstTickMs << " ms\n";

    // Under AddressSanitizer the shadow memory and the freed blocks it holds back make the
    // process's peak say nothing about the frames, and its checks slow every tick many times
    // over; the plain build holds both bounds.
    if (! runsUnderAddressSanitizer)
    {
        EXPECT_LT (peakBytes, peakBoundBytes);
        EXPECT_LT (worstTickMs, worstTickBoundMs);
    }
}

INSTANTIATE_TEST_SUITE_P (Editor, HugeFrameSets, ::testing::ValuesIn (hugeSets), [] (const auto& caseInfo)
                          { return juce::StringArray::fromTokens (juce::String (caseInfo.param.what).retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789 "), " ", "").joinIntoString ("_").toStdString(); });
