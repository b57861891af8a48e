#include "about_box.h"

#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "res/frame_resources.h"
#include "res/resource_ids.h"
#include "res/string_table.h"

namespace {

// Dialog units to pixels: a quarter of the average character width across,
// an eighth of the character height down.
QRect DialogRect(const QFontMetrics& metrics, int x, int y, int width, int height)
{
    const int baseX = metrics.averageCharWidth();
    const int baseY = metrics.height();
    return {x * baseX / 4, y * baseY / 8, width * baseX / 4, height * baseY / 8};
}

}  // namespace

CAboutBox::CAboutBox(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(LoadString(IDS_ABOUT_CAPTION));
    setModal(true);
    const QFontMetrics metrics(font());

    auto* icon = new QLabel(this);
    const QRect iconRect = DialogRect(metrics, 11, 17, 20, 20);
    icon->setGeometry(iconRect.topLeft().x(), iconRect.y(), 32, 32);
    icon->setPixmap(QIcon(QString::fromLatin1(kAppIcon32)).pixmap(32, 32));

    auto* version = new QLabel(LoadString(IDS_ABOUT_VERSION), this);
    version->setTextFormat(Qt::PlainText);
    const QRect versionRect = DialogRect(metrics, 40, 10, 119, 8);
    version->setGeometry(versionRect.adjusted(0, 0, 0, metrics.height() / 2));

    m_pOk = new QPushButton(LoadString(IDS_ABOUT_OK), this);
    m_pOk->setDefault(true);
    m_pOk->setAutoDefault(true);
    m_pOk->setGeometry(DialogRect(metrics, 178, 7, 32, 14));
    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);

    const QRect whole = DialogRect(metrics, 0, 0, 217, 55);
    setFixedSize(whole.size());
    m_pOk->setFocus();
}
