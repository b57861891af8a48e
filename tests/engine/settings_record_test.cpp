/*
 * Tests the transfer between a FractalState and the settings dialog's record: LoadSettings fills
 * the record from the state, and ApplySettings writes the record back after the dialog's OK. Most
 * tests load a record, edit some fields as a user would, apply it, and compare the state field by
 * field with an expected one built from a fresh state. The round-trip table checks that an
 * untouched OK changes nothing, and the apply table checks each group of controls. The cycle tests
 * run two dialog sessions in a row, with the six-digit text the dialog shows in between.
 */
#include "engine/core/settings_record.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/dialog_number_text.h"
#include "engine/core/drag_zoom.h"
#include "engine/core/fractal_state.h"
#include "engine/core/palette.h"

namespace vexmira {
namespace {

// Field by field: the state has padding, and a not-a-number Cy must compare
// equal to itself here.
void ExpectSameFloat(float a, float b, const char* what)
{
    // NaN compares unequal to itself, so two NaNs count as the same here; any other pair must be
    // equal.
    if (std::isnan(a) || std::isnan(b))
        EXPECT_TRUE(std::isnan(a) && std::isnan(b)) << what;
    else
        EXPECT_EQ(a, b) << what;
}

void ExpectSameState(const FractalState& a, const FractalState& b)
{
    EXPECT_EQ(a.m_nMaxIter, b.m_nMaxIter);
    EXPECT_EQ(a.m_nColors, b.m_nColors);
    // Only the entries in use are compared; ASSERT leaves this helper at the first differing
    // entry, so a wholly different palette reports one line.
    for (int n = 0; n < a.m_nColors; ++n)
        ASSERT_EQ(a.m_palette[n], b.m_palette[n]) << "palette entry " << n;
    EXPECT_EQ(a.m_nSaturation, b.m_nSaturation);
    EXPECT_EQ(a.m_base1, b.m_base1);
    EXPECT_EQ(a.m_base2, b.m_base2);
    EXPECT_EQ(a.m_base3, b.m_base3);
    EXPECT_EQ(a.m_inside, b.m_inside);
    EXPECT_EQ(a.m_nInside, b.m_nInside);
    EXPECT_EQ(a.m_nWidth, b.m_nWidth);
    EXPECT_EQ(a.m_nHeight, b.m_nHeight);
    ExpectSameFloat(a.m_cx, b.m_cx, "m_cx");
    ExpectSameFloat(a.m_cy, b.m_cy, "m_cy");
    EXPECT_EQ(a.m_bDragging, b.m_bDragging);
    EXPECT_EQ(a.m_xMin, b.m_xMin);
    EXPECT_EQ(a.m_xMax, b.m_xMax);
    EXPECT_EQ(a.m_yMin, b.m_yMin);
    EXPECT_EQ(a.m_yMax, b.m_yMax);
}

// What the dialog does to a float member between opening and OK when
// nothing is touched: the six-digit text is read back.
void ReReadAsTheDialogShowsIt(float& member)
{
    // A value with more than six significant digits comes back rounded, as 0.8660254f comes back
    // as 0.866025f in the cycle test below.
    const auto back = DialogTextToFloat(FloatToDialogText(member));
    ASSERT_TRUE(back.has_value());
    member = *back;
}

TEST(LoadSettingsTest, FreshViewFillsTheRecord)
{
    const FractalState s;
    SettingsRecord r;
    LoadSettings(s, r);
    // A fresh view gives choice 0 for grid, palette size and preset, with every check box off.
    EXPECT_EQ(r.m_nResolution, 0);
    EXPECT_EQ(r.m_fCx, 0.36f);
    EXPECT_EQ(r.m_fSpinCx, 0.36f);
    EXPECT_EQ(r.m_fCy, 0.1f);
    EXPECT_EQ(r.m_fSpinCy, 0.1f);
    EXPECT_EQ(r.m_posBase1R, 128);
    EXPECT_EQ(r.m_posBase1G, 0);
    EXPECT_EQ(r.m_posBase2G, 128);
    EXPECT_EQ(r.m_posBase3B, 128);
    EXPECT_EQ(r.m_posSaturation, 0);
    EXPECT_EQ(r.m_fModulus, 1.0f);
    EXPECT_EQ(r.m_bFix, 0);
    EXPECT_EQ(r.m_nColorsChoice, 0);
    EXPECT_EQ(r.m_nPreset, 0);
    // The fresh view's pure white is none of the dialog's inside colours.
    EXPECT_EQ(r.m_nInsideChoice, -1);
    // The inside colour is packed as red << 16 | green << 8 | blue.
    EXPECT_EQ(r.m_rgbInside, 0xFFFFFF);
    EXPECT_EQ(r.m_bPaletteTouched, 0);
    EXPECT_EQ(r.m_bPresets, 0);
    EXPECT_EQ(r.m_bZoomReset, 0);
}

TEST(LoadSettingsTest, ChoicesFollowTheStateAndTheLastChoicesAreForgotten)
{
    FractalState s;
    s.m_nWidth = 1024;
    s.m_nHeight = 768;
    s.m_nColors = 511;
    s.m_nInside = 3;
    s.m_inside = kInsideColours[3];
    s.m_nSaturation = 77;
    s.m_base2 = Rgb{1, 2, 3};
    SettingsRecord r;
    // Values left in the record from a previous session; loading must reset the modulus to 1 and
    // clear the fix and preset choices.
    r.m_fModulus = 0.5f;
    r.m_bFix = 1;
    r.m_nPreset = 6;
    LoadSettings(s, r);
    // 1024 by 768 is grid choice 2, and 511 colours is size choice 1.
    EXPECT_EQ(r.m_nResolution, 2);
    EXPECT_EQ(r.m_nColorsChoice, 1);
    EXPECT_EQ(r.m_nInsideChoice, 3);
    EXPECT_EQ(r.m_posSaturation, 77);
    EXPECT_EQ(r.m_posBase2R, 1);
    EXPECT_EQ(r.m_posBase2G, 2);
    EXPECT_EQ(r.m_posBase2B, 3);
    EXPECT_EQ(r.m_fModulus, 1.0f);
    EXPECT_EQ(r.m_bFix, 0);
    EXPECT_EQ(r.m_nPreset, 0);
}

// The inside choice is the table's entry of the colour shown, whatever index
// the state keeps beside it.
TEST(LoadSettingsTest, InsideChoiceFollowsTheColour)
{
    struct Case {
        const char* name;
        std::int32_t index;
        Rgb colour;
        std::int32_t choice;
    };
    // The index the state keeps does not decide the choice: only a colour found in kInsideColours
    // does, and white is not in the table.
    const Case cases[] = {
        {"index and colour agree", 2, kInsideColours[2], 2},
        {"colour of another entry", 0, kInsideColours[4], 4},
        {"colour of no entry", 1, Rgb{1, 2, 3}, -1},
        {"index out of range", 9, Rgb{255, 255, 255}, -1},
    };
    for (const Case& c : cases) {
        FractalState s;
        s.m_nInside = c.index;
        s.m_inside = c.colour;
        SettingsRecord r;
        LoadSettings(s, r);
        EXPECT_EQ(r.m_nInsideChoice, c.choice) << c.name;
        // The packed colour is the state's colour in every case, even when no choice matches.
        EXPECT_EQ(r.m_rgbInside, (c.colour.r << 16) | (c.colour.g << 8) | c.colour.b) << c.name;
    }
}

TEST(LoadSettingsTest, UnknownGridWidthLeavesTheResolutionUnchecked)
{
    FractalState s;
    s.m_nWidth = 700;
    SettingsRecord r;
    LoadSettings(s, r);
    // A width that matches no grid choice gives -1, so no resolution button is checked.
    EXPECT_EQ(r.m_nResolution, -1);
}

// LoadSettings then ApplySettings gives back the state exactly: an OK that
// changes nothing changes nothing.
struct RoundTripCase {
    const char* name;
    std::function<void(FractalState&)> setUp;
};

void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << c.name;
}

const RoundTripCase kRoundTripCases[] = {
    {"fresh_view", [](FractalState&) {}},
    {"zoomed_800x600_511_colours",
     [](FractalState& s) {
         s.m_nWidth = 800;
         s.m_nHeight = 600;
         // Drags from (10, 20) to (300, 400) in a 640 by 480 client area, so the window is no
         // longer the default.
         ASSERT_TRUE(BeginDragZoom(s, ClientSize{640, 480}, 10, 20));
         ASSERT_TRUE(EndDragZoom(s, ClientSize{640, 480}, 300, 400));
         s.m_nColors = 511;
         s.m_nSaturation = 30;
         s.m_palette[0] = Rgb{0, 0, 0};
         BuildPalette511(s, 30);
     }},
    {"inside_colour_of_no_choice",
     [](FractalState& s) {
         s.m_inside = Rgb{10, 20, 30};
         s.m_nInside = 1;
     }},
    {"palette_not_built_from_the_base_colours",
     [](FractalState& s) {
         // Entries no builder made: the round trip must keep them, since no palette control is
         // touched.
         for (int n = 1; n < s.m_nColors; ++n)
             s.m_palette[static_cast<std::size_t>(n)] = Rgb{static_cast<std::uint8_t>(n), 7, 9};
     }},
    {"other_colours_and_c",
     [](FractalState& s) {
         s.m_nWidth = 1024;
         s.m_nHeight = 768;
         s.m_base1 = Rgb{255, 255, 255};
         s.m_base2 = Rgb{255, 0, 0};
         s.m_base3 = Rgb{0, 0, 0};
         s.m_cx = -0.92f;
         s.m_cy = 0.3f;
         s.m_nInside = 4;
         s.m_inside = kInsideColours[4];
         BuildPalette256(s, 0);
     }},
};

class SettingsRoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(SettingsRoundTripTest, AcceptingTheLoadedRecordKeepsTheState)
{
    FractalState s;
    GetParam().setUp(s);
    // The copy is taken before loading, so anything LoadSettings or ApplySettings changes in the
    // state shows as a difference.
    const FractalState expected = s;
    SettingsRecord r;
    LoadSettings(s, r);
    ApplySettings(r, s);
    ExpectSameState(s, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsRoundTripTest, ::testing::ValuesIn(kRoundTripCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The dialog's edits applied to a record loaded from a fresh view, and what
// the state must hold afterwards.
struct ApplyCase {
    const char* name;
    std::function<void(SettingsRecord&)> edit;
    // Turns the state an untouched OK leaves on a fresh view into the
    // expected one.
    std::function<void(FractalState&)> expect;
};

// An untouched OK on a fresh view leaves it as it is, pure white inside
// included.
FractalState AfterUntouchedOk()
{
    return FractalState();
}

void PrintTo(const ApplyCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

const ApplyCase kApplyCases[] = {
    {"untouched_on_fresh_view", [](SettingsRecord&) {}, [](FractalState&) {}},
    {"fix_with_valid_modulus",
     [](SettingsRecord& r) {
         r.m_bFix = 1;
         r.m_fModulus = 1.0f;
         r.m_fCx = 0.6f;
     },
     // sqrt(1 - 0.6f^2) is 0.79999998212, just below the midpoint between
     // 0.79999995f and 0.8f; the dialog shows it as "0.8".
     [](FractalState& s) {
         s.m_cx = 0.6f;
         s.m_cy = 0.79999995f;
         EXPECT_EQ(FloatToDialogText(s.m_cy), "0.8");
     }},
    {"fix_with_modulus_below_cx_gives_nan_cy",
     [](SettingsRecord& r) {
         r.m_bFix = 1;
         r.m_fModulus = 0.5f;
         r.m_fCx = 0.8f;
     },
     [](FractalState& s) {
         s.m_cx = 0.8f;
         s.m_cy = kNaN;
     }},
    {"fix_ignores_the_cy_text",
     [](SettingsRecord& r) {
         r.m_bFix = 1;
         r.m_fModulus = 1.0f;
         r.m_fCx = 0.5f;
         r.m_fCy = 1.5f;
     },
     [](FractalState& s) {
         s.m_cx = 0.5f;
         // With the fix box on, cy is computed from the modulus and cx, so the typed cy of 1.5 is
         // ignored: cx 0.5 with modulus 1 gives 0.8660254.
         s.m_cy = 0.8660254f;
     }},
    {"preset_wins_over_fix",
     [](SettingsRecord& r) {
         r.m_bFix = 1;
         r.m_fModulus = 1.0f;
         r.m_fCx = 0.6f;
         r.m_bPresets = 1;
         r.m_nPreset = 4;
     },
     [](FractalState& s) {
         // Preset 4 sets cx 0.5 and cy 0; with the preset box on, it overrides both the fix box
         // and the typed cx.
         s.m_cx = 0.5f;
         s.m_cy = 0.0f;
     }},
    {"preset_index_without_check_box_is_ignored", [](SettingsRecord& r) { r.m_nPreset = 4; }, [](FractalState&) {}},
    {"preset_out_of_range_keeps_the_texts",
     [](SettingsRecord& r) {
         r.m_bPresets = 1;
         r.m_nPreset = 8;
         // Preset 8 is out of range, so the typed cx of -1 is applied instead.
         r.m_fCx = -1.0f;
     },
     [](FractalState& s) { s.m_cx = -1.0f; }},
    {"flags_count_only_when_exactly_one",
     [](SettingsRecord& r) {
         // Each flag is acted on only when it equals 1, so with these values none of fix, preset
         // or zoom reset runs and the state stays fresh.
         r.m_bFix = 2;
         r.m_fModulus = 0.1f;
         r.m_bPresets = -1;
         r.m_nPreset = 1;
         r.m_bZoomReset = 2;
     },
     [](FractalState&) {}},
    {"grid_and_inside_colour_choices",
     [](SettingsRecord& r) {
         r.m_nResolution = 1;
         r.m_nInsideChoice = 2;
     },
     [](FractalState& s) {
         // Resolution choice 1 is 800 by 600; inside choice 2 sets both the colour from the table
         // and the index.
         s.m_nWidth = 800;
         s.m_nHeight = 600;
         s.m_inside = Rgb{150, 0, 0};
         s.m_nInside = 2;
     }},
    {"unchecked_groups_change_nothing",
     [](SettingsRecord& r) {
         // The expected state is the fresh one: -1 leaves grid and palette size alone, and inside
         // choice 5 changes nothing.
         r.m_nResolution = -1;
         r.m_nInsideChoice = 5;
         r.m_nColorsChoice = -1;
     },
     [](FractalState& s) { s.m_inside = FractalState().m_inside; }},
    {"colours_511_with_offset_100",
     [](SettingsRecord& r) {
         r.m_nColorsChoice = 1;
         r.m_posSaturation = 100;
     },
     [](FractalState& s) {
         s.m_nColors = 511;
         s.m_nSaturation = 100;
         BuildPalette511(s, 100);
         // Offset 100 shifts each channel of the offset-0 entry by 100, as in the palette test:
         // {129, 128, 0} becomes {229, 228, 100}.
         EXPECT_EQ(s.m_palette[1], (Rgb{229, 228, 100}));
         EXPECT_EQ(s.m_palette[510], (Rgb{228, 229, 100}));
     }},
    {"trackbars_give_their_low_byte",
     [](SettingsRecord& r) {
         // Trackbar positions keep only their low byte: 300 − 256 = 44. Moving a trackbar rebuilds
         // the 256 palette with offset 0.
         r.m_posBase1R = 300;
         r.m_posBase2G = 255;
         r.m_posBase3R = 7;
     },
     [](FractalState& s) {
         s.m_base1 = Rgb{44, 0, 0};
         s.m_base2 = Rgb{0, 255, 0};
         s.m_base3 = Rgb{7, 0, 128};
         BuildPalette256(s, 0);
     }},
};

class ApplySettingsTest : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(ApplySettingsTest, StateFollowsTheRecord)
{
    const ApplyCase& c = GetParam();
    FractalState s;
    SettingsRecord r;
    LoadSettings(s, r);
    c.edit(r);
    ApplySettings(r, s);
    FractalState expected = AfterUntouchedOk();
    c.expect(expected);
    ExpectSameState(s, expected);
    // Entry 0 is black after every apply, whatever the row.
    EXPECT_EQ(s.m_palette[0], (Rgb{0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Cases, ApplySettingsTest, ::testing::ValuesIn(kApplyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ApplySettingsTest, ZoomResetRestoresOnlyTheWindow)
{
    FractalState s;
    ASSERT_TRUE(BeginDragZoom(s, ClientSize{640, 480}, 480, 120));
    ASSERT_TRUE(EndDragZoom(s, ClientSize{640, 480}, 160, 360));
    SettingsRecord r;
    LoadSettings(s, r);
    r.m_bZoomReset = 1;
    // The grid and c texts are applied along with the reset; only the window goes back to the
    // default.
    r.m_nResolution = 2;
    r.m_fCx = -0.8f;
    r.m_fCy = 0.4f;
    ApplySettings(r, s);
    EXPECT_EQ(s.m_xMin, kDefaultXMin);
    EXPECT_EQ(s.m_xMax, kDefaultXMax);
    EXPECT_EQ(s.m_yMin, kDefaultYMin);
    EXPECT_EQ(s.m_yMax, kDefaultYMax);
    EXPECT_EQ(s.m_nWidth, 1024);
    EXPECT_EQ(s.m_cx, -0.8f);
    EXPECT_EQ(s.m_cy, 0.4f);
}

TEST(ApplySettingsTest, UncheckedPaletteSizeKeepsTheEntriesButBlackensEntryZero)
{
    FractalState s;
    s.m_palette[0] = Rgb{9, 9, 9};
    const Rgb entry1 = s.m_palette[1];
    SettingsRecord r;
    LoadSettings(s, r);
    // -1 leaves the palette size unchecked, so the palette is not rebuilt even though a base
    // trackbar moved, yet entry 0 is still set to black.
    r.m_nColorsChoice = -1;
    r.m_posBase1R = 0;  // would change entry 1 if the palette were rebuilt
    ApplySettings(r, s);
    EXPECT_EQ(s.m_palette[0], (Rgb{0, 0, 0}));
    EXPECT_EQ(s.m_palette[1], entry1);
    EXPECT_EQ(s.m_nColors, 256);
}

// A palette that the base colours do not give (one loaded from elsewhere)
// survives an OK unless a palette control was touched.
TEST(ApplySettingsTest, PaletteIsRebuiltOnlyWhenAPaletteControlWasTouched)
{
    FractalState loaded;
    // An entry the builders do not produce from the fresh base colours, so any rebuild shows as
    // this entry changing.
    loaded.m_palette[5] = Rgb{1, 2, 3};
    struct Case {
        const char* name;
        std::function<void(SettingsRecord&)> edit;
        bool rebuilt;
    };
    // Setting m_bPaletteTouched with the positions unchanged still rebuilds; changing other groups
    // of controls does not.
    const Case cases[] = {
        {"untouched", [](SettingsRecord&) {}, false},
        {"other dialog groups",
         [](SettingsRecord& r) {
             r.m_nResolution = 2;
             r.m_nInsideChoice = 1;
         },
         false},
        {"trackbar moved and back", [](SettingsRecord& r) { r.m_bPaletteTouched = 1; }, true},
        {"trackbar moved", [](SettingsRecord& r) { r.m_posBase2G = 3; }, true},
        {"palette size picked", [](SettingsRecord& r) { r.m_nColorsChoice = 1; }, true},
    };
    for (const Case& c : cases) {
        FractalState s = loaded;
        SettingsRecord r;
        LoadSettings(s, r);
        c.edit(r);
        ApplySettings(r, s);
        EXPECT_EQ(s.m_palette[5] != (Rgb{1, 2, 3}), c.rebuilt) << c.name;
    }
}

TEST(SettingsCycleTest, ComputedCyMovesToItsSixDigitValueOnTheNextUntouchedOk)
{
    FractalState s;
    SettingsRecord first;
    LoadSettings(s, first);
    first.m_bFix = 1;
    first.m_fModulus = 1.0f;
    first.m_fCx = 0.5f;
    ApplySettings(first, s);
    // The fix computes cy to full float precision, more digits than the dialog shows.
    ASSERT_EQ(s.m_cy, 0.8660254f);

    SettingsRecord second;
    // Loading clears the fix box, so this second OK applies the cy text as the dialog read it
    // back.
    LoadSettings(s, second);
    ReReadAsTheDialogShowsIt(second.m_fCx);
    ReReadAsTheDialogShowsIt(second.m_fModulus);
    ReReadAsTheDialogShowsIt(second.m_fCy);
    ApplySettings(second, s);
    EXPECT_EQ(s.m_cx, 0.5f);
    // The six-digit value 0.866025 replaces the computed one on this untouched OK.
    EXPECT_EQ(s.m_cy, 0.866025f);
}

TEST(SettingsCycleTest, NanCyIsRepairedByAPresetOrAValidCy)
{
    FractalState s;
    SettingsRecord broken;
    LoadSettings(s, broken);
    broken.m_bFix = 1;
    broken.m_fModulus = 0.5f;
    broken.m_fCx = 0.8f;
    ApplySettings(broken, s);
    ASSERT_TRUE(std::isnan(s.m_cy));

    SettingsRecord reopened;
    LoadSettings(s, reopened);
    EXPECT_TRUE(std::isnan(reopened.m_fSpinCy));
    // A NaN cy puts the up-down control at position 2000, and the NaN text itself does not read
    // back as a number.
    EXPECT_EQ(UpDownStartPosition(reopened.m_fSpinCy), 2000);
    EXPECT_FALSE(DialogTextToFloat(FloatToDialogText(reopened.m_fCy)).has_value())
        << "the dialog's OK must fail until the Cy text is replaced";

    FractalState viaPreset = s;
    SettingsRecord preset = reopened;
    preset.m_bPresets = 1;
    // Preset 0 sets cx 0.36 and cy 0.1, the fresh view's values, replacing the NaN.
    preset.m_nPreset = 0;
    ApplySettings(preset, viaPreset);
    EXPECT_EQ(viaPreset.m_cx, 0.36f);
    EXPECT_EQ(viaPreset.m_cy, 0.1f);

    // Stepping the centred up-down one place, from 2000 to 2001, gives a text that reads as 0.001,
    // a valid cy that the OK applies.
    reopened.m_fCy = *DialogTextToFloat(UpDownText(UpDownScale::Centred, 2001));
    ApplySettings(reopened, s);
    EXPECT_EQ(s.m_cy, 0.001f);
}

}  // namespace
}  // namespace vexmira
