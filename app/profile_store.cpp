#include "profile_store.h"

#include <utility>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

const char kOrganization[] = "Local AppWizard-Generated Applications";
const char kApplication[] = "Vexmira";
const char kRecentGroup[] = "Recent File List";
const char kRecentEntry[] = "Recent File List/File%1";
const char kPreviewPages[] = "Settings/PreviewPages";

}  // namespace

CProfileStore::CProfileStore()
    : m_strFileName(QSettings(QSettings::IniFormat, QSettings::UserScope, QLatin1String(kOrganization),
                              QLatin1String(kApplication))
                        .fileName())
{
}

CProfileStore::CProfileStore(QString fileName) : m_strFileName(std::move(fileName)) {}

ProfileData CProfileStore::Load(int recentFileCount) const
{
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
    settings.sync();
}

void CProfileStore::Remove() const
{
    const QFileInfo info(m_strFileName);
    QFile::remove(m_strFileName);
    // rmdir refuses a folder that still holds anything.
    QDir().rmdir(info.absolutePath());
}
