// A main window shown on the real X server, its failures recorded instead of shown.
#pragma once

#include "MainFrm.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTest>

#include <memory>

constexpr int WaitMs = 10000;

class RealWindowTest : public ::testing::Test {
protected:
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
