/*
 * Drives CVexmiraApp through start-up, command-line handling and exit against a settings INI file
 * kept in a fresh temporary folder for each test, with a factory that hands the app an empty
 * QMainWindow as its frame. init points QSettings' user-scope INI path into that folder and
 * creates a MessageCatcher, so each message the app would show is collected in m_catcher->texts.
 * cleanup ends the catcher before the folder is deleted. Each test builds the app with MakeApp,
 * calls InitInstance or Run with an argument list, and then checks the window, the document, the
 * recent-file list, the preview-page count and what ExitInstance left in the file.
 */
#include <memory>
#include <optional>

#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "app/profile_store.h"
#include "app/vexmira_app.h"
#include "app/vexmira_doc.h"
#include "tests/qt_test_helpers/ui_test_helpers.h"

// Start-up and exit of the application with the settings file in a
// temporary folder and a plain window standing in for the main frame.
class AppStartTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstStartCreatesTheFileAndExitWritesNothing();
    void recentFilesAndPreviewPagesSurviveARun();
    void recentListIsRewrittenFromScratch();
    void previewPagesWrittenOnlyWhenSet();
    void unregisterRemovesTheSettings_data();
    void unregisterRemovesTheSettings();
    void unregisterKeepsAnOrganisationFolderInUse();
    void settingsFromTheOldFolderMoveAtStart_data();
    void settingsFromTheOldFolderMoveAtStart();
    void unregisterRemovesTheOldSettingsToo();
    void damagedFileGivesDefaults_data();
    void damagedFileGivesDefaults();
    void unusableSettingsFileGivesDefaultsSilently();
    void damagedHeaderReadsTheSameEveryTime_data();
    void damagedHeaderReadsTheSameEveryTime();
    void startWithAFileOpensIt_data();
    void startWithAFileOpensIt();
    void startThatEndsAtOnceGivesItsExitStatus_data();
    void startThatEndsAtOnceGivesItsExitStatus();
    void startWithAMissingFileEndsWithoutAWindow();
    void printRequestPrintsWithoutShowingTheWindow_data();
    void printRequestPrintsWithoutShowingTheWindow();
    void ddeStartsAsNew();
    void newReusesDocumentAndWindow();
    void frameThatCannotBeCreatedEndsTheStart();

private:
    QString OrganisationFolder() const;
    QString SettingsFile() const;
    QString OldFolder() const;
    QString OldSettingsFile() const;
    std::unique_ptr<CVexmiraApp> MakeApp();
    void WriteSettings(const QByteArray& content);
    QString ReadSettings() const;

    // Recreated for each test; resetting it deletes the folder and every settings file written
    // under it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Optional so that init can build a new catcher for each test and cleanup can end it before
    // the folder goes.
    std::optional<MessageCatcher> m_catcher;
};

void AppStartTest::initTestCase()
{
    // Set once for the whole run so that standard locations resolve to test-only folders, not the
    // user's own.
    QStandardPaths::setTestModeEnabled(true);
}

void AppStartTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Must run before any CVexmiraApp is built, because MakeApp checks that the store's file name
    // lies under <tmp>/config/vexmira.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir->filePath(QStringLiteral("config")));
    m_catcher.emplace();
}

void AppStartTest::cleanup()
{
    // The catcher is dropped first and the folder second.
    m_catcher.reset();
    m_dir.reset();
}

QString AppStartTest::OrganisationFolder() const
{
    return m_dir->filePath(QStringLiteral("config/vexmira"));
}

QString AppStartTest::SettingsFile() const
{
    return OrganisationFolder() + QStringLiteral("/Vexmira.ini");
}

// The tests below show that the app moves settings out of this folder at start and also removes
// them on unregister.
QString AppStartTest::OldFolder() const
{
    return m_dir->filePath(QStringLiteral("config/Local AppWizard-Generated Applications"));
}

QString AppStartTest::OldSettingsFile() const
{
    return OldFolder() + QStringLiteral("/Vexmira.ini");
}

