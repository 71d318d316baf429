#include "ProgramManager.h"

#include "DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <memory>

namespace doodle {

namespace {

// A file name part for name: its letters, digits, '-' and '_', lower-cased; empty when none.
QString fileIdOf(const QString& name) {
    // Only ASCII characters pass, so the id has no slash or dot that could change the folder.
    // Names that differ only in case or dropped characters share their files: "My Art" and
    // "MyArt!" both give "myart".
    QString id;
    for (const QChar c : name.toLower())
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') id += c;
    return id;
}

QString menuPath(const QString& groupId) {
    const QString config = desktop::configHome();
    return config.isEmpty() ? QString() : config + "/menus/applications-merged/" + groupId + ".menu";
}

QString dataPath(const QString& folder, const QString& file) {
    const QString data = desktop::dataHome();
    return data.isEmpty() ? QString() : data + '/' + folder + '/' + file;
}

QString xmlEscaped(const QString& text) { return text.toHtmlEscaped(); }

// The desktop entries a menu file of ours lists already.
QStringList listedEntries(const QString& path) {
    QFile file(path);
    QStringList entries;
    if (!file.open(QIODevice::ReadOnly)) return entries;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("Filename"))
            entries << xml.readElementText();
    // A parse error discards even the entries read before it, so the next write rebuilds the menu
    // without them. A file that cannot be opened counts as an empty list too, which is how a new
    // group starts.
    return xml.hasError() ? QStringList() : entries;
}

// The command's text between prefix and suffix, when it has that shape.
bool unwrap(const QString& command, const QString& prefix, const QString& suffix, QString& inner) {
    // The length test keeps prefix and suffix from overlapping, which would make the length passed
    // to mid negative.
    if (command.size() < prefix.size() + suffix.size() || !command.startsWith(prefix) || !command.endsWith(suffix))
        return false;
    inner = command.mid(prefix.size(), command.size() - prefix.size() - suffix.size());
    return true;
}

}  // namespace

QByteArray ProgramManager::desktopEntry(const QString& name, const QString& path) {
    // An item starting this program gets the details of the program's installed entry, so the
    // two entries, which share a file name, say the same and show as one menu item.
    const bool ours = QFileInfo(path).fileName() == desktop::programName();
    QString text = "[Desktop Entry]\nType=Application\nName=" + desktop::escapeString(name) + '\n';
    if (ours) text += desktop::programDetails();
    text += "Exec=" + desktop::execArgument(path) + (ours ? " %f" : "") + "\nTerminal=false\n";
    return text.toUtf8();
}

QByteArray ProgramManager::directoryEntry(const QString& name) {
    return ("[Desktop Entry]\nType=Directory\nName=" + desktop::escapeString(name) + '\n').toUtf8();
}

QByteArray ProgramManager::menuFile(const QString& group, const QStringList& entries) {
    QString text =
        "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/menu-spec/menu-1.0.dtd\">\n"
        "<Menu>\n"
        "  <Name>Applications</Name>\n"
        "  <Menu>\n"
        "    <Name>" +
        xmlEscaped(group) +
        "</Name>\n"
        "    <Directory>" +
        xmlEscaped(fileIdOf(group)) + ".directory</Directory>\n";
    if (!entries.isEmpty()) {
        text += "    <Include>\n";
        for (const QString& entry : entries) text += "      <Filename>" + xmlEscaped(entry) + "</Filename>\n";
        text += "    </Include>\n";
    }
    text += "  </Menu>\n</Menu>\n";
    return text.toUtf8();
}

bool ProgramManager::execute(const QByteArray& command) {
    QByteArray bytes = command;
    // The zero byte comes after the line end, so it has to go first. A lone "\n" is not removed,
    // and the command then fails the ")]" test.
    if (bytes.endsWith('\0')) bytes.chop(1);
    if (bytes.endsWith("\r\n")) bytes.chop(2);
    // Stateless makes a multi-byte character cut off at the end an error instead of input kept for
    // a later call. The decoding happens when text is built, so hasError means something only
    // after that.
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decode(bytes);
    if (decode.hasError()) return false;
    QString inner;
    if (unwrap(text, "[CreateGroup(", ")]", inner)) return createGroup(inner);
    if (unwrap(text, "[AddItem(\"", ")]", inner)) {
        // The path may hold anything, quotes and commas too; the item's name follows the last "," pair.
        const qsizetype split = inner.lastIndexOf("\",");
        if (split < 0) return false;
        // Skips the quote and the comma: /opt/a,b",Doodle gives the path /opt/a,b and the name
        // Doodle.
        return addItem(inner.left(split), inner.mid(split + 2));
    }
    return false;
}

bool ProgramManager::createGroup(const QString& name) {
    if (!desktop::isPrintable(name) || fileIdOf(name).isEmpty()) return false;
    // Set before any file is written, so later items go to this group even if the writes below
    // fail. A refused name leaves the previous group current.
    group_ = name;
    const QString directory = dataPath("desktop-directories", fileIdOf(name) + ".directory");
    const bool wrote = !directory.isEmpty() && desktop::writeIfChanged(directory, directoryEntry(name));
    // writeMenu stands first so that it runs even when the directory entry failed. With no added
    // entry it keeps those already listed, so creating a group again does not empty its menu.
    return writeMenu(name, {}) && wrote;
}

bool ProgramManager::addItem(const QString& path, const QString& name) {
    if (!desktop::isPrintable(name) || fileIdOf(name).isEmpty()) return false;
    if (!desktop::isPrintable(path) || !QDir::isAbsolutePath(path)) return false;
    const QString entryFile = fileIdOf(name) + ".desktop";
    const QString entryPath = dataPath("applications", entryFile);
    // The entry is written before the menu that refers to it, and a failure here leaves the menu
    // alone.
    if (entryPath.isEmpty() || !desktop::writeIfChanged(entryPath, desktopEntry(name, path))) return false;
    return group_.isEmpty() || writeMenu(group_, entryFile);
}

bool ProgramManager::writeMenu(const QString& group, const QString& addedEntry) {
    const QString path = menuPath(fileIdOf(group));
    if (path.isEmpty()) return false;
    QStringList entries = listedEntries(path);
    if (!addedEntry.isEmpty() && !entries.contains(addedEntry)) entries << addedEntry;
    return desktop::writeIfChanged(path, menuFile(group, entries));
}

DdeClientConv::Server ProgramManager::server() {
    // The returned function shares ownership of the manager, so group_ lasts between commands, and
    // copies of the function work on the same current group.
    auto manager = std::make_shared<ProgramManager>();
    return [manager](const QByteArray& command) { return manager->execute(command); };
}

}  // namespace doodle
