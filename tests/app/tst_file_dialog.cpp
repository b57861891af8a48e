/*
 * Exercises CFileDialog on a temporary folder. A save dialog must refuse names in folders that do
 * not exist, the open dialog's detail columns must show Spanish text that fits, and opening and
 * closing dialogs must write nothing into the settings location. init points both INI and native
 * user-scope settings into <tmp>/config and creates a MessageCatcher, so the refusal message is
 * collected rather than shown. initTestCase installs the program's translations once for the whole
 * run.
 */
#include <memory>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include "app/file_dialog.h"
#include "app/vexmira_app.h"
#include "tests/qt_test_helpers/ui_test_helpers.h"

// The program's file dialogs, on a temporary folder.
class FileDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void saveRefusesAFolderThatDoesNotExist_data();
    void saveRefusesAFolderThatDoesNotExist();
    void columnsReadInSpanishAndWhole();
    void dialogsLeaveNoStateBehind();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::optional<MessageCatcher> m_catcher;
};

void FileDialogTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    CVexmiraApp::InstallTranslations();
}

void FileDialogTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir->filePath(QStringLiteral("config")));
    // Native settings are redirected too, so anything a dialog stores that way lands where
    // dialogsLeaveNoStateBehind looks.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir->filePath(QStringLiteral("config")));
    m_catcher.emplace();
}

void FileDialogTest::cleanup()
{
    m_catcher.reset();
    m_dir.reset();
}

void FileDialogTest::saveRefusesAFolderThatDoesNotExist_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("missingFolder");
    // missingFolder is the folder named in the refusal, which is the file's whole parent folder.
    // For two missing levels that is falta/otra, not just falta.
    QTest::newRow("existing folder") << "nuevo.txt" << true << "";
    QTest::newRow("missing folder") << "falta/nuevo.txt" << false << "falta";
    QTest::newRow("missing folder two deep") << "falta/otra/nuevo.txt" << false << "falta/otra";
    // An existing file used as a folder counts as a missing folder.
    QTest::newRow("a file taken for a folder") << "archivo/nuevo.txt" << false << "archivo";
}

void FileDialogTest::saveRefusesAFolderThatDoesNotExist()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QFETCH(QString, missingFolder);
    MakeFile(*m_dir, QStringLiteral("archivo"), "x");
    CFileDialog dialog(nullptr, QFileDialog::AcceptSave);
    dialog.setDirectory(m_dir->path());
    dialog.selectFile(m_dir->filePath(name));
    dialog.show();
    // A refused accept leaves the dialog open, so visibility tells refusal from acceptance. reject
    // at the end closes it in either case.
    dialog.accept();
    QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
    QCOMPARE(dialog.isVisible(), !accepted);
    if (accepted) {
        QVERIFY(m_catcher->texts.isEmpty());
        QCOMPARE(dialog.selectedFiles(), QStringList{m_dir->filePath(name)});
    } else {
        QCOMPARE(m_catcher->texts,
                 QStringList{QString::fromUtf8("%1\nLa carpeta no existe. Compruebe que la ruta es correcta.")
                                 .arg(m_dir->filePath(missingFolder))});
    }
    dialog.reject();
}

void FileDialogTest::columnsReadInSpanishAndWhole()
{
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("carpeta")));
    MakeFile(*m_dir, QStringLiteral("uno"), "1");
    MakeFile(*m_dir, QStringLiteral("dos"), "22");
    MakeFile(*m_dir, QStringLiteral("grande"), QByteArray(1536, 'x'));
    CFileDialog dialog(nullptr, QFileDialog::AcceptOpen);
    dialog.setDirectory(m_dir->path());
    dialog.show();
    // Finds the details view by its object name; findChild returns null if no such child exists.
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    QVERIFY(view != nullptr);
    QAbstractItemModel* model = view->model();
    // QTRY_COMPARE retries until the model has listed the folder and three files, since the rows
    // may arrive after show.
    QTRY_COMPARE(model->rowCount(view->rootIndex()), 4);

    QHash<QString, QStringList> rows;
    for (int row = 0; row < 4; ++row) {
        QStringList cells;
        for (int column = 0; column < 4; ++column)
            cells << model->index(row, column, view->rootIndex()).data().toString();
        // Rows are keyed by the name in column 0, so the order of the rows does not matter.
        rows.insert(cells.first(), cells);
    }
    // A folder has an empty size and the type Carpeta.
    QCOMPARE(rows.value(QStringLiteral("carpeta")).mid(1, 2), (QStringList{QString(), QStringLiteral("Carpeta")}));
    QCOMPARE(rows.value(QStringLiteral("uno")).at(1), QStringLiteral("1 byte"));
    QCOMPARE(rows.value(QStringLiteral("dos")).at(1), QStringLiteral("2 bytes"));
    // 1536 bytes is 1536 / 1024 = 1.5 kB, written with the Spanish decimal comma.
    QCOMPARE(rows.value(QStringLiteral("grande")).at(1), QStringLiteral("1,5 kB"));
    const QDateTime modified = QFileInfo(m_dir->filePath(QStringLiteral("uno"))).lastModified();
    // The date column must match the Spanish short date and time format for the file's
    // modification time.
    QCOMPARE(rows.value(QStringLiteral("uno")).at(3),
             QLocale(QLocale::Spanish, QLocale::Spain).toString(modified, QLocale::ShortFormat));

    // Every cell and every heading fits its column.
    const QFontMetrics metrics(view->font());
    QHeaderView* header = view->header();
    // Columns 1 to 3 are checked; the name column is not.
    for (int column = 1; column < 4; ++column) {
        const QString heading = model->headerData(column, Qt::Horizontal).toString();
        QVERIFY2(metrics.horizontalAdvance(heading) < header->sectionSize(column), qPrintable(heading));
        for (const QStringList& cells : std::as_const(rows))
            QVERIFY2(metrics.horizontalAdvance(cells.at(column)) < header->sectionSize(column),
                     qPrintable(cells.at(column)));
    }
    // The last column must end inside the viewport, so none of it is scrolled out of view.
    QVERIFY(header->sectionViewportPosition(3) + header->sectionSize(3) <= view->viewport()->width());
    dialog.reject();
}

void FileDialogTest::dialogsLeaveNoStateBehind()
{
    const QString config = m_dir->filePath(QStringLiteral("config"));
    QVERIFY(QDir().mkpath(config));
    for (QFileDialog::AcceptMode mode : {QFileDialog::AcceptOpen, QFileDialog::AcceptSave}) {
        CFileDialog dialog(nullptr, mode);
        dialog.setDirectory(m_dir->path());
        dialog.show();
        dialog.reject();
    }
    // The config folder must stay empty for both modes, hidden entries included.
    QCOMPARE(QDir(config).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

QTEST_MAIN(FileDialogTest)
#include "tst_file_dialog.moc"
