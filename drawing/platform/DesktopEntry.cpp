#include "DesktopEntry.h"

#include "InstalledEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace doodle::desktop {

QString escapeString(const QString& value) {
    QString escaped;
    // Only a space at index 0 is replaced, so " a b" becomes "\sa b".
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == '\\') escaped += "\\\\";
        else if (c == '\n') escaped += "\\n";
        else if (c == '\t') escaped += "\\t";
        else if (c == '\r') escaped += "\\r";
        else if (c == ' ' && i == 0) escaped += "\\s";
        else escaped += c;
    }
    return escaped;
}

QString execArgument(const QString& argument) {
    // Quoting comes first, then the string escaping every value gets: a backslash of the
    // quoting doubles in the file.
    QString quoted = "\"";
    for (const QChar c : argument) {
        // A dollar sign ends up as \\$ in the file and a single backslash as four; a percent sign
        // is doubled instead.
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
        if (c == '%') quoted += '%';
    }
    quoted += '"';
    return escapeString(quoted);
}

bool isPrintable(const QString& text) {
    if (text.isEmpty()) return false;
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control) return false;
    return true;
}

namespace {
QString baseFolder(const char* variable, const char* underHome) {
    const QString set = qEnvironmentVariable(variable);
    // An unset variable reads as empty, which is not absolute, so it falls back to HOME just as a
    // relative path does.
    if (QDir::isAbsolutePath(set)) return QDir::cleanPath(set);
    const QString home = qEnvironmentVariable("HOME");
    if (!QDir::isAbsolutePath(home)) return {};
    return QDir::cleanPath(home + '/' + underHome);
}
}  // namespace

QString dataHome() { return baseFolder("XDG_DATA_HOME", ".local/share"); }
QString configHome() { return baseFolder("XDG_CONFIG_HOME", ".config"); }

namespace {
QStringList installedLines() { return QString::fromUtf8(INSTALLED_DESKTOP_ENTRY).split('\n', Qt::SkipEmptyParts); }
}  // namespace

QString programName() {
    for (const QString& line : installedLines())
        if (line.startsWith("Exec=")) return line.mid(5).section(' ', 0, 0);
    return {};
}

QString programDetails() {
    QString details;
    for (const QString& line : installedLines()) {
        const QString key = line.section('=', 0, 0);
        if (line.contains('=') && key != "Type" && key != "Name" && key != "Exec" && key != "Terminal")
            details += line + '\n';
    }
    return details;
}

bool writeIfChanged(const QString& path, const QByteArray& content) {
    QFile existing(path);
    // A file that is missing or cannot be read falls through to the write; an identical one is
    // left untouched.
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content) return true;
    existing.close();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // The result needs no check here: QSaveFile remembers a failed write, and commit then returns
    // false and leaves the old file in place.
    file.write(content);
    return file.commit();
}

}  // namespace doodle::desktop
