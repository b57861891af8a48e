/*
 * Shows the program's warning and question boxes, captioned with the application title string.
 * ShowMessage hands its text to a replaceable sink when one is set and otherwise opens a modal
 * warning box; AskSaveChangesBox always opens its box.
 */
#include "show_message.h"

#include <utility>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "res/resource_ids.h"
#include "res/string_table.h"

namespace {

MessageSink& Sink()
{
    // A function-local static, made on first use; an empty std::function tests false and means the
    // box is shown.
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
    // The old sink is handed back, so a test can put it in place again.
    return std::exchange(Sink(), std::move(sink));
}

int AskSaveChangesBox(QWidget* parent, const QString& title)
{
    if (parent == nullptr)
        parent = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Question, LoadString(AFX_IDS_APP_TITLE), LoadString(IDS_SAVE_CHANGES).arg(title),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    box.button(QMessageBox::Yes)->setText(LoadString(IDS_ANSWER_YES));
    box.button(QMessageBox::No)->setText(LoadString(IDS_ANSWER_NO));
    box.button(QMessageBox::Cancel)->setText(LoadString(IDS_PRINT_CANCEL));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    const int answer = box.exec();
    // Any other result counts as Cancel, so callers see only the three answers.
    return answer == QMessageBox::Yes || answer == QMessageBox::No ? answer : int(QMessageBox::Cancel);
}
