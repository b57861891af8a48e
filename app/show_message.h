#ifndef VEXMIRA_APP_SHOW_MESSAGE_H
#define VEXMIRA_APP_SHOW_MESSAGE_H

#include <functional>

#include <QString>

class QWidget;

// Every message of the program goes through here: a warning box captioned
// "Vexmira" with one OK button, modal over parent (or the active window).
void ShowMessage(QWidget* parent, const QString& text);
void ShowMessage(QWidget* parent, int stringId);

// Tests put a sink in place of the box; returns the sink it replaced. An
// empty sink brings back the box.
using MessageSink = std::function<void(QWidget* parent, const QString& text)>;
MessageSink SetMessageSink(MessageSink sink);

#endif
