// The desktop program's command line: the result keeps its own rules (a
// file name exactly when a file is asked for; printer, driver and port only
// after print-to and filled in order), and a switch that names nothing
// changes nothing wherever it stands.
#include <cstdint>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include "app/command_line_info.h"
#include "fuzz/fuzz_input.h"

namespace {

using ShellCommand = CCommandLineInfo::ShellCommand;

void CheckRules(const QStringList& args, const CCommandLineInfo& info)
{
    const bool named = !info.m_strFileName.isEmpty();
    if ((info.m_nShellCommand == ShellCommand::FileNew && named) ||
        (info.m_nShellCommand == ShellCommand::FileOpen && !named))
        vexmira_fuzz::Finding("a file name that does not match the request");
    // A later switch may change the request after print-to filled the
    // printer, but without print-to nothing fills it.
    const bool askedPrintTo = args.contains(QStringLiteral("/pt")) || args.contains(QStringLiteral("-pt"));
    if (!askedPrintTo &&
        !(info.m_strPrinterName.isEmpty() && info.m_strDriverName.isEmpty() && info.m_strPortName.isEmpty()))
        vexmira_fuzz::Finding("a printer without print-to");
    if ((!info.m_strDriverName.isEmpty() && info.m_strPrinterName.isEmpty()) ||
        (!info.m_strPortName.isEmpty() && info.m_strDriverName.isEmpty()))
        vexmira_fuzz::Finding("printer, driver and port filled out of order");
    if (!info.m_strPrinterName.isEmpty() && !named)
        vexmira_fuzz::Finding("a printer without a file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first byte places the ignored switch; the rest are the arguments.
    if (size == 0)
        return 0;
    QStringList args;
    for (const std::string& arg : vexmira_fuzz::SplitArguments(data + 1, size - 1))
        args << QString::fromUtf8(arg.data(), static_cast<qsizetype>(arg.size()));

    const CCommandLineInfo info = ParseCommandLine(args);
    CheckRules(args, info);

    QStringList withIgnored = args;
    withIgnored.insert(data[0] % (args.size() + 1), QStringLiteral("-vexmira-ignored"));
    if (!(ParseCommandLine(withIgnored) == info))
        vexmira_fuzz::Finding("an unknown switch changed the result");
    return 0;
}
