/*
 * Installs GuardHandler for the guard's lifetime. Non-fatal messages are queued in a process-wide
 * list, while a fatal one prints the display message and exits at once. The destructor restores
 * the previous handler and replays the queue through it, in arrival order and with an empty
 * context, then empties the list.
 */
#include "display_guard.h"

#include <cstdio>
#include <cstdlib>

#include <QList>
#include <QMessageLogContext>
#include <QString>

#include "res/resource_ids.h"
#include "res/string_table.h"

namespace {

struct HeldMessage {
    QtMsgType type;
    QString text;
};

QList<HeldMessage>& Held()
{
    static QList<HeldMessage> held;
    return held;
}

void GuardHandler(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type != QtFatalMsg) {
        Held().append({type, text});
        return;
    }
    // An unset DISPLAY gives an empty string in the message.
    const QString display = qEnvironmentVariable("DISPLAY");
    std::fputs(LoadString(IDS_DISPLAY_UNREACHABLE).arg(display).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    // Nothing of the half-made application may run its destructors.
    std::_Exit(1);
}

}  // namespace

CDisplayGuard::CDisplayGuard() : m_previous(qInstallMessageHandler(GuardHandler)) {}

CDisplayGuard::~CDisplayGuard()
{
    qInstallMessageHandler(m_previous);
    const QMessageLogContext context;
    for (const HeldMessage& message : Held()) {
        if (m_previous != nullptr)
            m_previous(message.type, context, message.text);
        else
            qt_message_output(message.type, context, message.text);
    }
    Held().clear();
}
