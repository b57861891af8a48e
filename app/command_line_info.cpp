/*
 * Turns the argument list into a CCommandLineInfo in one pass. Each argument is a whole option, a
 * switch or a word: switches set the command or flags, and words fill the file name and then the
 * print-to fields. After the pass, a file name turns FileNew into FileOpen, and help or version
 * overrides everything. ConsoleReply then maps those last two commands to text.
 */
#include "command_line_info.h"

#include "res/licence_notice.h"
#include "res/resource_ids.h"
#include "res/string_table.h"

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
    } else if (EqualsIgnoringAsciiCase(text, QLatin1StringView("Unregister")) ||
               EqualsIgnoringAsciiCase(text, QLatin1StringView("Unregserver"))) {
        info.m_nShellCommand = ShellCommand::AppUnregister;
    } else if (EqualsIgnoringAsciiCase(text, QLatin1StringView("Embedding"))) {
        info.m_bRunEmbedded = true;
    } else if (EqualsIgnoringAsciiCase(text, QLatin1StringView("Automation"))) {
        info.m_bRunAutomated = true;
    }
}

// Words are positional: the first is always the file name, and later words before /pt or beyond
// the port are dropped; "a b /pt c" gives file a, printer c.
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

// Only A to Z are folded; every other code unit, non-ASCII included, passes through unchanged.
char16_t AsciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

}  // namespace

bool EqualsIgnoringAsciiCase(QStringView text, QLatin1StringView name)
{
    if (text.size() != name.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The Latin-1 char is cast to uchar first, so a byte above 127 is not sign-extended before
        // widening.
        if (AsciiLower(text[i].unicode()) != AsciiLower(static_cast<uchar>(name[i].toLatin1())))
            return false;
    }
    return true;
}

CCommandLineInfo ParseCommandLine(const QStringList& args)
{
    CCommandLineInfo info;
    bool help = false;
    bool version = false;
    for (const QString& arg : args) {
        if (arg == QLatin1String("--help")) {
            help = true;
            continue;
        }
        if (arg == QLatin1String("--version")) {
            version = true;
            continue;
        }
        // "/x" is a switch, but "/home/x" is an absolute path.
        const bool isSwitch = arg.startsWith(QLatin1Char('-')) ||
                              (arg.startsWith(QLatin1Char('/')) && !arg.mid(1).contains(QLatin1Char('/')));
        // "/p" and "-pt" are switches and "/home/a.vx" is a word; "/a.vx" has no second slash, so
        // it goes to ParseSwitch, which ignores it.
        if (isSwitch)
            ParseSwitch(arg.mid(1), info);
        else
            ParseWord(arg, info);
    }
    // Only the default FileNew is upgraded; /p or /pt with a file name keep their print command.
    if (info.m_nShellCommand == ShellCommand::FileNew && !info.m_strFileName.isEmpty())
        info.m_nShellCommand = ShellCommand::FileOpen;
    // A request for help or the version is answered alone, whatever else
    // the line holds.
    if (help)
        info.m_nShellCommand = ShellCommand::AppHelp;
    else if (version)
        info.m_nShellCommand = ShellCommand::AppVersion;
    return info;
}

QString ConsoleReply(const CCommandLineInfo& info, const QString& settingsFile)
{
    switch (info.m_nShellCommand) {
        case ShellCommand::AppHelp:
            // The lowest-numbered placeholder of the usage text receives settingsFile.
            return LoadString(IDS_USAGE).arg(settingsFile);
        case ShellCommand::AppVersion:
            return LoadString(IDS_VERSION_LINE) + QLatin1String(kLicenceNotice) + QLatin1Char('\n');
        default:
            return {};
    }
}
