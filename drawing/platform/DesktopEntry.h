// Freedesktop menu files: the escaping desktop entries need, where they live, and writing them.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace doodle::desktop {

// A value of type string: backslash, newline, tab and carriage return escaped, and a leading
// space, which readers would trim, written as \s.
QString escapeString(const QString& value);

// One argument of an Exec key, quoted so that no character in it (space, quote, dollar,
// backtick, backslash, %) can change the command: the result goes into the file as it is.
QString execArgument(const QString& argument);

// True when text can stand in a menu file at all: not empty, no control characters.
bool isPrintable(const QString& text);

// $XDG_DATA_HOME and $XDG_CONFIG_HOME, or their defaults under $HOME; empty when neither
// names an absolute folder.
QString dataHome();
QString configHome();

// The program's installed menu entry: the executable it names and its lines other than Type,
// Name, Exec and Terminal (each ending in a line break), for the entry the program writes itself.
QString programName();
QString programDetails();

// Writes content to path atomically, creating the folders on the way, unless the file
// already holds exactly content. False when it could not.
bool writeIfChanged(const QString& path, const QByteArray& content);

}  // namespace doodle::desktop
