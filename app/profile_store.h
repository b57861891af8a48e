#ifndef VEXMIRA_APP_PROFILE_STORE_H
#define VEXMIRA_APP_PROFILE_STORE_H

#include <QString>
#include <QStringList>

// What the program keeps between runs.
struct ProfileData {
    QStringList recentFiles;   // most recent first, no empty entries
    quint32 previewPages = 0;  // 0: not set; otherwise 1 or 2
};

// The per-user settings file (INI form): organisation "Local
// AppWizard-Generated Applications", application "Vexmira", groups "Recent
// File List" (File1 .. File4) and "Settings" (PreviewPages). A file that
// cannot be read or written gives the defaults and no message; of a damaged
// file, what can be read is read. Load is the one way the file is read.
class CProfileStore {
public:
    // The usual per-user configuration place.
    CProfileStore();
    explicit CProfileStore(QString fileName);

    const QString& FileName() const { return m_strFileName; }

    // Creates the file when it is missing.
    ProfileData Load(int recentFileCount) const;
    // Rewrites the recent-file group from scratch; writes the preview pages
    // only when they are set.
    void Save(const ProfileData& data) const;
    // Deletes the file, then the organisation folder if nothing else is in it.
    void Remove() const;

private:
    QString m_strFileName;
};

#endif
