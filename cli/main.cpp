/*
 * Sets up standard descriptors, signal handling and GMP allocation failures before any work, then
 * prints the version or runs the render.
 */
#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/deep/gmp_memory.h"
#include "interrupt_cleanup.h"
#include "render_command.h"
#include "res/licence_notice.h"

int main(int argc, char** argv)
{
    vexmira::OpenClosedStandardDescriptors();
    vexmira::InstallInterruptCleanup();
    vexmira::ThrowOnGmpAllocationFailure();
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args == std::vector<std::string>{"--version"}) {
        std::cout << "vexmira-render 1.0\n" << kLicenceNotice << '\n';
        // A failed write to standard output shows at this flush and gives status 1.
        if (std::cout.flush())
            return 0;
        std::cerr << "vexmira-render: cannot write 'standard output': " << std::strerror(errno) << '\n';
        return 1;
    }
    return vexmira::RunRender(args, std::cout, std::cerr, isatty(STDERR_FILENO) != 0);
}
