// A main window under test: error box and dialogs scripted, mouse driven through real events.
#pragma once

#include "MainFrm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QListWidget>
#include <QStringList>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <vector>

namespace formtest {

using doodle::Bitmap;
using doodle::Colour;

class FormFixture : public ::testing::Test {
protected:
    void SetUp() override {
        doodle::ErrorBox::setScript([this](const QString& text) { errors << text; });
        showNewForm();
    }

    // A fresh window in place of the current one, its prompt and beep recorded by the fixture.
    void showNewForm() {
        form = std::make_unique<TMainForm>();
        form->ConfirmBox.setScript([this](const QString& caption, const QString& text) {
            prompts << caption + ": " + text;
            return answer;
        });
        form->Beep = [this] { ++beeps; };
        form->show();
    }

    void TearDown() override {
        form->Modified = false;  // nothing to ask about while the window goes
        form.reset();
        doodle::ErrorBox::setScript({});
    }

    QWidget* pad() const { return form->imgDrawingPad; }
    const Bitmap& picture() const { return form->Picture(); }

    // Mouse events go to the surface as the platform delivers them (QTest would take the
    // point (0, 0) for "the widget's centre").
    void press(QPoint p, Qt::MouseButton button = Qt::LeftButton) {
        held |= button;
        send(QEvent::MouseButtonPress, p, button);
    }
    void move(QPoint p) { send(QEvent::MouseMove, p, Qt::NoButton); }
    void release(QPoint p, Qt::MouseButton button = Qt::LeftButton) {
        held &= ~Qt::MouseButtons(button);
        send(QEvent::MouseButtonRelease, p, button);
    }
    void send(QEvent::Type type, QPoint p, Qt::MouseButton button) {
        QMouseEvent event(type, QPointF(p), QPointF(pad()->mapToGlobal(p)), button, held, Qt::NoModifier);
        QApplication::sendEvent(pad(), &event);
    }

    // A drag through every point of path: press on the first, move through the rest, release on the last.
    void drag(const std::vector<QPoint>& path, Qt::MouseButton button = Qt::LeftButton) {
        press(path.front(), button);
        for (size_t i = 1; i < path.size(); ++i) move(path[i]);
        release(path.back(), button);
    }

    void chooseTool(QToolButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    void clickListRow(QListWidget* list, int row) {
        list->scrollToItem(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }

    void typePenWidth(const QString& text) { form->Edit1->setText(text); }

    std::unique_ptr<TMainForm> form;
    QStringList errors;
    QStringList prompts;
    doodle::ConfirmBox::Answer answer = doodle::ConfirmBox::Answer::No;
    int beeps = 0;
    Qt::MouseButtons held;
};

inline Bitmap whitePicture(int width = 1024, int height = 768) { return Bitmap(width, height, doodle::colours::white); }

// Pixels of a that differ from b, counted.
inline int differingPixels(const Bitmap& a, const Bitmap& b) {
    int count = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

}  // namespace formtest
