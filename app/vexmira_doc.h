#ifndef VEXMIRA_APP_VEXMIRA_DOC_H
#define VEXMIRA_APP_VEXMIRA_DOC_H

#include <functional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "engine/view/view_text.h"

class CDocumentHost;

// The document names a file and holds the view shown: saving writes the
// view file (the engine's view text, one option a line), opening a view file
// or a PNG of this program's shows its view as one step of the history. A
// file that holds no view (such as the empty files of earlier versions)
// opens as before: only the title changes. Any change of the view after an
// open or a save marks the document modified, and the commands that would
// lose it ask first.
class CVexmiraDoc : public QObject {
    Q_OBJECT

public:
    // The view the document holds, which lives in the window that shows it:
    // the view as it stands, and showing a view's options as one step (the
    // refusal's text, with the file's name for %1, or "" when shown).
    struct ViewLink {
        std::function<vexmira::ViewOptions()> current;
        std::function<QString(const std::vector<std::string>& tokens, const QString& fileName)> show;
    };

    explicit CVexmiraDoc(CDocumentHost& host);

    const QString& GetTitle() const { return m_strTitle; }
    const QString& GetPathName() const { return m_strPathName; }
    bool IsModified() const { return m_bModified; }

    void SetTitle(const QString& title);
    // Sets path and title; the path also goes to the top of the recent list.
    void SetPathName(const QString& path);
    // The window's view; a view opened before there was one is shown now.
    void SetViewLink(ViewLink link);

    // Untitled again; never touches the picture.
    bool OnNewDocument();
    // Reads the view the file holds, if any, and shows it; reports a failure
    // (a file that cannot be read, a view file that cannot be) and then
    // changes nothing.
    bool OnOpenDocument(const QString& path);
    // Writes the view file at path, whole or not at all; reports a failure.
    bool OnSaveDocument(const QString& path);
    // When the document is modified, asks whether to save it first: true
    // when the command that would lose the changes may go on (saved, or not
    // wanted), false for Cancel or a save that did not happen.
    bool SaveModified();

    // The name Save As proposes: the document's path, or, for an untitled
    // document and one opened from a picture, a view file's name.
    QString ProposedName() const;
    // The document's path, or its title cut to a plain name, with extension
    // in place of the file's own.
    QString NameWithExtension(const QString& extension) const;

public slots:
    void OnFileSave();
    void OnFileSaveAs();
    // The view has changed: the document is modified unless the view is
    // back at the one opened or saved.
    void OnViewChanged();

signals:
    // Title, path or modified flag changed, or the document was made new
    // again.
    void documentChanged();

private:
    // Save under path, or ask for a name first when path is empty.
    bool DoSave(const QString& path);
    // The text of the view as it stands ("" without a view).
    std::string CurrentText() const;
    // The view as it stands is the document's unmodified content.
    void SetClean();

    CDocumentHost& m_host;
    QString m_strTitle;
    QString m_strPathName;
    ViewLink m_viewLink;
    std::string m_strSavedText;
    // A view read before there was a window to show it (at start-up).
    std::vector<std::string> m_pendingView;
    QString m_strPendingName;
    bool m_bModified = false;
    // The file is a picture: Save never writes over it.
    bool m_bFromPicture = false;
};

#endif