std::unique_ptr<CVexmiraApp> AppStartTest::MakeApp()
{
    // The factory receives the app and its document and returns the window used as the main frame.
    auto app = std::make_unique<CVexmiraApp>([](CVexmiraApp&, CVexmiraDoc&) { return new QMainWindow; });
    // QCOMPARE returns from the function it is in, which cannot be done in a function returning
    // unique_ptr. Wrapping the checks in a void lambda lets them fail the test while MakeApp still
    // returns the app.
    [&] {
        QCOMPARE(app->ProfileStore().FileName(), SettingsFile());
        QCOMPARE(app->ProfileStore().OldFileName(), OldSettingsFile());
    }();
    return app;
}

void AppStartTest::WriteSettings(const QByteArray& content)
{
    // mkpath also succeeds when the folder already exists.
    QVERIFY(QDir().mkpath(OrganisationFolder()));
    QFile file(SettingsFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Checks that every byte was written. The file closes at the end of the scope, before any app
    // reads it.
    QCOMPARE(file.write(content), content.size());
}

QString AppStartTest::ReadSettings() const
{
    QFile file(SettingsFile());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
}

// On a first start Vexmira.ini is created. An exit that changed nothing leaves it without a single
// key, and no message appears.
void AppStartTest::firstStartCreatesTheFileAndExitWritesNothing()
{
    auto app = MakeApp();
    QVERIFY(app->InitInstance({}));
    QVERIFY(QFile::exists(SettingsFile()));
    QVERIFY(app->GetMainWnd() != nullptr);
    QVERIFY(app->GetMainWnd()->isVisible());
    // The empty document gets the default title and no path.
    QCOMPARE(app->GetDocument()->GetTitle(), QString::fromUtf8("Sin título"));
    QVERIFY(app->GetDocument()->GetPathName().isEmpty());
    app->GetMainWnd()->close();
    QCOMPARE(app->ExitInstance(0), 0);
    const QSettings stored(SettingsFile(), QSettings::IniFormat);
    QCOMPARE(stored.allKeys(), QStringList());
    QVERIFY(m_catcher->texts.isEmpty());
}

void AppStartTest::recentFilesAndPreviewPagesSurviveARun()
{
    {
        // Scoped so that the QSettings destructor writes the values to disk before the app reads
        // the file.
        QSettings stored(SettingsFile(), QSettings::IniFormat);
        // The comma checks that the path comes back as one string rather than being split into a
        // list.
        stored.setValue(QStringLiteral("Recent File List/File1"), QStringLiteral("/datos/a, b.txt"));
        stored.setValue(QStringLiteral("Recent File List/File2"), QStringLiteral("/datos/c.txt"));
        stored.setValue(QStringLiteral("Settings/PreviewPages"), 2);
    }
    auto app = MakeApp();
    QVERIFY(app->InitInstance({}));
    QCOMPARE(app->RecentFiles().Entries(), (QStringList{"/datos/a, b.txt", "/datos/c.txt"}));
    QCOMPARE(app->PreviewPages(), 2u);
    app->ExitInstance(0);
    const QSettings stored(SettingsFile(), QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("Recent File List/File1")).toString(), QStringLiteral("/datos/a, b.txt"));
    QCOMPARE(stored.value(QStringLiteral("Recent File List/File2")).toString(), QStringLiteral("/datos/c.txt"));
    // Only the loaded entries are written back, with no empty File3.
    QVERIFY(!stored.contains(QStringLiteral("Recent File List/File3")));
    QCOMPARE(stored.value(QStringLiteral("Settings/PreviewPages")).toUInt(), 2u);
}

