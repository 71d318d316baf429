// Our program-manager stand-in: the server of the "ProgMan" service. It understands the two
// program-group commands and keeps the desktop's menu in step with them:
//   [CreateGroup(name)]      a menu directory "name" (a .directory entry under
//                            $XDG_DATA_HOME/desktop-directories and a menu file under
//                            $XDG_CONFIG_HOME/menus/applications-merged), which becomes current;
//   [AddItem("path",name)]   a desktop entry under $XDG_DATA_HOME/applications named after the
//                            item, starting path, listed in the current group's menu.
// Files are named after the lower-cased name ("Doodlebox" gives doodlebox.desktop), written
// atomically and only when their content changes. Anything it cannot understand or write is
// refused quietly.
#pragma once

#include "DdeClientConv.h"

#include <QByteArray>
#include <QString>

namespace doodle {

class ProgramManager {
public:
    // Carries out one command (with or without its line end and terminating zero byte);
    // false when it is malformed or its files could not be written.
    bool execute(const QByteArray& command);

    // A server for DdeClientConv, with a program manager of its own.
    static DdeClientConv::Server server();

    // The desktop entry, directory entry and menu file contents for the given values.
    static QByteArray desktopEntry(const QString& name, const QString& path);
    static QByteArray directoryEntry(const QString& name);
    static QByteArray menuFile(const QString& group, const QStringList& entries);

private:
    bool createGroup(const QString& name);
    bool addItem(const QString& path, const QString& name);
    bool writeMenu(const QString& group, const QString& addedEntry);

    QString group_;
};

}  // namespace doodle
