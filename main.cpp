#include <cstdio>

#include <QApplication>

#include "app/vexmira_app.h"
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
    if (!HaveDisplay()) {
        std::fputs(
            "vexmira: no display found (DISPLAY is not set). Start it from a desktop session, "
            "or under a virtual display: xvfb-run vexmira\n",
            stderr);
        return 1;
    }
    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.vexmira"));  // its desktop entry's name
    CVexmiraApp::InstallTranslations();
    CVexmiraApp app([](CVexmiraApp& a, CVexmiraDoc& doc) { return new CMainFrame(a, doc); });
    return app.Run(QApplication::arguments().mid(1));
}
