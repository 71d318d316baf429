// A status bar of fixed-width text panels, addressed by index.
#pragma once

#include <QStatusBar>
#include <QString>
#include <vector>

class QLabel;

namespace doodle {

class StatusBar : public QStatusBar {
    Q_OBJECT
public:
    // One panel per width; the last panel also takes the remaining room.
    StatusBar(const std::vector<int>& panelWidths, QWidget* parent = nullptr);

    QString panelText(int index) const;
    void setPanelText(int index, const QString& text);
    QLabel* panel(int index) const { return panels_.at(static_cast<size_t>(index)); }

private:
    std::vector<QLabel*> panels_;
};

}  // namespace doodle