void AppStartTest::recentListIsRewrittenFromScratch()
{
    // %20 is how QSettings encodes spaces in INI group names, so this is the group the app reads.
    // The missing File2 does not stop reading, because File3 still loads, but File9 is not among
    // the loaded entries.
    WriteSettings("[Recent%20File%20List]\nFile1=/x/uno\nFile3=/x/tres\nFile9=/x/nueve\n");
    auto app = MakeApp();
    QVERIFY(app->InitInstance({}));
    QCOMPARE(app->RecentFiles().Entries(), (QStringList{"/x/uno", "/x/tres"}));
    app->ExitInstance(0);
    const QSettings stored(SettingsFile(), QSettings::IniFormat);
    // The whole group is rewritten from the list: the old File3 and File9 keys disappear and
    // /x/tres moves to File2. No Settings key appears because PreviewPages was never set.
    QCOMPARE(stored.allKeys(), (QStringList{"Recent File List/File1", "Recent File List/File2"}));
    QCOMPARE(stored.value(QStringLiteral("Recent File List/File2")).toString(), QStringLiteral("/x/tres"));
}

// Unlike an untouched exit, a call to SetPreviewPages makes the key reach the file. toString
// checks that it is stored as the plain text 1.
void AppStartTest::previewPagesWrittenOnlyWhenSet()
{
    auto app = MakeApp();
    QVERIFY(app->InitInstance({}));
    app->SetPreviewPages(1);
    app->ExitInstance(0);
    const QSettings stored(SettingsFile(), QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("Settings/PreviewPages")).toString(), QStringLiteral("1"));
}

void AppStartTest::unregisterRemovesTheSettings_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("messages");
    // Switches are given with / and -, in mixed case. With the embedding switch the confirmation
    // message is not shown.
    QTest::newRow("unregister") << QStringList{"/Unregister"} << 1;
    QTest::newRow("unregserver with embedding") << QStringList{"-unregserver", "/EMBEDDING"} << 0;
}

void AppStartTest::unregisterRemovesTheSettings()
{
    QFETCH(QStringList, args);
    QFETCH(int, messages);
    WriteSettings("[Recent%20File%20List]\nFile1=/x/uno\n");
    auto app = MakeApp();
    // After unregistering, InitInstance returns false and no window is made, yet ExitInstance
    // still returns 0.
    QVERIFY(!app->InitInstance(args));
    QVERIFY(app->GetMainWnd() == nullptr);
    QCOMPARE(app->ExitInstance(0), 0);
    QVERIFY(!QFile::exists(SettingsFile()));
    // The organisation folder, left empty, is removed as well.
    QVERIFY(!QFileInfo::exists(OrganisationFolder()));
    QCOMPARE(m_catcher->texts.size(), messages);
    if (messages == 1) {
        QCOMPARE(m_catcher->texts.first(),
                 QString::fromUtf8("Se quitaron las entradas del Registro del sistema y eliminaron "
                                   "los archivos INI (si existían)."));
    }
}

void AppStartTest::unregisterKeepsAnOrganisationFolderInUse()
{
    // Creates an empty Vexmira.ini. The second file beside it must keep the folder from being
    // removed.
    WriteSettings({});
    const QString other = MakeFile(*m_dir, QStringLiteral("config/vexmira/Otro.ini"));
    auto app = MakeApp();
    QVERIFY(!app->InitInstance({QStringLiteral("/unregister")}));
    app->ExitInstance(0);
    QVERIFY(!QFile::exists(SettingsFile()));
    QVERIFY(QFile::exists(other));
}

void AppStartTest::settingsFromTheOldFolderMoveAtStart_data()
{
    QTest::addColumn<QByteArray>("otherProgram");  // another file in the old folder, if any
    QTest::addColumn<QByteArray>("current");       // a settings file already in the new place, if any
    QTest::addColumn<QStringList>("recent");
    QTest::addColumn<uint>("previewPages");
    QTest::addColumn<bool>("oldFileStays");
    QTest::newRow("old folder of its own")
        << QByteArray() << QByteArray() << QStringList{"/datos/a.txt", "/datos/b.txt"} << 2u << false;
    // The old folder was named after the wizard, not the program: others
    // may have their files there too.
    QTest::newRow("old folder shared") << QByteArray("[Settings]\nX=1\n") << QByteArray()
                                       << QStringList{"/datos/a.txt", "/datos/b.txt"} << 2u << false;
    // An existing file in the new place wins: its single entry loads, PreviewPages stays at the
    // default 0, and the old file is left in place.
    QTest::newRow("new file already there") << QByteArray() << QByteArray("[Recent%20File%20List]\nFile1=/nuevo.txt\n")
                                            << QStringList{"/nuevo.txt"} << 0u << true;
}

