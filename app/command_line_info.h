#ifndef VEXMIRA_APP_COMMAND_LINE_INFO_H
#define VEXMIRA_APP_COMMAND_LINE_INFO_H

#include <QString>
#include <QStringList>

// What the command line asks for.
struct CCommandLineInfo {
    enum class ShellCommand {
        FileNew,
        FileOpen,
        FilePrint,
        FilePrintTo,
        FileDDE,
        AppUnregister,
        AppHelp,     // "--help": usage on standard output, no window
        AppVersion,  // "--version": "Vexmira 1.0" on standard output
    };

    ShellCommand m_nShellCommand = ShellCommand::FileNew;
    QString m_strFileName;
    QString m_strPrinterName;
    QString m_strDriverName;
    QString m_strPortName;
    bool m_bRunEmbedded = false;
    bool m_bRunAutomated = false;

    friend bool operator==(const CCommandLineInfo&, const CCommandLineInfo&) = default;
};

// Reads the arguments after the program name. "/" or "-" starts a switch:
// "p", "pt" and "dde" must match in case, "Unregister", "Unregserver",
// "Embedding" and "Automation" in any ASCII case (no other case folding:
// "Unregiſter" is no switch), others are ignored. The whole arguments
// "--help" and "--version" ask for the console replies below. As absolute
// paths begin with "/" here, an argument with "/" that names no known switch
// is a word, not an ignored switch. The first word is the file name; later
// words fill printer, driver and port, but only once the request is print-to.
CCommandLineInfo ParseCommandLine(const QStringList& args);

// What a help or version request prints, ending in a newline (the version
// with the copyright and licence line below it); "" for every other request. The usage names settingsFile as the place
// of the settings.
QString ConsoleReply(const CCommandLineInfo& info, const QString& settingsFile);

// True when text equals name, letters compared without regard to ASCII case.
bool EqualsIgnoringAsciiCase(QStringView text, QLatin1StringView name);

#endif
