#ifndef VEXMIRA_ENGINE_CORE_DIALOG_NUMBER_TEXT_H
#define VEXMIRA_ENGINE_CORE_DIALOG_NUMBER_TEXT_H

#include <optional>
#include <string>
#include <string_view>

namespace vexmira {

// The number texts of the parameters dialog, free of any toolkit so that
// the dialog only wires its controls to them. All forms are independent of
// the process locale: the decimal point is always '.'.

// The text a float edit gets when the dialog opens: the value widened to
// double in "%.*g" form with six significant digits (0.36 -> "0.36",
// 1 -> "1", 0.8660254 -> "0.866025"). A value that is not finite gives a
// text that does not read back as a number.
std::string FloatToDialogText(float value);

// The text read back on OK: at most the first 31 characters count; blanks
// and tabs around one decimal number (sign, digits with an optional point,
// optional exponent). Words such as inf or nan, trailing characters, and a
// number too large for a float are refused; a number that reads as zero
// counts only if the text, after the blanks, begins with the digit 0.
// Gives the number rounded to single precision, or nothing.
std::optional<float> DialogTextToFloat(std::string_view text);

inline constexpr int kDialogTextMaxChars = 31;

// The up-down controls of the dialog turn integer positions into numbers
// with three decimals. Cx and Cy are centred on position 2000 (range
// 0..4000, -2.000..2.000); the modulus counts from 0 (range 0..2000,
// 0.000..2.000).
enum class UpDownScale { Centred, Modulus };

struct UpDownRange {
    int lower;
    int upper;
};

UpDownRange UpDownRangeOf(UpDownScale scale);

inline constexpr int kUpDownCentre = 2000;
inline constexpr int kModulusStartPosition = 1000;

// Start position of a centred up-down from the value it opens with: 2000
// plus 1000 x value truncated toward zero, the product taken in double
// precision where it is exact (0.35f, held as 0.3499999940..., gives 2349,
// not 2350). A value that is not a number gives 2000. The result is the low
// 16 bits as a signed position, as the control receives it; values within
// -2..2 never come near that limit.
int UpDownStartPosition(float value);

// Value and "%4.3f" text written into the buddy edit after a move to
// position p: (p - 2000) x 0.001 or p x 0.001, in double precision.
double UpDownValue(UpDownScale scale, int position);
std::string UpDownText(UpDownScale scale, int position);

}  // namespace vexmira

#endif
