// Moving the meter's image from frame to frame by rescaling only what differs: the resampling grid's reach, the frame deltas, learning a set's frames, and a long walk of frames that must each equal a whole rescale, with every changed pixel inside the area reported.
#include "EditorTestSupport.h"

#include "ui/meter/FrameFileReader.h"
#include "ui/meter/ShownFrame.h"

using namespace ambrel;

using ambrel::ui::FrameChange;
using ambrel::ui::FrameDelta;
using ambrel::ui::FrameLearner;
using ambrel::ui::ImageResampler;
using ambrel::ui::LearntFrames;
using ambrel::ui::ResampleGrid;
using ambrel::ui::ShownFrame;

namespace
{
// The fixed seed gives the same pixels on every run. Every 13th column is fully transparent and
// the other columns' alpha falls from 255 to 135 over seven rows, so rescaling has to cope with
// transparent, partly transparent and opaque neighbours. The image is created uncleared, which is
// fine only because the loops set every pixel.
juce::Image noise (int width, int height, juce::int64 seed)
{
    juce::Image image (juce::Image::ARGB, width, height, false);
    juce::Random random (seed);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt()).withAlpha ((juce::uint8) (x % 13 == 0 ? 0 : 255 - (y % 7) * 20)));

    return image;
}

using Pixels = juce::Image::BitmapData;

/** Every pixel where a and b differ, in a's bounds. */
std::vector<juce::Point<int>> differingPixels (const juce::Image& a, const juce::Image& b)
{
    // Only a's size drives the loops, so b must be at least as large. Pixels are compared as whole
    // ARGB values, so a difference in alpha alone counts too.
    std::vector<juce::Point<int>> found;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                found.push_back ({ x, y });

    return found;
}

struct GridCase
{
    int sourceWidth, sourceHeight, width, height;
};

// The order matters: the long walk in the ShownFrame test takes its target sizes from the first
// four entries by index, so inserting or moving a case there changes what that test covers.
const GridCase gridCases[] {
    { 190, 135, 190, 135 }, // the source's own size
    { 190, 135, 142, 101 }, // smaller
    { 190, 135, 380, 270 }, // twice
    { 190, 135, 251, 178 }, // odd factor
    { 200, 100, 120, 120 }, // cropped at the sides
    { 3, 2, 7, 5 },         // tiny
};
} // namespace

//==============================================================================
TEST (ResampleGrid, ChangedSourcePixelsReachOnlyTheAreaThatReadsThem)
{
    for (const auto& c : gridCases)
    {
        // The same seed for before in each case means a failure depends only on the sizes and the
        // changed area named in the message.
        const auto before = noise (c.sourceWidth, c.sourceHeight, 1);
        const auto scaledBefore = ImageResampler::fillAndCrop (before, c.width, c.height);
        auto grid = ResampleGrid::fillAndCrop (c.sourceWidth, c.sourceHeight, c.width, c.height);
        const auto bounds = before.getBounds();

        // One corner pixel, the last column, the last row, a block in the middle and the whole
        // source. Edges are where a reach that is one pixel short shows up. For the 3x2 source the
        // middle block is reduced by 1 and 0, which leaves the centre column, 1 wide and 2 high.
        const juce::Rectangle<int> changes[] { { 0, 0, 1, 1 },
                                               bounds.withTrimmedLeft (bounds.getWidth() - 1),
                                               bounds.withTrimmedTop (bounds.getHeight() - 1),
                                               bounds.reduced (bounds.getWidth() / 3, bounds.getHeight() / 3),
                                               bounds };

        for (const auto& changed : changes)
        {
            auto after = before.createCopy();
            // Image::clear stores the colour without blending, so the changed area holds
            // translucent orange whatever was there before.
            after.clear (changed, juce::Colours::orange.withAlpha (0.6f));
            const auto expected = ImageResampler::fillAndCrop (after, c.width, c.height);
            const auto reach = grid.resultAreaReading (changed);
            const auto where = juce::String (c.sourceWidth) + "x" + juce::String (c.sourceHeight) + " to " + juce::String (c.width) + "x"
                               + juce::String (c.height) + ", source change " + changed.toString();

            // The reach may be larger than the real change but never smaller: a differing pixel
            // outside it would stay stale when only that area is resampled.
            for (const auto& pixel : differingPixels (scaledBefore, expected))
                ASSERT_TRUE (reach.contains (pixel)) << where << ": " << pixel.toString() << " outside " << reach.toString();

            // Resampling only that area of the old result gives the new one, and the
            // listener hears of exactly the pixels that changed.
            struct Heard : ResampleGrid::ChangeListener
            {
                // The last column is inclusive, hence the + 1: first 4 and last 6 make a span 3
                // wide and 1 high.
                juce::RectangleList<int> spans;
                void pixelsChanged (int row, int first, int last) override { spans.add ({ first, row, last - first + 1, 1 }); }
            } heard;

            // A deep copy, because juce::Image handles share their pixels and scaledBefore is
            // still needed below as the old result. The inner block ends both pixel accesses
            // before the images are compared.
            auto partly = scaledBefore.createCopy();
            {
                const Pixels source (after, Pixels::readOnly);
                const Pixels result (partly, Pixels::readWrite);
                grid.resample (source, result, reach, heard);
            }

            EXPECT_TRUE (test::sameImage (partly, expected)) << where;

            const auto differing = differingPixels (scaledBefore, expected);
            for (const auto& pixel : differing)
                ASSERT_TRUE (heard.spans.containsPoint (pixel)) << where << ": not heard " << pixel.toString();

            // Only the two ends of a span must really have changed; equal pixels between them are
            // allowed. getTopRight lies one column past the span, so 1 is taken off to land on its
            // last pixel.
            for (const auto& span : heard.spans)
                for (const auto end : { span.getTopLeft(), span.getTopRight() - juce::Point<int> (1, 0) })
                    EXPECT_NE (scaledBefore.getPixelAt (end.x, end.y).getARGB(), expected.getPixelAt (end.x, end.y).getARGB()) << where;
        }
    }
}

