#ifndef VEXMIRA_TESTS_QT_TEST_HELPERS_MODAL_DIALOG_DRIVER_H
#define VEXMIRA_TESTS_QT_TEST_HELPERS_MODAL_DIALOG_DRIVER_H

#include <functional>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QVariant>

// Drives the modal dialogs of type T that the code under test opens: each is
// handed to the action as soon as it is the active modal widget, and is
// rejected afterwards if the action left it open, so that a failed check
// inside the action (QVERIFY returns from the action only) fails the test
// instead of leaving a modal loop that never ends. A modal window of any
// other kind (a stray message box, say) fails the test and is closed at
// once. Lives for one test.
template <typename T>
class ModalDialogDriver : public QObject {
public:
    explicit ModalDialogDriver(std::function<void(T&)> action) : m_action(std::move(action))
    {
        connect(&m_poll, &QTimer::timeout, this, &ModalDialogDriver::Poll);
        m_poll.start(10);
    }
    ~ModalDialogDriver() override
    {
        m_poll.stop();
        CloseLeftOpen();
    }

    // How many dialogs of type T were driven.
    int Shown() const { return m_nShown; }
    // How many modal windows of other kinds were closed.
    int Strays() const { return m_nStrays; }

private:
    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == m_current)
            return;
        auto* dialog = qobject_cast<T*>(modal);
        if (dialog == nullptr) {
            CloseStray(modal);
            return;
        }
        m_current = dialog;
        ++m_nShown;
        m_action(*dialog);
        CloseLeftOpen();
    }

    void CloseStray(QWidget* modal)
    {
        ++m_nStrays;
        const QString what =
            QStringLiteral("an unexpected modal %1 \"%2\" (%3) was shown; closed")
                .arg(QString::fromLatin1(modal->metaObject()->className()), modal->windowTitle(), StrayText(*modal));
        QTest::qFail(qPrintable(what), __FILE__, __LINE__);
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->close();
        if (modal->isVisible())
            modal->hide();
    }

    // The texts a message box carries, to tell which one it was.
    static QString StrayText(const QWidget& modal)
    {
        QStringList texts;
        for (const QObject* child : modal.findChildren<QObject*>()) {
            const QVariant text = child->property("text");
            if (text.canConvert<QString>() && !text.toString().isEmpty())
                texts << text.toString();
        }
        return texts.join(QStringLiteral(" | "));
    }

    void CloseLeftOpen()
    {
        if (m_current && m_current->isVisible()) {
            QTest::qFail("the dialog was left open; closed with Cancel", __FILE__, __LINE__);
            m_current->reject();
        }
        m_current = nullptr;
    }

    std::function<void(T&)> m_action;
    QPointer<T> m_current;
    QTimer m_poll;
    int m_nShown = 0;
    int m_nStrays = 0;
};

#endif
