/*
 * Tests the table of delivery standards and how a chosen standard becomes the delivery goal.
 * parseArguments matches --standard by name or title, ignoring case, and lists the known names for
 * any other value. outcomeFor then takes the target and ceiling from the standard, from --target
 * and --ceiling, or from the figures it is given. The last test renders a file and checks that the
 * report, stderr, the meter log and the summary all name the standard and mark each override.
 */
#include "RenderTestUtils.h"

#include "delivery/Delivery.h"
#include "delivery/Standards.h"
#include "report/Report.h"

using namespace tavrin::render;
using namespace tavrin::render::test;

namespace
{
// Appends an input and an output path so the options parse as a complete render; the caller's
// array is left unchanged because `args` is taken by value.
std::optional<RenderOptions> parse (juce::StringArray args, juce::String& error)
{
    args.addArray ({ "in.wav", "out.wav" });
    return parseArguments (args, error);
}
} // namespace

// Each standard by its name and by its title sets the goal it names; the processor's own figures
// apply only without one.
TEST (Standards, EveryStandardSetsItsGoal)
{
    struct Row
    {
        const char* name;
        const char* title;
        double target, ceiling;
        std::optional<double> maxShortTerm;
    };
    // Only ebu-r128-s1 has a short-term maximum, at -18 LUFS.
    const Row rows[] = {
        { "ebu-r128", "EBU R 128", -23, -1, {} },
        { "ebu-r128-s1", "EBU R 128 s1", -23, -1, -18.0 },
        { "atsc-a85", "ATSC A/85", -24, -2, {} },
        { "aes-td1004", "AES TD1004", -18, -1, {} },
        { "podcast", "podcast/spoken word", -16, -1, {} },
        { "music-streaming", "music streaming", -14, -1, {} },
        { "mono-spoken-word", "mono spoken word", -19, -1, {} },
    };
    // With equal sizes, every standard in the table has a row here.
    ASSERT_EQ (deliveryStandards().size(), std::size (rows));
    // These figures differ from every standard's own, so a goal wrongly taken from them would
    // show.
    const DeliveryGoal parameters { -12.0, -0.5 };
    const auto list = standardListText();
    for (const auto& row : rows)
        for (const auto* given : { row.name, row.title })
        {
            juce::String error;
            // Upper-casing the name, for example to "PODCAST/SPOKEN WORD", checks that matching
            // ignores case.
            const auto options = parse ({ "--standard", juce::String (given).toUpperCase() }, error);
            ASSERT_TRUE (options.has_value()) << given << ": " << error;
            ASSERT_NE (options->standard, nullptr) << given;
            EXPECT_STREQ (options->standard->name, row.name);
            EXPECT_EQ (options->standard->maxShortTermLufs, row.maxShortTerm) << given;
            const auto outcome = outcomeFor (*options, parameters);
            EXPECT_EQ (outcome.goal.targetLufs, row.target) << given;
            EXPECT_EQ (outcome.goal.ceilingDbtp, row.ceiling) << given;
            EXPECT_FALSE (outcome.targetOverridden || outcome.ceilingOverridden) << given;
            EXPECT_TRUE (list.contains (row.name) && list.contains (row.title)) << given;
        }

    juce::String error;
    // Without --standard, the goal is exactly the figures passed to outcomeFor.
    const auto plain = parse ({}, error);
    EXPECT_EQ (outcomeFor (*plain, parameters).goal.targetLufs, -12.0);
    EXPECT_EQ (outcomeFor (*plain, parameters).goal.ceilingDbtp, -0.5);
}

TEST (Standards, UnknownNamesListTheKnownOnes)
{
    // Each of these is refused: a partial name, an empty one, and a title missing its space.
    for (const auto* name : { "r128", "", "EBU R128" })
    {
        juce::String error;
        EXPECT_FALSE (parse ({ "--standard", name }, error).has_value()) << name;
        EXPECT_TRUE (error.startsWith ("unknown standard \"" + juce::String (name) + "\"")) << error;
        for (const auto& s : deliveryStandards())
            EXPECT_TRUE (error.contains (s.name)) << error;
    }
    juce::String error;
    // With "-" as both input and output, the parse refuses --standard and gives this reason.
    EXPECT_FALSE (parseArguments ({ "--standard", "podcast", "-", "-" }, error).has_value());
    EXPECT_TRUE (error.contains ("--standard needs delivery passes")) << error;
}

