#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "app/about_box.h"

class AboutBoxTest : public QObject {
    Q_OBJECT

private slots:
    void showsCaptionTextAndButton();
    void closes_data();
    void closes();
};

void AboutBoxTest::showsCaptionTextAndButton()
{
    CAboutBox box;
    QCOMPARE(box.windowTitle(), QStringLiteral("&Acerca de Vexmira..."));
    QStringList texts;
    bool hasIcon = false;
    for (QLabel* label : box.findChildren<QLabel*>()) {
        if (!label->text().isEmpty())
            texts << label->text();
        hasIcon = hasIcon || !label->pixmap().isNull();
    }
    QCOMPARE(texts, QStringList{QString::fromUtf8("Vexmira Versión 1.0")});
    QVERIFY(hasIcon);
    QCOMPARE(box.OkButton()->text(), QStringLiteral("Aceptar"));
    QVERIFY(box.OkButton()->isDefault());
}

void AboutBoxTest::closes_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    QTest::newRow("Enter") << "enter" << int(QDialog::Accepted);
    QTest::newRow("Esc") << "escape" << int(QDialog::Rejected);
    QTest::newRow("Aceptar") << "button" << int(QDialog::Accepted);
    QTest::newRow("close box") << "close" << int(QDialog::Rejected);
}

void AboutBoxTest::closes()
{
    QFETCH(QString, how);
    QFETCH(int, result);
    QWidget owner;
    owner.setGeometry(100, 100, 700, 500);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));

    CAboutBox box(&owner);
    bool modal = false;
    QPoint offCentre;
    QTimer::singleShot(0, &box, [&] {
        modal = QApplication::activeModalWidget() == &box;
        offCentre = box.frameGeometry().center() - owner.frameGeometry().center();
        if (how == QLatin1String("enter"))
            QTest::keyClick(&box, Qt::Key_Return);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(&box, Qt::Key_Escape);
        else if (how == QLatin1String("button"))
            box.OkButton()->click();
        else
            box.close();
    });
    QCOMPARE(box.exec(), result);
    QVERIFY(modal);
    QVERIFY(!box.isVisible());
    QVERIFY2(offCentre.manhattanLength() <= 4,
             qPrintable(QStringLiteral("%1,%2").arg(offCentre.x()).arg(offCentre.y())));
}

QTEST_MAIN(AboutBoxTest)
#include "tst_about_box.moc"
