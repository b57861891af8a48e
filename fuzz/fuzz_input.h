#ifndef VEXMIRA_FUZZ_FUZZ_INPUT_H
#define VEXMIRA_FUZZ_FUZZ_INPUT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace vexmira_fuzz {

// Arguments of a command line from fuzz input: the bytes split at every NUL,
// as a process receives them.
inline std::vector<std::string> SplitArguments(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> args;
    if (size == 0)
        return args;
    std::string current;
    for (std::size_t n = 0; n < size; ++n) {
        if (data[n] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[n]));
        }
    }
    args.push_back(current);
    return args;
}

// An oracle's finding: says what differed and stops the run, so that
// libFuzzer keeps the input.
[[noreturn]] inline void Finding(const std::string& what)
{
    std::fprintf(stderr, "finding: %s\n", what.c_str());
    std::abort();
}

}  // namespace vexmira_fuzz

#endif
