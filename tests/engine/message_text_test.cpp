/*
 * Checks how text is made fit for a terminal message. EscapedForMessage turns control characters,
 * backslashes and malformed or separator byte sequences into visible backslash forms, while
 * well-formed printable multi-byte characters pass unchanged. ShortenedForMessage escapes the text
 * and shortens long text while keeping its start and end.
 */
#include "engine/view/message_text.h"

#include <gtest/gtest.h>

namespace vexmira {
namespace {

struct EscapeCase {
    const char* name;
    std::string text;
    std::string shown;
};

void PrintTo(const EscapeCase& c, std::ostream* os)
{
    *os << c.name;
}

class EscapedForMessageTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapedForMessageTest, NothingRawReachesTheTerminal)
{
    const EscapeCase& c = GetParam();
    EXPECT_EQ(EscapedForMessage(c.text), c.shown);
}

// Newline and tab get short forms; other escaped bytes become a backslash, x and two lower-case
// hex digits per byte. Backslashes are doubled, so escaped output never reads like a literal input
// sequence.
const EscapeCase kEscapeCases[] = {
    {"plain_text_unchanged", "julia 1.png", "julia 1.png"},
    {"newline", "a\nb", "a\\nb"},
    {"tab", "a\tb", "a\\tb"},
    {"terminal_escape", "\x1b[2J", "\\x1b[2J"},
    {"carriage_return_and_delete", "\r\x7f", "\\x0d\\x7f"},
    {"backslash_doubled_so_escapes_stay_readable", "a\\nb", "a\\\\nb"},
    {"accented_letters_unchanged", "\xc3\xa1rbol-\xe2\x82\xac-\xf0\x9f\x8c\x80",
     "\xc3\xa1rbol-\xe2\x82\xac-\xf0\x9f\x8c\x80"},
    {"c1_control_sequence_introducer",
     "\xc2\x9b"
     "2J",
     "\\xc2\\x9b2J"},
    {"lone_c1_byte", "\x9b", "\\x9b"},
    {"invalid_byte", "a\xff", "a\\xff"},
    {"overlong_form_of_slash", "\xc0\xaf", "\\xc0\\xaf"},
    {"sequence_cut_short_at_the_end", "\xe2\x82", "\\xe2\\x82"},
    {"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
    {"line_separator",
     "1\xe2\x80\xa8"
     "2",
     "1\\xe2\\x80\\xa82"},
    {"paragraph_separator",
     "1\xe2\x80\xa9"
     "2",
     "1\\xe2\\x80\\xa92"},
};

INSTANTIATE_TEST_SUITE_P(Cases, EscapedForMessageTest, ::testing::ValuesIn(kEscapeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A long name keeps both ends, cut in the middle between characters; a
// short one is only escaped.
TEST(ShortenedForMessageTest, LongTextsKeepBothEnds)
{
    EXPECT_EQ(ShortenedForMessage("a\nb.png"), "a\\nb.png");
    const std::string name = "/home/" + std::string(300, 'n') + "/picture.png";
    const std::string shown = ShortenedForMessage(name);
    // Escaping and the marker included, the shortened text stays within 123 bytes.
    EXPECT_LE(shown.size(), 123u);
    EXPECT_EQ(shown.substr(0, 6), "/home/");
    EXPECT_EQ(shown.substr(shown.size() - 12), "/picture.png");
    EXPECT_NE(shown.find("..."), std::string::npos);
    // Two-byte letters: no half of one is left at either side of the cut.
    std::string accents;
    // 200 two-byte letters plus one byte make 401 bytes, long enough to force a cut.
    for (int n = 0; n < 200; ++n)
        accents += "\xc3\xa9";
    const std::string cut = ShortenedForMessage("x" + accents);
    // Any half character left by the cut would be escaped into a backslash form, so getting the
    // same text back shows the cut fell between whole characters.
    EXPECT_EQ(EscapedForMessage(cut), cut) << "every byte still part of a whole character";
}

}  // namespace
}  // namespace vexmira
