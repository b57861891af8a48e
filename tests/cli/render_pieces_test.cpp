/*
 * Tests the renderer's --rows option, which writes one strip of a picture, and --join, which puts
 * strips back into one file. Each strip case first renders the whole picture, then renders each
 * strip, joins them, and expects the joined file to equal the whole one byte for byte. A strip's
 * PNG comment, turned back into arguments, must render that same strip again. Joins of strips that
 * do not make one picture must fail with a message and write no file. Bad or misplaced --rows and
 * --tiles values must exit with status 2.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/view/view_options.h"
#include "render_test_support.h"
#include "tests/case_name.h"

namespace vexmira {
namespace {

// A picture cut into strips with --rows and joined with --join gives the
// single run's file byte for byte, whatever the precision or supersampling:
// each strip's rows are the picture's own, not those of a smaller window.
struct StripCase {
    const char* name;
    std::vector<std::string> picture;
    std::vector<const char*> rows;  // the strips, in the order given to --join
};

class StripJoinTest : public RenderCommandTest, public ::testing::WithParamInterface<StripCase> {};

TEST_P(StripJoinTest, JoinedStripsAreTheSingleRun)
{
    const StripCase& c = GetParam();
    std::vector<std::string> args = c.picture;
    // The reference file from a run without --rows; every joined result is compared with it.
    args.insert(args.end(), {"-o", (m_dir / "full.png").string()});
    ASSERT_EQ(Run(args), 0) << m_err;

    // The output comes before the strips, and strips are added in the order c.rows lists them, so
    // an out-of-order list such as "300-599" first still has to join correctly.
    std::vector<std::string> join = {"--join", "-o", (m_dir / "joined.png").string()};
    for (std::size_t n = 0; n < c.rows.size(); ++n) {
        const std::string strip = (m_dir / ("strip" + std::to_string(n) + ".png")).string();
        // Reset from the picture each time, because the previous strip's --rows and -o were
        // appended to args.
        args = c.picture;
        args.insert(args.end(), {"--rows", c.rows[n], "-o", strip});
        ASSERT_EQ(Run(args), 0) << c.rows[n] << ": " << m_err;
        join.push_back(strip);
    }
    ASSERT_EQ(Run(join), 0) << m_err;
    EXPECT_EQ(FileText(m_dir / "joined.png"), FileText(m_dir / "full.png"));

    // A strip is a picture of its own, and its comment gives it again.
    const std::string strip = FileText(m_dir / "strip0.png");
    // strip0 is the first range listed, not necessarily rows from 0, and it must decode to a
    // non-empty picture.
    const Ppm rows = DecodePng(strip);
    EXPECT_GT(rows.height, 0);
    // The arguments read from the strip's Comment must reproduce exactly this strip, --rows
    // included, or the bytes would differ.
    args = ViewTextArguments(PngText(strip, "Comment"));
    args.insert(args.end(), {"-o", (m_dir / "again.png").string()});
    ASSERT_EQ(Run(args), 0) << m_err;
    EXPECT_EQ(FileText(m_dir / "again.png"), strip);
}

// Shared by the deep case. The grid of 119x89 has 90 rows, 0 to 89, which the strips "0-44" and
// "45-89" cover.
const std::vector<std::string> kDeep = {"--precision", "deep",       "--grid",   "119x89",
                                        "--c",         "-0.8,0.156", "--center", "-0.2860360623,0.0144984126",
                                        "--width",     "3e-60"};

// A --grid of WxH has H+1 rows: 96x72 gives 73, so 0-30, 31-31 and 32-72 cover it. A --size of
// 4201x600 gives exactly 600 rows, 0-599. The end of "0-1000" lies past 48, yet the run is
// accepted.
INSTANTIATE_TEST_SUITE_P(
    Pictures, StripJoinTest,
    ::testing::Values(
        // 4201 columns: bands of 249 rows, so strips cross the bands the
        // encoder splits the file into.
        StripCase{"single_across_bands", {"--size", "4201x600"}, {"300-599", "0-0", "1-248", "249-299"}},
        StripCase{"single_one_strip", {"--grid", "64x48"}, {"0-1000"}},
        StripCase{"double_supersampled",
                  {"--precision", "double", "--grid", "96x72", "--supersample", "3", "--center", "0.1,0.6", "--width",
                   "1e-9"},
                  {"0-30", "31-31", "32-72"}},
        StripCase{"deep", kDeep, {"45-89", "0-44"}},
        StripCase{"no_strip_ppm_palette", {"--grid", "80x60", "--colors", "511", "--no-strip"}, {"0-9", "10-60"}}),
    CaseName{});

// Strips that do not make one picture are refused, and no file is written.
struct JoinFault {
    const char* name;
    std::vector<std::string> inputs;  // strip names made below, or a full picture
    const char* message;
};

class JoinFaultTest : public RenderCommandTest, public ::testing::WithParamInterface<JoinFault> {};

TEST_P(JoinFaultTest, RefusedWithoutOutput)
{
    // Each source is rendered before the join. "other" differs only in --c, so its size matches
    // but its picture does not. "whole" has no --rows.
    const std::vector<std::pair<std::string, std::vector<std::string>>> made = {
        {"top", {"--grid", "40x30", "--rows", "0-9"}},
        {"rest", {"--grid", "40x30", "--rows", "10-30"}},
        {"middle", {"--grid", "40x30", "--rows", "5-20"}},
        {"other", {"--grid", "40x30", "--c", "0.3,0.5", "--rows", "10-30"}},
        {"whole", {"--grid", "40x30"}},
    };
    for (const auto& [name, options] : made) {
        std::vector<std::string> args = options;
        args.insert(args.end(), {"-o", (m_dir / (name + ".png")).string()});
        ASSERT_EQ(Run(args), 0) << m_err;
    }
    std::vector<std::string> join = {"--join", "-o", (m_dir / "joined.png").string()};
    for (const std::string& input : GetParam().inputs)
        join.push_back(input == "missing" ? (m_dir / "missing.png").string() : (m_dir / (input + ".png")).string());
    EXPECT_NE(Run(join), 0);
    EXPECT_NE(m_err.find(GetParam().message), std::string::npos) << m_err;
    // A refused join must leave no partial output behind.
    EXPECT_FALSE(fs::exists(m_dir / "joined.png"));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, JoinFaultTest,
    ::testing::Values(JoinFault{"gap", {"top"}, "no strip has row 10"},
                      JoinFault{"overlap", {"top", "middle", "rest"}, "two strips have row 5"},
                      JoinFault{"start_missing", {"rest"}, "no strip has row 0"},
                      JoinFault{"other_picture", {"top", "other"}, "is a strip of another picture"},
                      JoinFault{"not_a_strip", {"top", "whole"}, "is not a strip written with --rows"},
                      JoinFault{"no_such_file", {"top", "missing"}, "No such file"},
                      JoinFault{"no_strips", {}, "give the output and the strips"}),
    CaseName{});

// Each case must fail as a bad argument, with status 2, before anything is written. A 40x30 grid
// has rows 0 to 30, so a start of 31 is refused.
TEST_F(RenderCommandTest, RowsRefusedWhereTheyCannotApply)
{
    const std::string out = (m_dir / "out.png").string();
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--grid", "40x30", "--rows", "31-40"}, "the picture has only 31 rows"},
        {{"--grid", "40x30", "--rows", "9-3"}, "--rows: bad value '9-3'"},
        {{"--grid", "40x30", "--rows", "-1-3"}, "--rows: bad value"},
        {{"--frames", "3", "--to", "-1,1,-1,1", "--rows", "0-3"}, "only for a single picture"},
        {{"--tiles", "0-3"}, "--tiles: only for a pyramid"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", out});
        EXPECT_EQ(Run(args), 2) << c.message;
        EXPECT_NE(m_err.find(c.message), std::string::npos) << m_err;
        EXPECT_FALSE(fs::exists(out));
    }
}

}  // namespace
}  // namespace vexmira
