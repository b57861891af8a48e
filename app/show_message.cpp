#include "show_message.h"

#include <utility>

#include <QApplication>
#include <QMessageBox>

#include "res/resource_ids.h"
#include "res/string_table.h"

namespace {

MessageSink& Sink()
{
    static MessageSink sink;
    return sink;
}

}  // namespace

void ShowMessage(QWidget* parent, const QString& text)
{
    if (Sink()) {
        Sink()(parent, text);
        return;
    }
    if (parent == nullptr)
        parent = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Warning, LoadString(AFX_IDS_APP_TITLE), text, QMessageBox::Ok, parent);
    box.exec();
}

void ShowMessage(QWidget* parent, int stringId)
{
    ShowMessage(parent, LoadString(stringId));
}

MessageSink SetMessageSink(MessageSink sink)
{
    return std::exchange(Sink(), std::move(sink));
}