TEST (FrameDelta, HoldsOnlyWhatDiffersAndUndoesItExactly)
{
    const auto reference = test::needleFrame (0);
    const auto frame = test::needleFrame (140);
    const Pixels referencePixels (reference, Pixels::readOnly);
    const Pixels framePixels (frame, Pixels::readOnly);

    // A frame compared with itself is the empty case: no pixels stored and no areas either.
    EXPECT_EQ (test::MeterTestAccess::numPixels (FrameDelta::between (referencePixels, referencePixels)), 0u);
    EXPECT_TRUE (FrameDelta::between (referencePixels, referencePixels).getAreas().empty());

    const auto delta = FrameDelta::between (referencePixels, framePixels);
    const auto differing = differingPixels (reference, frame);
    ASSERT_FALSE (differing.empty());
    // The delta may also store some pixels that did not change, so the count is bounded from both
    // sides: at least every differing pixel, yet under a quarter of the frame.
    EXPECT_GE (test::MeterTestAccess::numPixels (delta), differing.size());
    EXPECT_LT (test::MeterTestAccess::numPixels (delta), (size_t) (reference.getWidth() * reference.getHeight() / 4)) << "two needles, not a frame";

    for (const auto& pixel : differing)
    {
        const auto inAnArea = std::any_of (delta.getAreas().begin(), delta.getAreas().end(), [&] (auto area)
                                           { return area.contains (pixel); });
        ASSERT_TRUE (inAnArea) << pixel.toString();
    }

    // The delta is applied to a target that already holds the reference, then undone with the
    // reference's own pixels. The second comparison proves that nothing of the frame is left
    // behind.
    auto target = reference.createCopy();
    {
        const Pixels targetPixels (target, Pixels::readWrite);
        delta.applyTo (targetPixels);
    }
    EXPECT_TRUE (test::sameImage (target, frame));
    {
        const Pixels targetPixels (target, Pixels::readWrite);
        delta.restore (referencePixels, targetPixels);
    }
    EXPECT_TRUE (test::sameImage (target, reference));
}

TEST (ShownFrame, EveryFrameShownEqualsAWholeRescaleAndItsChangesLieInTheAreasReported)
{
    constexpr int numFrames = 201;
    std::vector<juce::Image> frames;

    for (int i = 0; i < numFrames; ++i)
        frames.push_back (test::needleFrame (i));

    LearntFrames learnt (numFrames);
    ShownFrame shown;

    // The first frame learnt is not frame 0: any frame can be the reference.
    juce::Random random (42);
    int frame = 120;
    juce::Image previous;
    juce::uint32 previousRevision = 0;

    for (int step = 0; step < 160; ++step)
    {
        // Forty steps at each size: steps 0 to 39 use the first case, 120 to 159 the fourth. The
        // walk therefore also crosses three changes of size while the same ShownFrame lives on.
        const auto size = gridCases[(size_t) (step / 40) % 4];
        // The range's end is exclusive, so a step moves by -12 to 12 frames, and the limit keeps
        // the index within 0 to 200.
        frame = juce::jlimit (0, numFrames - 1, frame + random.nextInt ({ -12, 13 }));

        // Multiples of 23 alternate between the ends: step 23 jumps to frame 200 and step 46 to
        // frame 0, far more than the usual 12 frames.
        if (step % 23 == 0)
            frame = step % 2 == 0 ? 0 : numFrames - 1; // the ends, and back to the reference below

        if (step == 90)
            frame = 120;

        // Frames are learnt only when the walk first reaches them, so learning and showing
        // alternate, and the frame is always learnt before it is shown.
        if (! learnt.isLearnt (frame))
        {
            ASSERT_TRUE (learnt.learn (frame, frames[(size_t) frame]));
        }

        const auto image = shown.show (learnt, frame, size.width, size.height);
        const auto where = "step " + std::to_string (step) + ", frame " + std::to_string (frame);
        ASSERT_TRUE (test::sameImage (image, ImageResampler::fillAndCrop (frames[(size_t) frame], size.width, size.height))) << where;

        const auto& change = shown.getLastChange();

        // Old and new pixels can be compared only at one size, so the first step and steps 40, 80
        // and 120, where the size changes, skip this check.
        if (previous.isValid() && previous.getBounds() == image.getBounds())
        {
            // One call to show may raise the revision by one at most. A caller that remembers the
            // last revision can then tell that the single reported area covers everything it
            // missed.
            EXPECT_LE (change.revision, previousRevision + 1) << where;

            for (const auto& pixel : differingPixels (previous, image))
            {
                // Both parts are needed: a pixel that changed while the revision stayed the same
                // is as much a failure as one outside the reported area.
                const auto reported = change.revision == previousRevision + 1 && change.area.contains (pixel);
                ASSERT_TRUE (reported) << where << ": " << pixel.toString() << " changed unreported";
            }
        }

        // A deep copy, since a plain assignment would share the pixels, and any later update in
        // place would change the remembered picture as well.
        previous = image.createCopy();
        previousRevision = change.revision;
    }
}