// --target and --ceiling override the standard's figures, and the report, the summary and the meter
// log say which standard and what was overridden; the short-term maximum is checked, not steered by.
TEST (Standards, OverridesAndTheShortTermMaximum)
{
    ScratchFolder dir ("standards");
    const auto in = dir / "in.wav";
    writeFile (in, atLoudness (speech (12, 0.25f), -20.0), kFs, 24);
    struct Case
    {
        const char* what;
        juce::StringArray options;
        double target, ceiling;
        bool targetOverridden, ceilingOverridden;
        int status;
        juce::var shortTermHolds;
    };
    // In the third case, -14 overrides -23 and the integrated goal is still met, but the
    // short-term loudness goes above -18. The run then exits with kExitTargetNotMet while "met"
    // stays true and shortTermHolds is false. ATSC has no maximum, so its shortTermHolds is an
    // empty var.
    const Case cases[] = {
        { "ATSC, ceiling overridden", { "--standard", "atsc-a85", "--ceiling", "-3" }, -24, -3, false, true, 0, {} },
        { "EBU s1 as it is", { "--standard", "ebu-r128-s1" }, -23, -1, false, false, 0, true },
        { "EBU s1 at -14: short-term over -18", { "--standard", "ebu-r128-s1", "--target", "-14" }, -14, -1, true, false,
          kExitTargetNotMet, false },
    };
    for (const auto& c : cases)
    {
        const auto out = dir / "out.wav";
        const auto report = dir / "report.json";
        const auto log = dir / "meters.csv";
        auto args = c.options;
        args.addArray ({ "--report", report.getFullPathName(), "--meter-log", log.getFullPathName(), in.getFullPathName(),
                         out.getFullPathName() });
        // stderr is captured so the short-term warning can be checked, and it must appear only in
        // the failing case.
        testing::internal::CaptureStderr();
        EXPECT_EQ (runCommand (args), c.status) << c.what;
        const auto stderrText = juce::String (testing::internal::GetCapturedStderr());

        EXPECT_NEAR (measure (readFile (out)).integratedLufs, c.target, kLoudnessToleranceLu) << c.what;
        const auto json = readJson (report);
        const auto delivery = json["delivery"];
        EXPECT_TRUE ((bool) delivery["met"]) << c.what;
        // In every case c.options[1] is the standard's name.
        EXPECT_EQ (delivery["standard"].toString(), findStandard (c.options[1])->title) << c.what;
        EXPECT_EQ ((double) delivery["targetLufs"], c.target) << c.what;
        EXPECT_EQ ((double) delivery["ceilingDbtp"], c.ceiling) << c.what;
        EXPECT_EQ ((bool) delivery["targetOverridden"], c.targetOverridden) << c.what;
        EXPECT_EQ ((bool) delivery["ceilingOverridden"], c.ceilingOverridden) << c.what;
        EXPECT_EQ (delivery["shortTermHolds"], c.shortTermHolds) << c.what;
        EXPECT_EQ (stderrText.contains ("over the -18.0 LUFS EBU R 128 s1 allows"), c.status != 0) << stderrText;

        // The meter log names the standard in a comment line, the first in the file.
        const auto firstLine = log.loadFileAsString().upToFirstOccurrenceOf ("\n", false, false);
        EXPECT_TRUE (firstLine.startsWith ("# standard: " + juce::String (findStandard (c.options[1])->title))) << firstLine;

        juce::String error;
        RenderResult result;
        // The summary is built from the parsed options alone. The given -16 and -1 are replaced by
        // the standard's figures or the overrides.
        result.delivery = outcomeFor (*parseArguments (args, error), { -16, -1 });
        const auto summary = summaryOf (result);
        EXPECT_TRUE (summary.contains ("standard: " + juce::String (findStandard (c.options[1])->title))) << summary;
        EXPECT_EQ (summary.contains ("from --target"), c.targetOverridden) << summary;
        EXPECT_EQ (summary.contains ("from --ceiling"), c.ceilingOverridden) << summary;
    }
}