// The old file's values are used and the file disappears, unless a new file already exists. The
// old folder is removed only when nothing is left in it.
void AppStartTest::settingsFromTheOldFolderMoveAtStart()
{
    QFETCH(QByteArray, otherProgram);
    QFETCH(QByteArray, current);
    QFETCH(QStringList, recent);
    QFETCH(uint, previewPages);
    QFETCH(bool, oldFileStays);
    const QByteArray old(
        "[Recent%20File%20List]\nFile1=/datos/a.txt\nFile2=/datos/b.txt\n\n"
        "[Settings]\nPreviewPages=2\n");
    MakeFile(*m_dir, QStringLiteral("config/Local AppWizard-Generated Applications/Vexmira.ini"), old);
    const QString other =
        otherProgram.isEmpty()
            ? QString()
            : MakeFile(*m_dir, QStringLiteral("config/Local AppWizard-Generated Applications/Otro.ini"), otherProgram);
    if (!current.isEmpty())
        WriteSettings(current);

    auto app = MakeApp();
    QVERIFY(app->InitInstance({}));
    QCOMPARE(app->RecentFiles().Entries(), recent);
    QCOMPARE(app->PreviewPages(), previewPages);
    QCOMPARE(QFile::exists(OldSettingsFile()), oldFileStays);
    // The old folder survives if the old file stayed or another program's file is still in it.
    QCOMPARE(QFileInfo::exists(OldFolder()), oldFileStays || !other.isEmpty());
    if (!other.isEmpty())
        QVERIFY(QFile::exists(other));
    app->ExitInstance(0);
    const QSettings stored(SettingsFile(), QSettings::IniFormat);
    // After exit the new file holds whichever list was loaded.
    QCOMPARE(stored.value(QStringLiteral("Recent File List/File1")).toString(), recent.first());
    QVERIFY(m_catcher->texts.isEmpty());
}

void AppStartTest::unregisterRemovesTheOldSettingsToo()
{
    WriteSettings("[Recent%20File%20List]\nFile1=/x/nuevo\n");
    MakeFile(*m_dir, QStringLiteral("config/Local AppWizard-Generated Applications/Vexmira.ini"),
             "[Recent%20File%20List]\nFile1=/x/viejo\n");
    auto app = MakeApp();
    // Unregister with both files present must remove both files and both folders.
    QVERIFY(!app->InitInstance({QStringLiteral("/unregister"), QStringLiteral("/embedding")}));
    app->ExitInstance(0);
    for (const QString& path : {SettingsFile(), OrganisationFolder(), OldSettingsFile(), OldFolder()})
        QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
}

void AppStartTest::damagedFileGivesDefaults_data()
{
    QTest::addColumn<QByteArray>("content");
    // Binary bytes with a NUL inside. sizeof minus one drops only the terminating NUL, whereas
    // building from a plain char pointer would stop at the first NUL.
    static const char garbage[] = "\x00\xff\xfe[[[=\n\x01\x02=\xff";
    QTest::newRow("binary garbage") << QByteArray(garbage, sizeof(garbage) - 1);
    QTest::newRow("bad preview pages") << QByteArray("[Settings]\nPreviewPages=muchas\n");
    // Even a value that parses as a number must give the default when it is this large.
    QTest::newRow("huge preview pages") << QByteArray("[Settings]\nPreviewPages=4294967295\n");
    QTest::newRow("unterminated section") << QByteArray("[Recent File List\nFile1=\n");
}

