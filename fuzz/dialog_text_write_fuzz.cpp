// The dialog's float text against printf("%.6g") of the value widened to
// double, and the text read back: a finite value other than zero comes back
// within the six digits; a value that is not finite does not come back.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "engine/core/dialog_number_text.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    float value = 0.0f;
    if (size < sizeof value)
        return 0;
    std::memcpy(&value, data, sizeof value);

    const std::string text = vexmira::FloatToDialogText(value);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.6g", static_cast<double>(value));
    if (text != expected)
        vexmira_fuzz::Finding("\"" + text + "\" where printf gives \"" + expected + "\"");

    const std::optional<float> back = vexmira::DialogTextToFloat(text);
    if (!std::isfinite(value)) {
        if (back)
            vexmira_fuzz::Finding("\"" + text + "\" reads back as a number");
    } else if (value != 0.0f) {
        // Half a unit of the sixth digit, the rounding to float, and for
        // the smallest values the spacing of the subnormals.
        const float tolerance = 6e-6f * std::fabs(value) + FLT_TRUE_MIN;
        if (!back || std::fabs(*back - value) > tolerance)
            vexmira_fuzz::Finding("\"" + text + "\" does not read back near " + expected);
    }
    return 0;
}
