#ifndef VEXMIRA_APP_DOCUMENT_HOST_H
#define VEXMIRA_APP_DOCUMENT_HOST_H

#include <QString>

class QWidget;

// What the document needs of the program around it: a window to own its
// messages, the recent-file list, and the Save As dialog. The application
// provides it; a test can provide its own.
class CDocumentHost {
public:
    virtual ~CDocumentHost() = default;

    // The owner of the document's messages; nullptr before there is one.
    virtual QWidget* GetMainWnd() const = 0;
    virtual void AddToRecentFileList(const QString& path) = 0;
    // The chosen name, or "" for Cancel.
    virtual QString PromptSaveFileName(const QString& proposedName) = 0;
    // "¿Desea guardar los cambios efectuados en TITLE?": Sí, No or Cancelar.
    enum class SaveAnswer { Save, Discard, Cancel };
    virtual SaveAnswer AskSaveChanges(const QString& title) = 0;

protected:
    CDocumentHost() = default;
    CDocumentHost(const CDocumentHost&) = default;
    CDocumentHost& operator=(const CDocumentHost&) = default;
};

#endif