TEST (LearntFrames, RefusesFramesThatCannotJoinTheSet)
{
    LearntFrames learnt (10);

    EXPECT_FALSE (learnt.learn (0, {})) << "null image";
    EXPECT_TRUE (test::MeterTestAccess::wasRefused (learnt, 0));
    EXPECT_FALSE (learnt.learn (10, test::needleFrame (10))) << "index past the set";
    EXPECT_FALSE (learnt.learn (-1, test::needleFrame (1))) << "negative index";
    // The first frame accepted sets the size that later ones must match, so the 191 by 135 frame
    // after it is turned down.
    ASSERT_TRUE (learnt.learn (3, test::needleFrame (3)));
    EXPECT_FALSE (learnt.learn (4, test::needleFrame (4, 191, 135))) << "another size";
    EXPECT_TRUE (test::MeterTestAccess::wasRefused (learnt, 4));
    EXPECT_FALSE (learnt.isLearnt (4));
    // A frame has three states: learnt, refused, or neither. One that was never offered must be in
    // the third.
    EXPECT_FALSE (learnt.isLearnt (5) || test::MeterTestAccess::wasRefused (learnt, 5)) << "never offered";

    // An opaque frame (RGB) joins a set of the same size.
    const auto opaque = test::needleFrame (5).convertedToFormat (juce::Image::RGB);
    ASSERT_TRUE (learnt.learn (5, opaque));

    ShownFrame shown;
    EXPECT_TRUE (test::sameImage (shown.show (learnt, 5, 100, 80), ImageResampler::fillAndCrop (opaque, 100, 80)));
}

TEST (FrameLearner, ReadsEveryFrameFileOnceOnItsOwnThread)
{
    test::TemporaryFolder temp;
    const auto fileOf = [&] (int index)
    { return test::frameFile (temp.folder, index); };

    // Three of the twelve files are spoilt in different ways: 4 is missing, 7 is not an image and
    // 8 has another size than the rest.
    for (int index = 0; index < 12; ++index)
        if (index != 4) // missing
            test::writePng (test::needleFrame (index * 15), fileOf (index));

    fileOf (7).replaceWithText ("not a picture");
    test::writePng (test::needleFrame (8, 100, 100), fileOf (8));

    LearntFrames learnt (12);
    {
        FrameLearner learner (learnt, fileOf);
        // The zero timeout makes this a plain look at the state: the learner does not start until
        // a frame is wanted. Wanting frame 9 then sets off the reading of the whole set, not of
        // that frame alone.
        EXPECT_FALSE (test::MeterTestAccess::waitUntilDone (learner, learnt, 0)) << "nothing wanted, nothing read";
        learner.want (9);
        ASSERT_TRUE (test::MeterTestAccess::waitUntilDone (learner, learnt, 10000));
    }

    for (int index = 0; index < 12; ++index)
    {
        // The missing file is neither learnt nor refused, while the unreadable one and the one of
        // the wrong size are both marked refused.
        const auto good = index != 4 && index != 7 && index != 8;
        EXPECT_EQ (learnt.isLearnt (index), good) << index;
        EXPECT_EQ (test::MeterTestAccess::wasRefused (learnt, index), index == 7 || index == 8) << index;
    }

    // The wanted frame was read first, so it is the reference.
    const auto nine = ambrel::ui::FrameFileReader::read (fileOf (9));
    EXPECT_TRUE (test::sameImage (learnt.getReference(), nine.convertedToFormat (juce::Image::ARGB)));
    // The reference differs from itself nowhere, so its delta is empty.
    EXPECT_EQ (test::MeterTestAccess::numPixels (learnt.getDelta (9)), 0u);
}

