#ifndef VEXMIRA_APP_SHOW_MESSAGE_H
#define VEXMIRA_APP_SHOW_MESSAGE_H

#include <functional>

#include <QString>

class QWidget;

// Every message of the program goes through here: a warning box captioned
// "Vexmira" with one OK button, modal over parent (or the active window).
void ShowMessage(QWidget* parent, const QString& text);
void ShowMessage(QWidget* parent, int stringId);

// "¿Desea guardar los cambios efectuados en TITLE?" in a question box
// captioned "Vexmira" with the buttons Sí, No and Cancelar (Esc): the button
// pressed, QMessageBox::Yes, No or Cancel. Not through the sink below.
int AskSaveChangesBox(QWidget* parent, const QString& title);

// Tests put a sink in place of the box; returns the sink it replaced. An
// empty sink brings back the box.
using MessageSink = std::function<void(QWidget* parent, const QString& text)>;
MessageSink SetMessageSink(MessageSink sink);

#endif
