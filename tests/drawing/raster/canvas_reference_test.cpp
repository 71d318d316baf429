// Every script in data/reference, replayed on the canvas, gives its reference picture pixel for
// pixel, except where one of the canvas's own rules says otherwise (listed below with the rule).
#include "canvas_script.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace doodle {
namespace {

// Pixels of one fixture that may differ from the reference, and the rule that makes them differ.
struct AllowedDifference {
    std::string fixture;
    Rect area;
    const char* rule;
};

const std::vector<AllowedDifference> allowedDifferences = {
    // The Windows canvas paints the pen's shape for a wide line of no length; ours paints nothing.
    {"degenerate_wide", {47, 47, 53, 53}, "a line of no length paints nothing"},
    {"degenerate_wide", {15, 40, 26, 51}, "a line of no length paints nothing"},
};

bool isAllowed(const std::string& fixture, int x, int y) {
    for (const AllowedDifference& allowed : allowedDifferences)
        if (allowed.fixture == fixture && x >= allowed.area.left && x < allowed.area.right && y >= allowed.area.top &&
            y < allowed.area.bottom)
            return true;
    return false;
}

QStringList fixtureNames() { return QDir(TEST_DATA_DIR "/reference").entryList({"*.txt"}, QDir::Files, QDir::Name); }

TEST(CanvasReference, EveryScriptDrawsItsReferencePicture) {
    const QStringList names = fixtureNames();
    ASSERT_GT(names.size(), 100);
    // For looking at the canvas's own pictures when a fixture fails.
    const char* outputDir = std::getenv("DOODLE_CANVAS_PICTURES");
    int identical = 0;
    for (const QString& file : names) {
        const std::string name = file.chopped(4).toStdString();
        SCOPED_TRACE(name);
        const std::string base = TEST_DATA_DIR "/reference/" + name;
        std::ifstream script(base + ".txt");
        const Bitmap ours = testing::replayScript(script);
        const Bitmap reference = Bitmap::fromImage(QImage(QString::fromStdString(base + ".png")));
        ASSERT_EQ(ours.width(), reference.width());
        ASSERT_EQ(ours.height(), reference.height());
        if (outputDir) ours.toImage().save(QString(outputDir) + "/" + QString::fromStdString(name) + ".ppm");
        int differing = 0, unexplained = 0;
        std::string firstUnexplained;
        for (int y = 0; y < ours.height(); ++y)
            for (int x = 0; x < ours.width(); ++x) {
                if (ours.pixel(x, y) == reference.pixel(x, y)) continue;
                ++differing;
                if (isAllowed(name, x, y)) continue;
                if (unexplained++ < 8) firstUnexplained += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
            }
        identical += differing == 0;
        EXPECT_EQ(unexplained, 0) << unexplained << " pixels differ, first at" << firstUnexplained;
    }
    std::cout << identical << " of " << names.size() << " fixtures identical\n" << std::flush;
}

// Each listed difference belongs to a fixture that exists, so the list cannot outlive its cause.
TEST(CanvasReference, AllowedDifferencesNameExistingFixtures) {
    const QStringList names = fixtureNames();
    for (const AllowedDifference& allowed : allowedDifferences)
        EXPECT_TRUE(names.contains(QString::fromStdString(allowed.fixture + ".txt"))) << allowed.fixture;
}

}  // namespace
}  // namespace doodle
