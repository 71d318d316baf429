// A panel framed by two bevel rings of one pixel each, an outer and an inner one, each raised
// (light above and left, dark below and right), lowered (the other way round) or absent.
#pragma once

#include <QFrame>

namespace doodle {

class BevelPanel : public QFrame {
    Q_OBJECT
public:
    enum class Bevel { None, Lowered, Raised };

    BevelPanel(Bevel outer, Bevel inner, QWidget* parent = nullptr);

    Bevel BevelOuter() const { return outer_; }
    Bevel BevelInner() const { return inner_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Bevel outer_;
    Bevel inner_;
};

}  // namespace doodle
