#ifndef VEXMIRA_APP_PROFILE_STORE_H
#define VEXMIRA_APP_PROFILE_STORE_H

#include <QString>
#include <QStringList>

// What the program keeps between runs.
struct ProfileData {
    QStringList recentFiles;   // most recent first, no empty entries
    quint32 previewPages = 0;  // 0: not set; otherwise 1 or 2
    bool mapPane = false;      // the "Mapa de C" pane shown
    // "Rejilla del tamaño de la ventana": the grid follows the window.
    bool windowGrid = false;
};

// The per-user settings file (INI form): "vexmira/Vexmira.ini" in the
// user's configuration folder ($XDG_CONFIG_HOME, ~/.config), groups "Recent
// File List" (File1 .. File4) and "Settings" (PreviewPages, WindowGrid, and
// MapPane=1 while the map's pane is shown). Earlier
// releases kept the same file in the folder "Local AppWizard-Generated
// Applications"; the first Load moves it from there. A file that cannot be
// read or written gives the defaults and no message; of a damaged file, what
// can be read is read. Load is the one way the file is read.
class CProfileStore {
public:
    // The usual per-user configuration place, and the earlier one.
    CProfileStore();
    // oldFileName: a file to move to fileName when fileName does not exist
    // yet ("" for none).
    explicit CProfileStore(QString fileName, QString oldFileName = QString());

    const QString& FileName() const { return m_strFileName; }

    const QString& OldFileName() const { return m_strOldFileName; }

    // Moves the old file here when there is none yet, then creates the file
    // when it is still missing.
    ProfileData Load(int recentFileCount) const;
    // Rewrites the recent-file group from scratch; writes the preview pages
    // only when they are set.
    void Save(const ProfileData& data) const;
    // Deletes the file and the old one, each folder with it if nothing else
    // is in it.
    void Remove() const;

private:
    void MoveOldFile() const;

    QString m_strFileName;
    QString m_strOldFileName;
};

#endif
