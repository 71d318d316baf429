// A list of texts whose Click is raised once for every click on an item (also on the item
// already chosen) and once for every change of the chosen item by the keyboard; choosing an
// item from the program raises nothing.
#pragma once

#include <QListWidget>

namespace doodle {

class ListBox : public QListWidget {
    Q_OBJECT
public:
    explicit ListBox(QWidget* parent = nullptr);

signals:
    void Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace doodle
