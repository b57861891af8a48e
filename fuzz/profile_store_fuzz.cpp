// The settings file: whatever a hand-edited file holds, reading gives at
// most four recent files, none empty, and a page count of 0, 1 or 2; and
// what the program writes back reads back the same.
#include <cstdint>
#include <string>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/profile_store.h"
#include "fuzz/fuzz_input.h"

namespace {

constexpr int kRecentFiles = 4;

// A new name for every file: the settings class keeps files it has read in
// a cache that a rewrite within the same second can hide.
QString NextFileName(const QTemporaryDir& dir)
{
    static int number = 0;
    return dir.filePath(QStringLiteral("profile-%1.ini").arg(++number));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        vexmira_fuzz::Finding("no temporary folder");

    const QString readName = NextFileName(dir);
    {
        QFile file(readName);
        if (!file.open(QIODevice::WriteOnly))
            vexmira_fuzz::Finding("cannot write " + readName.toStdString());
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    const ProfileData loaded = CProfileStore(readName).Load(kRecentFiles);
    QFile::remove(readName);

    if (loaded.recentFiles.size() > kRecentFiles)
        vexmira_fuzz::Finding("more recent files than asked for");
    for (const QString& path : loaded.recentFiles) {
        if (path.isEmpty())
            vexmira_fuzz::Finding("an empty recent file");
    }
    if (loaded.previewPages > 2)
        vexmira_fuzz::Finding("a page count of " + std::to_string(loaded.previewPages));

    const QString writeName = NextFileName(dir);
    const CProfileStore store(writeName);
    store.Save(loaded);
    const ProfileData reread = store.Load(kRecentFiles);
    QFile::remove(writeName);
    if (reread.recentFiles != loaded.recentFiles || reread.previewPages != loaded.previewPages)
        vexmira_fuzz::Finding("the saved settings read back differently: \"" +
                              loaded.recentFiles.join(QLatin1Char('|')).toStdString() + "\" became \"" +
                              reread.recentFiles.join(QLatin1Char('|')).toStdString() + "\"");
    return 0;
}