TEST (FrameLearner, StopsWhenDestroyedBeforeItIsDone)
{
    test::TemporaryFolder temp;
    const auto fileOf = [&] (int index)
    { return test::frameFile (temp.folder, index); };

    for (int index = 0; index < 201; ++index)
        test::writePng (test::needleFrame (index, 380, 270), fileOf (index));

    // Reading them all takes a few hundred milliseconds; the learner stops between two.
    LearntFrames learnt (201);
    {
        FrameLearner learner (learnt, fileOf);
        // The block ends straight after the request, so the destructor runs while most files are
        // still unread.
        learner.want (100);
    }

    int numLearnt = 0;

    for (int index = 0; index < 201; ++index)
        numLearnt += learnt.isLearnt (index) ? 1 : 0;

    EXPECT_LT (numLearnt, 201);
}

//==============================================================================
// Closing the editor while a large frame is being learnt: the learner must stop within a
// row and leave nothing behind it, instead of being killed inside LearntFrames after 2 s.
TEST (FrameDelta, IsAskedBetweenRowsAndStopsWhenTold)
{
    const auto reference = test::needleFrame (0);
    const auto frame = test::needleFrame (140);
    const Pixels referencePixels (reference, Pixels::readOnly);
    const Pixels framePixels (frame, Pixels::readOnly);

    // The condition is never true, so this callback only counts: one question per row, and the
    // result must match a delta made without a callback.
    int asked = 0;
    const auto whole = FrameDelta::between (referencePixels, framePixels, [&]
                                            { return ++asked < 0; });
    EXPECT_EQ (asked, frame.getHeight());
    EXPECT_EQ (test::MeterTestAccess::numPixels (whole), test::MeterTestAccess::numPixels (FrameDelta::between (referencePixels, framePixels)));

    asked = 0;
    // The third question is answered with stop. No further question may follow, and the rows done
    // by then hold no difference.
    const auto cut = FrameDelta::between (referencePixels, framePixels, [&]
                                          { return ++asked >= 3; });
    EXPECT_EQ (asked, 3);
    EXPECT_EQ (test::MeterTestAccess::numPixels (cut), 0u) << "the needle is lower than the first rows";
}

TEST (LearntFrames, AFrameCutShortIsNeitherLearntNorRefused)
{
    // Frame 0 goes in first so that frame 1 has a reference to be compared with. Its learning is
    // then told to stop at the eleventh question.
    LearntFrames learnt (3);
    ASSERT_TRUE (learnt.learn (0, test::needleFrame (0)));

    int asked = 0;
    EXPECT_FALSE (learnt.learn (1, test::needleFrame (100), [&]
                                { return ++asked > 10; }));
    EXPECT_FALSE (learnt.isLearnt (1));
    EXPECT_FALSE (test::MeterTestAccess::wasRefused (learnt, 1)) << "a later editor may still learn it";

    EXPECT_TRUE (learnt.learn (1, test::needleFrame (100))) << "and it can";
}

TEST (FrameLearner, ClosingDuringAFrameAbandonsThatFrame)
{
    test::TemporaryFolder temp;
    test::writeNeedleFrames (temp.folder, 0, 2, 1024, 768);

    // Declared before the learner, as is everything else fileOf captures by reference: the
    // learner's thread uses them until its destructor has finished.
    juce::WaitableEvent reading;
    const auto fileOf = [&] (int index)
    {
        // The learner has taken a frame: hold it there until the editor closes, so that
        // the close always falls in the middle of a frame's work.
        reading.signal();

        // This runs on the learner's thread, so the flag is that thread's own and is raised when
        // the learner is closed. The path is returned only after that, so the rest of the work
        // begins with the stop already requested.
        while (! juce::Thread::currentThreadShouldExit())
            juce::Thread::sleep (1);

        return test::frameFile (temp.folder, index);
    };

    LearntFrames learnt (3);
    {
        FrameLearner learner (learnt, fileOf);
        learner.want (1);
        // Without this wait the block could end before the thread had asked for any file, and the
        // test would pass without closing in the middle of a frame.
        ASSERT_TRUE (reading.wait (10000));
    } // closing: before, this waited for the frame and then learnt it

    // An abandoned frame must leave no trace: being marked refused would be as wrong as being
    // learnt, because the frame itself is good.
    for (int index = 0; index < 3; ++index)
    {
        EXPECT_FALSE (learnt.isLearnt (index)) << index;
        EXPECT_FALSE (test::MeterTestAccess::wasRefused (learnt, index)) << index;
    }
}
