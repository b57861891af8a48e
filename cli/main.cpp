#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "interrupt_cleanup.h"
#include "render_command.h"

int main(int argc, char** argv)
{
    vexmira::OpenClosedStandardDescriptors();
    vexmira::InstallInterruptCleanup();
    const std::vector<std::string> args(argv + 1, argv + argc);
    return vexmira::RunRender(args, std::cout, std::cerr, isatty(STDERR_FILENO) != 0);
}
