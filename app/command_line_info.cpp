#include "command_line_info.h"

namespace {

using ShellCommand = CCommandLineInfo::ShellCommand;

// Applies a switch; a text that names none is ignored.
void ParseSwitch(const QString& text, CCommandLineInfo& info)
{
    if (text == QLatin1String("p")) {
        info.m_nShellCommand = ShellCommand::FilePrint;
    } else if (text == QLatin1String("pt")) {
        info.m_nShellCommand = ShellCommand::FilePrintTo;
    } else if (text == QLatin1String("dde")) {
        info.m_nShellCommand = ShellCommand::FileDDE;
    } else if (text.compare(QLatin1String("Unregister"), Qt::CaseInsensitive) == 0 ||
               text.compare(QLatin1String("Unregserver"), Qt::CaseInsensitive) == 0) {
        info.m_nShellCommand = ShellCommand::AppUnregister;
    } else if (text.compare(QLatin1String("Embedding"), Qt::CaseInsensitive) == 0) {
        info.m_bRunEmbedded = true;
    } else if (text.compare(QLatin1String("Automation"), Qt::CaseInsensitive) == 0) {
        info.m_bRunAutomated = true;
    }
}

void ParseWord(const QString& word, CCommandLineInfo& info)
{
    if (info.m_strFileName.isEmpty()) {
        info.m_strFileName = word;
        return;
    }
    if (info.m_nShellCommand != ShellCommand::FilePrintTo)
        return;
    if (info.m_strPrinterName.isEmpty())
        info.m_strPrinterName = word;
    else if (info.m_strDriverName.isEmpty())
        info.m_strDriverName = word;
    else if (info.m_strPortName.isEmpty())
        info.m_strPortName = word;
}

}  // namespace

CCommandLineInfo ParseCommandLine(const QStringList& args)
{
    CCommandLineInfo info;
    for (const QString& arg : args) {
        // "/x" is a switch, but "/home/x" is an absolute path.
        const bool isSwitch = arg.startsWith(QLatin1Char('-')) ||
                              (arg.startsWith(QLatin1Char('/')) && !arg.mid(1).contains(QLatin1Char('/')));
        if (isSwitch)
            ParseSwitch(arg.mid(1), info);
        else
            ParseWord(arg, info);
    }
    if (info.m_nShellCommand == ShellCommand::FileNew && !info.m_strFileName.isEmpty())
        info.m_nShellCommand = ShellCommand::FileOpen;
    return info;
}