// Every row must start normally, with PreviewPages at 0 and no message shown.
void AppStartTest::damagedFileGivesDefaults()
{
    QFETCH(QByteArray, content);
    WriteSettings(content);
    auto app = MakeApp();
    QVERIFY(app->InitInstance({}));
    QCOMPARE(app->PreviewPages(), 0u);
    app->ExitInstance(0);
    QVERIFY(m_catcher->texts.isEmpty());
}

void AppStartTest::unusableSettingsFileGivesDefaultsSilently()
{
    // mkpath creates a folder where the settings file belongs, so the file can be neither read nor
    // written.
    QVERIFY(QDir().mkpath(SettingsFile()));
    auto app = MakeApp();
    QVERIFY(app->InitInstance({}));
    QVERIFY(app->RecentFiles().IsEmpty());
    // Gives the exit something to write. The write fails quietly, ExitInstance still returns 0,
    // and the folder stays as it is.
    app->AddToRecentFileList(QStringLiteral("/x/uno"));
    QCOMPARE(app->ExitInstance(0), 0);
    QVERIFY(QFileInfo(SettingsFile()).isDir());
    QVERIFY(m_catcher->texts.isEmpty());
}

void AppStartTest::damagedHeaderReadsTheSameEveryTime_data()
{
    QTest::addColumn<QByteArray>("content");
    // Each row spoils the first header in a different way but leaves [Settings] intact.
    QTest::newRow("first header without its bracket")
        << QByteArray("[Recent File List\nFile1=/x/uno\n[Settings]\nPreviewPages=2\n");
    QTest::newRow("first header with two brackets")
        << QByteArray("[Recent File List]]\nFile1=/x/uno\n[Settings]\nPreviewPages=2\n");
    QTest::newRow("garbage line before the first header")
        << QByteArray("[[\n[Recent File List]\nFile1=/x/uno\n[Settings]\nPreviewPages=2\n");
}

void AppStartTest::damagedHeaderReadsTheSameEveryTime()
{
    QFETCH(QByteArray, content);
    WriteSettings(content);
    // The store first, then the program: both read what can be read.
    const ProfileData first = CProfileStore(SettingsFile()).Load(CVexmiraApp::kRecentFileCount);
    auto app = MakeApp();
    QVERIFY(app->InitInstance({}));
    const ProfileData again = CProfileStore(SettingsFile()).Load(CVexmiraApp::kRecentFileCount);
    for (const ProfileData& data : {first, again}) {
        QCOMPARE(data.previewPages, 2u);
        QCOMPARE(data.recentFiles.size(), 1);
        // Only the ending is compared, so the value may carry extra text before /x/uno.
        QVERIFY(data.recentFiles.first().endsWith(QStringLiteral("/x/uno")));
    }
    // The app's list must equal exactly what the store alone reads.
    QCOMPARE(app->RecentFiles().Entries(), first.recentFiles);
    QCOMPARE(app->PreviewPages(), 2u);
    QVERIFY(m_catcher->texts.isEmpty());
}

void AppStartTest::startWithAFileOpensIt_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("argument");
    // %1 becomes the file's full path. It is passed bare, with quotes inside the name, or wrapped
    // in quotes with or without trailing text.
    QTest::newRow("plain name") << "prueba.xyz"
                                << "%1";
    QTest::newRow("double quotes in the name") << "informe \"final\".txt"
                                               << "%1";
    QTest::newRow("only a leading quote in the name") << "\"abierto.txt"
                                                      << "%1";
    QTest::newRow("name in quotes") << "prueba.xyz"
                                    << "\"%1\"";
    QTest::newRow("name in quotes with more after") << "prueba.xyz"
                                                    << "\"%1\" resto";
}

