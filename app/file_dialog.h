#ifndef VEXMIRA_APP_FILE_DIALOG_H
#define VEXMIRA_APP_FILE_DIALOG_H

#include <QFileDialog>

// The "Abrir" and "Guardar como" dialogs: Qt's own dialog, so that it speaks
// Spanish, offering the one filter "Todos los archivos (*.*)" and showing
// every file. Sizes, types and dates read in Spanish, every column is wide
// enough for its text, and nothing of the dialog's state (last folder,
// history, column widths) is kept after it closes. In save mode a name whose
// folder does not exist is refused with a message, and the dialog stays open.
class CFileDialog : public QFileDialog {
    Q_OBJECT

public:
    CFileDialog(QWidget* parent, AcceptMode mode);

    // The chosen name, or "" for Cancel.
    static QString GetOpenFileName(QWidget* parent);
    static QString GetSaveFileName(QWidget* parent, const QString& proposedName);

    void accept() override;

    // The dialogs of the whole program keep no settings of their own: Qt's
    // file dialog would otherwise write its state to a file of its own in
    // the user's configuration folder. Safe to call more than once.
    static void KeepNoDialogState();
};

#endif
