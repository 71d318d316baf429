/*
 * Holds the list in memory, filled once from the settings file, and rewrites the stored list whole
 * after each add or remove.
 */
#include "RecentFiles.h"

#include <QSettings>

namespace doodle {
namespace {

const char* const Key = "RecentFiles/paths";

QSettings settings() { return QSettings(QSettings::IniFormat, QSettings::UserScope, "Doodlebox", "Doodlebox"); }

}  // namespace

RecentFiles::RecentFiles() {
    // Stored entries are filtered, since the file may hold empty, repeated or surplus paths; the
    // first good ones are kept in order.
    for (const QString& path : settings().value(Key).toStringList())
        if (!path.isEmpty() && !paths_.contains(path) && paths_.size() < MAX_COUNT) paths_ << path;
}

void RecentFiles::add(const QString& path) {
    paths_.removeAll(path);
    paths_.prepend(path);
    while (paths_.size() > MAX_COUNT) paths_.removeLast();
    save();
}

void RecentFiles::remove(const QString& path) {
    paths_.removeAll(path);
    save();
}

void RecentFiles::save() const {
    QSettings s = settings();
    s.setValue(Key, paths_);
    s.sync();
}

}  // namespace doodle