void AppStartTest::startWithAFileOpensIt()
{
    QFETCH(QString, fileName);
    QFETCH(QString, argument);
    const QString path = MakeFile(*m_dir, fileName, "contenido");
    auto app = MakeApp();
    // Passed as a single argument, so quotes and spaces inside it must be handled by the app.
    QVERIFY(app->InitInstance({argument.arg(path)}));
    QVERIFY(!app->StartFailed());
    // The title is the bare file name, while the path and the first recent entry are the full
    // path.
    QCOMPARE(app->GetDocument()->GetTitle(), fileName);
    QCOMPARE(app->GetDocument()->GetPathName(), path);
    QVERIFY(app->GetMainWnd()->isVisible());
    QCOMPARE(app->RecentFiles()[0], path);
    QVERIFY(m_catcher->texts.isEmpty());
}

void AppStartTest::startThatEndsAtOnceGivesItsExitStatus_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("printFails");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    const QString notFound = QString::fromUtf8("No se encontró %1.");
    QTest::newRow("missing file") << QStringList{"DIR/falta.txt"} << false << 1 << notFound.arg("DIR/falta.txt");
    // A folder given as the file gives the access-denied message instead of not-found.
    QTest::newRow("a folder") << QStringList{"DIR/carpeta"} << false << 1
                              << QString::fromUtf8("Acceso denegado a %1.").arg("DIR/carpeta");
    QTest::newRow("print a missing file")
        << QStringList{"/p", "DIR/falta.txt"} << false << 1 << notFound.arg("DIR/falta.txt");
    QTest::newRow("print without a file name")
        << QStringList{"/p"} << false << 1 << QString::fromUtf8("Falta el nombre del archivo que se debe imprimir.");
    QTest::newRow("print to without a file name")
        << QStringList{"/pt"} << false << 1 << QString::fromUtf8("Falta el nombre del archivo que se debe imprimir.");
    // For this row the slot below calls OnPrintDirectFailed, which must make the status 1 without
    // adding a message.
    QTest::newRow("print that fails") << QStringList{"/pt", "DIR/dibujo", "nadie"} << true << 1 << QString();
    QTest::newRow("print") << QStringList{"/p", "DIR/dibujo"} << false << 0 << QString();
    QTest::newRow("unregister") << QStringList{"/unregister", "/embedding"} << false << 0 << QString();
    // The first switch differs from /Unregister by one non-ASCII letter, so it must not count as
    // unregister. The missing file is then reported.
    QTest::newRow("long s is no unregister")
        << QStringList{"/Unregi\u017fter", "DIR/falta.txt"} << false << 1 << notFound.arg("DIR/falta.txt");
    // --help ends at once with 0, so the missing file after it is never opened.
    QTest::newRow("help") << QStringList{"--help", "DIR/falta.txt"} << false << 0 << QString();
    QTest::newRow("version") << QStringList{"--version"} << false << 0 << QString();
}

void AppStartTest::startThatEndsAtOnceGivesItsExitStatus()
{
    QFETCH(QStringList, args);
    QFETCH(bool, printFails);
    QFETCH(int, status);
    QFETCH(QString, message);
    // The folder and file used by the carpeta and dibujo rows.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("carpeta")));
    MakeFile(*m_dir, QStringLiteral("dibujo"));
    // Replaces DIR in every argument and in the expected message with the temporary folder's path.
    args.replaceInStrings(QStringLiteral("DIR"), m_dir->path());
    message.replace(QStringLiteral("DIR"), m_dir->path());
    auto app = MakeApp();
    // The lambda captures app and printFails by reference; both outlive Run.
    connect(app.get(), &CVexmiraApp::printDirectRequested, this, [&] {
        if (printFails)
            app->OnPrintDirectFailed();
    });
    // Run performs start and exit in one call and returns the exit status. No window may remain
    // afterwards.
    QCOMPARE(app->Run(args), status);
    QVERIFY(app->GetMainWnd() == nullptr);
    // Exactly one message when one is expected, otherwise none.
    QCOMPARE(m_catcher->texts, message.isEmpty() ? QStringList() : QStringList{message});
}

