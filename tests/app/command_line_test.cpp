/*
 * Table-driven tests of ParseCommandLine and ConsoleReply. Each CommandLineCase row gives the
 * argument words and the expected parse, and the single parameterised test parses the words and
 * compares every field the parser fills. Two further tests check the text ConsoleReply returns for
 * --help and --version, and that every other request gets an empty reply.
 */
#include "app/command_line_info.h"

#include <gtest/gtest.h>

#include "tests/case_name.h"
#include "tests/qstring_printer.h"

namespace {

using Shell = CCommandLineInfo::ShellCommand;

// One table row. The name becomes the gtest case name. Printer, driver and port default to empty
// and both flags to false, so most rows state only the command and the file.
struct CommandLineCase {
    const char* name;
    QStringList args;
    Shell command;
    const char* file;
    const char* printer = "";
    const char* driver = "";
    const char* port = "";
    bool embedded = false;
    bool automated = false;
};

// Lets gtest name a failing row by its name instead of dumping the struct's bytes.
void PrintTo(const CommandLineCase& c, std::ostream* out)
{
    *out << c.name;
}

class CommandLineTest : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, Parses)
{
    const CommandLineCase& c = GetParam();
    // All seven fields are compared, so a row also proves that nothing it does not mention was
    // set.
    const CCommandLineInfo info = ParseCommandLine(c.args);
    EXPECT_EQ(info.m_nShellCommand, c.command);
    EXPECT_EQ(info.m_strFileName, QString::fromUtf8(c.file));
    EXPECT_EQ(info.m_strPrinterName, QString::fromUtf8(c.printer));
    EXPECT_EQ(info.m_strDriverName, QString::fromUtf8(c.driver));
    EXPECT_EQ(info.m_strPortName, QString::fromUtf8(c.port));
    EXPECT_EQ(info.m_bRunEmbedded, c.embedded);
    EXPECT_EQ(info.m_bRunAutomated, c.automated);
}

