// The pictures last opened or saved, newest first, kept in the user's configuration folder
// between runs (QSettings, "Doodlebox" in the user's scope).
#pragma once

#include <QString>
#include <QStringList>

namespace doodle {

class RecentFiles {
public:
    static constexpr int MAX_COUNT = 8;

    // The list the last run left.
    RecentFiles();

    const QStringList& paths() const { return paths_; }
    // path becomes the newest entry (once); the list is written at once.
    void add(const QString& path);
    void remove(const QString& path);

private:
    void save() const;
    QStringList paths_;
};

}  // namespace doodle
