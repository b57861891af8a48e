#ifndef VEXMIRA_APP_FILE_DIALOG_H
#define VEXMIRA_APP_FILE_DIALOG_H

#include <QFileDialog>
#include <QList>

#include "res/resource_ids.h"

// The "Abrir", "Guardar como" and export dialogs: Qt's own dialog, so that
// it speaks Spanish. Abrir offers the view files, the program's pictures and
// every file ("Todos los archivos (*.*)", which shows names without a dot
// too); Guardar como the view files and every file; the export PNG files. Sizes, types and dates read in Spanish, every
// column is wide enough for its text, and nothing of the dialog's state (last folder, history, column widths) is kept
// after it closes. In save mode a name whose folder does not exist is refused with a message, and the dialog stays
// open.
class CFileDialog : public QFileDialog {
    Q_OBJECT

public:
    // filters: string numbers of the name filters, the first one chosen.
    CFileDialog(QWidget* parent, AcceptMode mode, const QList<int>& filters = {AFX_IDS_ALLFILTER});

    // The chosen name, or "" for Cancel.
    static QString GetOpenFileName(QWidget* parent);
    static QString GetSaveFileName(QWidget* parent, const QString& proposedName);
    static QString GetExportFileName(QWidget* parent, const QString& proposedName);

    void accept() override;

    // The dialogs of the whole program keep no settings of their own: Qt's
    // file dialog would otherwise write its state to a file of its own in
    // the user's configuration folder. Safe to call more than once.
    static void KeepNoDialogState();
};

#endif