// The rows fix these rules: a switch starts with / or -, but // starts a path. Unknown switches
// and later plain words are dropped. The first plain word is the file. Print and DDE switches
// match only in lower case, while unregister, embedding and automation match in any ASCII case;
// the long s, dotless i and Kelvin rows show that Unicode case folding is not used. Among request
// switches the last one wins, but help beats everything. Only the words after /pt fill printer,
// driver and port, in that order.
const CommandLineCase kCases[] = {
    {"nothing", {}, Shell::FileNew, ""},
    {"one file", {"a.txt"}, Shell::FileOpen, "a.txt"},
    {"absolute path is a file not a switch", {"/home/ana/a.txt"}, Shell::FileOpen, "/home/ana/a.txt"},
    {"later words ignored", {"a.txt", "b.txt", "c"}, Shell::FileOpen, "a.txt"},
    {"print", {"/p", "a.txt"}, Shell::FilePrint, "a.txt"},
    {"print with dash", {"-p", "a.txt"}, Shell::FilePrint, "a.txt"},
    {"print switch after the file", {"a.txt", "/p"}, Shell::FilePrint, "a.txt"},
    {"upper P is not print", {"/P", "a.txt"}, Shell::FileOpen, "a.txt"},
    {"print without file", {"/p"}, Shell::FilePrint, ""},
    {"print to fills printer driver port",
     {"/pt", "a.txt", "lp0", "drv", "port", "extra"},
     Shell::FilePrintTo,
     "a.txt",
     "lp0",
     "drv",
     "port"},
    {"words before pt are not printers", {"a.txt", "b", "/pt", "lp0"}, Shell::FilePrintTo, "a.txt", "lp0"},
    {"upper PT is not print to", {"/PT", "a.txt", "lp0"}, Shell::FileOpen, "a.txt"},
    {"dde", {"/dde"}, Shell::FileDDE, ""},
    {"DDE upper is ignored", {"/DDE"}, Shell::FileNew, ""},
    {"file in the root folder", {"//DDE"}, Shell::FileOpen, "//DDE"},
    {"unknown slash switch ignored", {"/x", "a.txt"}, Shell::FileOpen, "a.txt"},
    {"unregister any case", {"/uNrEgIsTeR"}, Shell::AppUnregister, ""},
    {"unregserver", {"-UNREGSERVER"}, Shell::AppUnregister, ""},
    {"unregister embedded", {"/unregister", "/embedding"}, Shell::AppUnregister, "", "", "", "", true},
    {"automation marks only", {"-Automation"}, Shell::FileNew, "", "", "", "", false, true},
    {"embedding with file opens", {"/Embedding", "a.txt"}, Shell::FileOpen, "a.txt", "", "", "", true},
    {"unknown dash switch ignored", {"-x", "a.txt"}, Shell::FileOpen, "a.txt"},
    {"last request switch wins", {"/p", "/dde", "a.txt"}, Shell::FileDDE, "a.txt"},
    {"empty word leaves the name free", {"", "a.txt"}, Shell::FileOpen, "a.txt"},
    {"long s is no s in unregister", {"/Unregi\u017fter"}, Shell::FileNew, ""},
    {"dotless i is no i in embedding", {"/Embedd\u0131ng", "a.txt"}, Shell::FileOpen, "a.txt"},
    {"kelvin sign is no k", {"/\u212A", "a.txt"}, Shell::FileOpen, "a.txt"},
    {"help", {"--help"}, Shell::AppHelp, ""},
    {"help wins over a file and print", {"/p", "a.txt", "--help"}, Shell::AppHelp, "a.txt"},
    {"version", {"--version"}, Shell::AppVersion, ""},
    {"help before version", {"--version", "--help"}, Shell::AppHelp, ""},
    {"one dash help is an ignored switch", {"-help", "a.txt"}, Shell::FileOpen, "a.txt"},
    {"upper case help is an ignored switch", {"--HELP"}, Shell::FileNew, ""},
    {"Qt platform option takes no word", {"-platform", "doc1.txt"}, Shell::FileOpen, "doc1.txt"},
    {"Qt style option takes no word", {"-style", "doc.txt"}, Shell::FileOpen, "doc.txt"},
    {"Qt reverse option ignored", {"-reverse"}, Shell::FileNew, ""},
    {"quoted name kept whole", {"informe \"final\".txt"}, Shell::FileOpen, "informe \"final\".txt"},
};

INSTANTIATE_TEST_SUITE_P(Table, CommandLineTest, testing::ValuesIn(kCases), CaseName());

// The help text must name the usage line, each switch, --version, and the settings path given as
// the second argument, ending in a newline.
TEST(ConsoleReplyTest, HelpNamesEverySwitchAndTheSettingsFile)
{
    const QString settings = QStringLiteral("/home/ana/.config/x/Vexmira.ini");
    const QString help = ConsoleReply(ParseCommandLine({QStringLiteral("--help")}), settings);
    for (const char* word : {"Uso: vexmira [archivo]", " /p archivo", " /pt archivo impresora", " /unregister",
                             "--version", "/home/ana/.config/x/Vexmira.ini\n"})
        EXPECT_TRUE(help.contains(QString::fromUtf8(word))) << word;
}

// The version reply is compared whole. The loop shows that a plain open, print, unregister, and
// -version with one dash all get an empty reply.
TEST(ConsoleReplyTest, VersionStatesTheLicenceAndOtherRequestsHaveNone)
{
    EXPECT_EQ(ConsoleReply(ParseCommandLine({QStringLiteral("--version")}), QString()),
              QStringLiteral("Vexmira 1.0\nCopyright (C) 2026 The Vexmira developers. Free software under "
                             "GPL-3.0-or-later, with no warranty.\n"));
    for (const QStringList& args : {QStringList{}, QStringList{"a.txt"}, QStringList{"/p", "a.txt"},
                                    QStringList{"/unregister"}, QStringList{"-version"}})
        EXPECT_EQ(ConsoleReply(ParseCommandLine(args), QStringLiteral("/x.ini")), QString())
            << args.join(' ').toStdString();
}

}  // namespace
