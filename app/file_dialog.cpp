#include "file_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QSettings>
#include <QSplitter>
#include <QTreeView>

#include "app/show_message.h"
#include "res/resource_ids.h"
#include "res/string_table.h"

namespace {

enum Column { kName, kSize, kType, kDate };

// The file model shows sizes and dates in the system's locale and names
// folders in English whatever the translations say; this shows them in the
// program's own (Spanish) locale. Sorting still goes to the file model.
class CSpanishFileModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || files == nullptr || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
            case kSize:
                return files->isDir(source) ? QString() : SizeText(files->size(source));
            case kType:
                if (files->isDir(source))
                    return LoadString(IDS_FILE_TYPE_FOLDER);
                break;
            case kDate:
                return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
            default:
                break;
        }
        return QIdentityProxyModel::data(index, role);
    }

    static QString SizeText(qint64 bytes)
    {
        const QLocale locale;
        if (bytes < 1024)
            return LoadString(bytes == 1 ? IDS_FILE_SIZE_ONE_BYTE : IDS_FILE_SIZE_BYTES).arg(locale.toString(bytes));
        return locale.formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
    }
};

// Widths at which the longest usual texts of each column read whole;
// returns the width of all columns together.
int SizeColumns(QFileDialog& dialog)
{
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (view == nullptr)
        return 0;
    const QFontMetrics metrics(view->font());
    const int padding = 3 * metrics.averageCharWidth();
    const auto width = [&](const QString& sample) { return metrics.horizontalAdvance(sample) + padding; };
    QHeaderView* header = view->header();
    const QFontMetrics headings(header->font());
    const auto fit = [&](int column, const QString& sample) {
        const QString heading = view->model()->headerData(column, Qt::Horizontal).toString();
        header->resizeSection(column, qMax(width(sample), headings.horizontalAdvance(heading) + 2 * padding));
    };
    header->setStretchLastSection(false);
    fit(kName, QString(24, QLatin1Char('n')));
    fit(kSize, QStringLiteral("1.023,9 kB"));
    fit(kType, QStringLiteral("documento de texto sencillo"));
    fit(kDate, QLocale().toString(QDateTime(QDate(2000, 12, 28), QTime(23, 58)), QLocale::ShortFormat));
    return header->length();
}

}  // namespace

CFileDialog::CFileDialog(QWidget* parent, AcceptMode mode, const QList<int>& filters)
    : QFileDialog(parent, LoadString(mode == AcceptOpen ? AFX_IDS_OPENFILE : AFX_IDS_SAVEFILE))
{
    KeepNoDialogState();
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(mode);
    setFileMode(mode == AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    setViewMode(QFileDialog::Detail);
    setProxyModel(new CSpanishFileModel(this));
    QStringList names;
    for (int filter : filters)
        names << LoadString(filter);
    setNameFilters(names);
    // The pattern "*.*" of every file would hide every name without a dot
    // here, unlike where the filter comes from, so the file model shows
    // every file while it is chosen.
    const auto showEveryName = [this](const QString& filter) {
        auto* model = findChild<QFileSystemModel*>();
        if (model != nullptr && filter == LoadString(AFX_IDS_ALLFILTER))
            model->setNameFilters({QStringLiteral("*")});
    };
    connect(this, &QFileDialog::filterSelected, this, showEveryName);
    showEveryName(names.value(0));
    // The list takes three quarters of the width, the places beside it the
    // rest, so that their folder names read too.
    const int columns = SizeColumns(*this);
    if (auto* splitter = findChild<QSplitter*>(QStringLiteral("splitter")))
        splitter->setSizes({columns / 3, columns});
    const QFontMetrics metrics(font());
    resize(QSize(columns * 3 / 2, metrics.height() * 28).expandedTo(sizeHint()));
}

QString CFileDialog::GetOpenFileName(QWidget* parent)
{
    CFileDialog dialog(parent, AcceptOpen, {IDS_VIEW_FILTER, IDS_PICTURE_FILTER, AFX_IDS_ALLFILTER});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

QString CFileDialog::GetSaveFileName(QWidget* parent, const QString& proposedName)
{
    CFileDialog dialog(parent, AcceptSave, {IDS_VIEW_FILTER, AFX_IDS_ALLFILTER});
    dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

QString CFileDialog::GetExportFileName(QWidget* parent, const QString& proposedName)
{
    CFileDialog dialog(parent, AcceptSave, {IDS_EXPORT_FILTER});
    dialog.setWindowTitle(LoadString(IDS_EXPORT_TITLE));
    dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

void CFileDialog::accept()
{
    const QStringList files = selectedFiles();
    if (acceptMode() == AcceptSave && !files.isEmpty()) {
        const QFileInfo chosen(files.first());
        // A folder name only opens that folder, as Qt's dialog does.
        if (!chosen.isDir() && !QFileInfo(chosen.absolutePath()).isDir()) {
            ShowMessage(this, LoadString(IDS_FOLDER_NOT_FOUND).arg(QDir::toNativeSeparators(chosen.absolutePath())));
            return;
        }
    }
    QFileDialog::accept();
}

void CFileDialog::KeepNoDialogState()
{
    // Qt's file dialog reads and writes its state in the user's settings of
    // the native form (the program's own file is of the INI form and has a
    // path of its own). Under a path that cannot be a folder, reading finds
    // nothing and writing fails quietly, so no such file appears anywhere.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
}
