#ifndef VEXMIRA_APP_COMMAND_LINE_INFO_H
#define VEXMIRA_APP_COMMAND_LINE_INFO_H

#include <QString>
#include <QStringList>

// What the command line asks for.
struct CCommandLineInfo {
    enum class ShellCommand { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppUnregister };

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
// "Embedding" and "Automation" in any case, others are ignored. As absolute
// paths begin with "/" here, an argument with "/" that names no known switch
// is a word, not an ignored switch. The first word is the file name; later
// words fill printer, driver and port, but only once the request is print-to.
CCommandLineInfo ParseCommandLine(const QStringList& args);

#endif
