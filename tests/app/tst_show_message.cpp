#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "app/show_message.h"
#include "res/resource_ids.h"

class ShowMessageTest : public QObject {
    Q_OBJECT

private slots:
    void showsAWarningBoxWithOneOkButton();
    void sinkReceivesTheTextOfAStringNumber();
};

void ShowMessageTest::showsAWarningBoxWithOneOkButton()
{
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box != nullptr);
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = static_cast<int>(box->buttons().size());
        box->button(QMessageBox::Ok)->click();
    });
    ShowMessage(nullptr, AFX_IDP_FAILED_TO_CREATE_DOC);
    QCOMPARE(caption, QStringLiteral("Vexmira"));
    QCOMPARE(text, QString::fromUtf8("Imposible crear el documento vacío."));
    QCOMPARE(icon, QMessageBox::Warning);
    QCOMPARE(buttons, 1);
}

void ShowMessageTest::sinkReceivesTheTextOfAStringNumber()
{
    QStringList seen;
    const MessageSink previous = SetMessageSink([&](QWidget*, const QString& t) { seen << t; });
    ShowMessage(nullptr, AFX_IDP_FAILED_TO_START_PRINT);
    ShowMessage(nullptr, QStringLiteral("directo"));
    SetMessageSink(previous);
    QCOMPARE(seen, (QStringList{QString::fromUtf8("Imposible iniciar impresión."), QStringLiteral("directo")}));
}

QTEST_MAIN(ShowMessageTest)
#include "tst_show_message.moc"
