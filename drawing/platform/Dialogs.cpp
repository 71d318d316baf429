#include "Dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QStringList>

namespace doodle {

QStringList qtNameFilters(const QString& filter) {
    // Qt wants the patterns space-separated in the description's brackets. "*.*" stands for
    // every file there, also one without a dot, which only Qt's "*" matches.
    const QStringList parts = filter.split('|');
    QStringList filters;
    // Parts are taken in pairs, so the empty part after a trailing bar is ignored.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // Cut at the first bracket because the patterns are added in brackets below; otherwise
        // they would appear twice.
        const QString description = parts[i].section('(', 0, 0).trimmed();
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            if (pattern == "*.*") pattern = "*";
        filters << QString("%1 (%2)").arg(description, patterns.join(' '));
    }
    return filters;
}

QString filterExtension(const QString& filter, int index) {
    const QStringList parts = filter.split('|');
    const qsizetype patterns = 2 * qsizetype(index) - 1;
    if (index < 1 || patterns >= parts.size()) return {};
    const QString first = parts[patterns].section(';', 0, 0).trimmed();
    if (!first.startsWith("*.")) return {};
    const QString extension = first.mid(2);
    const bool wild = extension.isEmpty() || extension.contains('*') || extension.contains('?');
    return wild ? QString() : extension;
}

QString withDefaultExtension(const QString& name, const QString& ext) {
    // With ext "bmp", "pic" and "pic." both become "pic.bmp", while "v1.2" stays as it is because
    // "2" counts as its suffix.
    if (name.isEmpty() || ext.isEmpty() || !QFileInfo(name).suffix().isEmpty()) return name;
    if (name.endsWith('.')) return name + ext;
    return name + '.' + ext;
}

bool FileDialog::Execute(QWidget* parent) {
    ++executeCount_;
    bool confirmed = false;
    if (script_) {
        confirmed = script_(*this);
    } else {
        QFileDialog dialog(parent);
        const QStringList filters = qtNameFilters(Filter);
        dialog.setNameFilters(filters);
        if (FilterIndex >= 1 && FilterIndex <= filters.size()) dialog.selectNameFilter(filters[FilterIndex - 1]);
        if (kind_ == Kind::Open) {
            // Names of files that do not exist are returned too; the reader reports them.
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::AnyFile);
        } else {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
        }
        if (!FileName.isEmpty()) dialog.selectFile(FileName);
        confirmed = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
        if (confirmed) {
            FileName = dialog.selectedFiles().first();
            FilterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
        }
    }
    if (!confirmed) return false;
    // As the platform's save dialog does: the name follows the type chosen in it.
    const QString typeExtension = kind_ == Kind::Save ? filterExtension(Filter, FilterIndex) : QString();
    FileName = withDefaultExtension(FileName, typeExtension.isEmpty() ? DefaultExt : typeExtension);
    return true;
}

PrintDialog::PrintDialog() = default;

PrintDialog::~PrintDialog() = default;

Printer& PrintDialog::printer() {
    // Also makes a new printer after setPrinter was given null.
    if (!printer_) printer_ = std::make_unique<Printer>();
    return *printer_;
}

bool PrintDialog::Execute(QWidget* parent) {
    if (script_) return script_(printer().device());
    QPrintDialog dialog(&printer().device(), parent);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace doodle
