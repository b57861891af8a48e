#ifndef VEXMIRA_TESTS_QT_TEST_HELPERS_MODAL_DIALOG_DRIVER_H
#define VEXMIRA_TESTS_QT_TEST_HELPERS_MODAL_DIALOG_DRIVER_H

#include <functional>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

// Drives the modal dialogs of type T that the code under test opens: each is
// handed to the action as soon as it is the active modal widget, and is
// rejected afterwards if the action left it open, so that a failed check
// inside the action (QVERIFY returns from the action only) fails the test
// instead of leaving a modal loop that never ends. Lives for one test.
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

    // How many dialogs were driven.
    int Shown() const { return m_nShown; }

private:
    void Poll()
    {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (dialog == nullptr || dialog == m_current)
            return;
        m_current = dialog;
        ++m_nShown;
        m_action(*dialog);
        CloseLeftOpen();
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
};

#endif
