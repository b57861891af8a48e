#ifndef VEXMIRA_APP_VEXMIRA_DOC_H
#define VEXMIRA_APP_VEXMIRA_DOC_H

#include <QObject>
#include <QString>

class CDocumentHost;

// The document names a file but carries no data: opening reads nothing,
// saving writes a file of zero bytes, and it is never modified.
class CVexmiraDoc : public QObject {
    Q_OBJECT

public:
    explicit CVexmiraDoc(CDocumentHost& host);

    const QString& GetTitle() const { return m_strTitle; }
    const QString& GetPathName() const { return m_strPathName; }
    bool IsModified() const { return false; }

    void SetTitle(const QString& title);
    // Sets path and title; the path also goes to the top of the recent list.
    void SetPathName(const QString& path);

    // Untitled again; never touches the picture.
    bool OnNewDocument();
    // Opens the file for reading and reads nothing; reports a failure.
    bool OnOpenDocument(const QString& path);
    // Leaves an empty file at path; reports a failure.
    bool OnSaveDocument(const QString& path);

public slots:
    void OnFileSave();
    void OnFileSaveAs();

signals:
    // Title or path changed, or the document was made new again.
    void documentChanged();

private:
    // Save under path, or ask for a name first when path is empty.
    bool DoSave(const QString& path);

    CDocumentHost& m_host;
    QString m_strTitle;
    QString m_strPathName;
};

#endif
