// A main window shown on the real X server for one test, its error box recorded.
#pragma once

#include "MainFrm.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTest>

#include <memory>

class RealWindowTest : public ::testing::Test {
protected:
    static constexpr int WaitMs = 10000;

    void SetUp() override {
        doodle::ErrorBox::setScript([this](const QString& text) { errors << text; });
        form = std::make_unique<TMainForm>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), WaitMs));
    }
    void TearDown() override {
        form->Modified = false;
        form.reset();
        doodle::ErrorBox::setScript({});
    }

    std::unique_ptr<TMainForm> form;
    QStringList errors;
};