void AppStartTest::startWithAMissingFileEndsWithoutAWindow()
{
    const QString path = m_dir->filePath(QStringLiteral("falta.txt"));
    auto app = MakeApp();
    QVERIFY(!app->InitInstance({path}));
    // The failed start is recorded. A setting changed afterwards must still be saved by
    // ExitInstance.
    QVERIFY(app->StartFailed());
    QVERIFY(app->GetMainWnd() == nullptr);
    QCOMPARE(m_catcher->texts, QStringList{QString::fromUtf8("No se encontró %1.").arg(path)});
    app->SetPreviewPages(2);
    app->ExitInstance(0);
    const QSettings stored(SettingsFile(), QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("Settings/PreviewPages")).toUInt(), 2u);
}

void AppStartTest::printRequestPrintsWithoutShowingTheWindow_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("printer");
    QTest::newRow("print") << QStringList{"/p", "FILE"} << QString();
    // /pt carries a printer, a driver and a port. The signal's first argument is the printer name,
    // which is empty for /p.
    QTest::newRow("print to") << QStringList{"/pt", "FILE", "laser", "drv", "port"} << QStringLiteral("laser");
}

void AppStartTest::printRequestPrintsWithoutShowingTheWindow()
{
    QFETCH(QStringList, args);
    QFETCH(QString, printer);
    const QString path = MakeFile(*m_dir, QStringLiteral("dibujo"));
    // Replaces FILE at index 1 with the real file.
    args.replace(1, path);
    auto app = MakeApp();
    QSignalSpy spy(app.get(), &CVexmiraApp::printDirectRequested);
    bool windowShown = false;
    // Records whether the window was visible at the moment the print request fired.
    connect(app.get(), &CVexmiraApp::printDirectRequested, this,
            [&] { windowShown = app->GetMainWnd() != nullptr && app->GetMainWnd()->isVisible(); });
    // InitInstance returns false because the program ends after printing. The printed file still
    // enters the recent list.
    QVERIFY(!app->InitInstance(args));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().first().toString(), printer);
    QVERIFY(!windowShown);
    QCOMPARE(app->RecentFiles()[0], path);
}

void AppStartTest::ddeStartsAsNew()
{
    auto app = MakeApp();
    // /dde starts with a new empty document, just as a start without arguments does.
    QVERIFY(app->InitInstance({QStringLiteral("/dde")}));
    QVERIFY(app->GetMainWnd() != nullptr);
    QCOMPARE(app->GetDocument()->GetTitle(), QString::fromUtf8("Sin título"));
}

void AppStartTest::newReusesDocumentAndWindow()
{
    auto app = MakeApp();
    QVERIFY(app->InitInstance({}));
    QMainWindow* window = app->GetMainWnd();
    CVexmiraDoc* doc = app->GetDocument();
    // A different title first, so that the reset to the default title can be seen.
    doc->SetTitle(QStringLiteral("otro"));
    QSignalSpy spy(doc, &CVexmiraDoc::documentChanged);
    // New must reset the same document and keep the same window rather than create new ones,
    // emitting documentChanged at least once.
    app->OnFileNew();
    QVERIFY(spy.count() >= 1);
    QCOMPARE(app->GetMainWnd(), window);
    QCOMPARE(app->GetDocument(), doc);
    QCOMPARE(doc->GetTitle(), QString::fromUtf8("Sin título"));
}

void AppStartTest::frameThatCannotBeCreatedEndsTheStart()
{
    // Built directly because the factory differs from MakeApp's. A factory returning nullptr must
    // end the start with one message and no window.
    CVexmiraApp app([](CVexmiraApp&, CVexmiraDoc&) { return nullptr; });
    QVERIFY(!app.InitInstance({}));
    QVERIFY(app.GetMainWnd() == nullptr);
    QCOMPARE(m_catcher->texts, QStringList{QString::fromUtf8("Imposible crear el documento vacío.")});
}

// QTEST_MAIN creates the application and runs every private slot in turn, calling init before each
// test and cleanup after it.
QTEST_MAIN(AppStartTest)
#include "tst_app_start.moc"
