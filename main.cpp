#include <cstdio>
#include <memory>

#include <QApplication>
#include <QFile>
#include <QStringList>

#include "app/command_line_info.h"
#include "app/display_guard.h"
#include "app/profile_store.h"
#include "app/vexmira_app.h"
#include "res/resource_ids.h"
#include "res/string_table.h"
#include "ui/main_frame.h"

namespace {

// Qt aborts without a display; say what to do instead.
bool HaveDisplay()
{
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsSet("DISPLAY") ||
           qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char** argv)
{
    // Every word after the program name is the program's own; Qt gets only
    // the program name and takes its settings from its environment
    // variables (QT_QPA_PLATFORM and the like).
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QFile::decodeName(argv[i]);
    const QString reply = ConsoleReply(ParseCommandLine(args), CProfileStore().FileName());
    if (!reply.isEmpty()) {
        std::fputs(reply.toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (!HaveDisplay()) {
        std::fputs(LoadString(IDS_NO_DISPLAY).toLocal8Bit().constData(), stderr);
        return 1;
    }
    int qtArgc = 1;
    auto guard = std::make_unique<CDisplayGuard>();
    QApplication application(qtArgc, argv);
    guard.reset();
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.vexmira"));  // its desktop entry's name
    CVexmiraApp::InstallTranslations();
    CVexmiraApp app([](CVexmiraApp& a, CVexmiraDoc& doc) { return new CMainFrame(a, doc); });
    return app.Run(args);
}
