#ifndef VEXMIRA_TESTS_QT_TEST_HELPERS_UI_TEST_HELPERS_H
#define VEXMIRA_TESTS_QT_TEST_HELPERS_UI_TEST_HELPERS_H

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "app/show_message.h"

// Sizes a framed widget (the view) so that its client area, inside the
// sunken edge, has the given size.
inline void SetClientSize(QWidget& view, QSize client)
{
    const QMargins edge = view.contentsMargins();
    view.resize(client.width() + edge.left() + edge.right(), client.height() + edge.top() + edge.bottom());
}

// Writes a file into the folder (made first when missing) and returns its
// path; a file that cannot be written fails the running test.
inline QString MakeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content = {})
{
    const QString path = dir.filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        QTest::qFail(qPrintable(QStringLiteral("cannot write ") + path), __FILE__, __LINE__);
    return path;
}

// Messages land here instead of in a box, for as long as it lives.
class MessageCatcher {
public:
    MessageCatcher()
    {
        m_previous = SetMessageSink([this](QWidget* parent, const QString& text) {
            texts << text;
            parents << parent;
        });
    }
    ~MessageCatcher() { SetMessageSink(m_previous); }
    MessageCatcher(const MessageCatcher&) = delete;
    MessageCatcher& operator=(const MessageCatcher&) = delete;

    QStringList texts;
    QList<QWidget*> parents;

private:
    MessageSink m_previous;
};

#endif
