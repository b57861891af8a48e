#include "profile_store.h"

#include <utility>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

// QSettings names the folder after the organisation: the program's own
// name now, the one its Windows ancestor's wizard gave it before.
const char kFolder[] = "vexmira";
const char kOldFolder[] = "Local AppWizard-Generated Applications";
const char kApplication[] = "Vexmira";
const char kRecentGroup[] = "Recent File List";
const char kRecentEntry[] = "Recent File List/File%1";
const char kPreviewPages[] = "Settings/PreviewPages";
const char kMapPane[] = "Settings/MapPane";
const char kWindowGrid[] = "Settings/WindowGrid";

QString UserFile(const char* folder)
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QLatin1String(folder), QLatin1String(kApplication))
        .fileName();
}

}  // namespace

CProfileStore::CProfileStore() : CProfileStore(UserFile(kFolder), UserFile(kOldFolder)) {}

CProfileStore::CProfileStore(QString fileName, QString oldFileName)
    : m_strFileName(std::move(fileName)), m_strOldFileName(std::move(oldFileName))
{
}

void CProfileStore::MoveOldFile() const
{
    if (m_strOldFileName.isEmpty() || QFileInfo::exists(m_strFileName) || !QFileInfo(m_strOldFileName).isFile())
        return;
    QDir().mkpath(QFileInfo(m_strFileName).absolutePath());
    // The old folder may hold other programs' files; it goes only when empty.
    if (QFile::rename(m_strOldFileName, m_strFileName))
        QDir().rmdir(QFileInfo(m_strOldFileName).absolutePath());
}

ProfileData CProfileStore::Load(int recentFileCount) const
{
    MoveOldFile();
    const QFileInfo info(m_strFileName);
    if (!info.exists()) {
        QDir().mkpath(info.absolutePath());
        QFile create(m_strFileName);
        create.open(QIODevice::WriteOnly);
    }

    ProfileData data;
    QSettings settings(m_strFileName, QSettings::IniFormat);
    // A damaged line (say, a section header without its "]") gives a format
    // error, yet the parse keeps what it could read, and later readers in the
    // process get that parse from Qt's cache without the error. So take what
    // could be read, every time; only an unreadable file gives the defaults.
    if (settings.status() == QSettings::AccessError)
        return data;
    for (int i = 1; i <= recentFileCount; ++i) {
        // A hand-edited value with a comma reads back as a list; join it again.
        const QVariant value = settings.value(QString::fromLatin1(kRecentEntry).arg(i));
        const QString path =
            value.canConvert<QStringList>() ? value.toStringList().join(QLatin1String(", ")) : value.toString();
        if (!path.isEmpty())
            data.recentFiles << path;
    }
    bool ok = false;
    const uint pages = settings.value(QLatin1String(kPreviewPages)).toString().trimmed().toUInt(&ok);
    if (ok && (pages == 1 || pages == 2))
        data.previewPages = pages;
    data.mapPane = settings.value(QLatin1String(kMapPane)).toString().trimmed() == QLatin1String("1");
    data.windowGrid = settings.value(QLatin1String(kWindowGrid)).toString().trimmed() == QLatin1String("1");
    return data;
}

void CProfileStore::Save(const ProfileData& data) const
{
    QSettings settings(m_strFileName, QSettings::IniFormat);
    settings.remove(QLatin1String(kRecentGroup));
    int number = 1;
    for (const QString& path : data.recentFiles) {
        if (!path.isEmpty())
            settings.setValue(QString::fromLatin1(kRecentEntry).arg(number++), path);
    }
    if (data.previewPages != 0)
        settings.setValue(QLatin1String(kPreviewPages), data.previewPages);
    // Written only while the pane is shown, so that a file of a run that
    // never showed it stays as it was.
    if (data.mapPane)
        settings.setValue(QLatin1String(kMapPane), 1);
    else
        settings.remove(QLatin1String(kMapPane));
    if (data.windowGrid)
        settings.setValue(QLatin1String(kWindowGrid), 1);
    else
        settings.remove(QLatin1String(kWindowGrid));
    settings.sync();
}

void CProfileStore::Remove() const
{
    for (const QString& name : {m_strFileName, m_strOldFileName}) {
        if (name.isEmpty())
            continue;
        QFile::remove(name);
        // rmdir refuses a folder that still holds anything.
        QDir().rmdir(QFileInfo(name).absolutePath());
    }
}
