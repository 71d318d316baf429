// The program group the window asks for at every start: the two commands byte for byte, and
// the menu entry our program-manager stand-in keeps for them in the XDG folders.
#include "form_fixture.h"

#include "DdeClientConv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace formtest {
namespace {

// A file that is missing or cannot be opened gives the same empty array as an empty file, so the
// tests below fail on their content checks rather than here.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Points the XDG folders somewhere else for one test.
class XdgFolders {
public:
    // The old values are saved in the initialiser list, which runs before the body overwrites the
    // variables.
    XdgFolders(const QString& data, const QString& config)
        : oldData_(qgetenv("XDG_DATA_HOME")), oldConfig_(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("XDG_DATA_HOME", data.toUtf8());
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
    }
    ~XdgFolders() {
        qputenv("XDG_DATA_HOME", oldData_);
        qputenv("XDG_CONFIG_HOME", oldConfig_);
    }

private:
    QByteArray oldData_, oldConfig_;
};

class ProgramGroupTest : public FormFixture {
protected:
    // The registration is static and outlives a test, and the first test's handler refers to a
    // list local to its body. An empty handler takes its place before the next test runs.
    void TearDown() override {
        FormFixture::TearDown();
        doodle::DdeClientConv::setServer("ProgMan", {});
    }
    QTemporaryDir dir;
};

TEST_F(ProgramGroupTest, EveryStartSendsTheTwoCommandsByteForByte) {
    QList<QByteArray> received;
    doodle::DdeClientConv::setServer("ProgMan", [&](const QByteArray& command) {
        received << command;
        return false;  // refused: start-up goes on regardless
    });
    const QByteArray path = QCoreApplication::applicationFilePath().toUtf8();
    // The first command is 24 characters plus carriage return and line feed, hence 26, and each
    // command ends with one zero byte that is compared too.
    const QList<QByteArray> expected = {QByteArray("[CreateGroup(Doodlebox)]\r\n", 26) + '\0',
                                        "[AddItem(\"" + path + "\",Doodlebox)]\r\n" + '\0'};
    showNewForm();
    EXPECT_EQ(received, expected);
    showNewForm();
    // The list keeps growing, so a second window must add the same pair again, giving four
    // entries.
    EXPECT_EQ(received, expected + expected);
    EXPECT_EQ(form->DdeClientConv1.DdeService, "ProgMan");
    EXPECT_EQ(form->DdeClientConv1.DdeTopic, "");
    EXPECT_EQ(form->DdeClientConv1.ServiceApplication, "ProgMan.exe");
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ProgramGroupTest, TheStandInKeepsAValidMenuEntryNamingThisProgram) {
    // The folders must be redirected before the window is shown, because start-up writes there.
    // Neither folder exists yet, so start-up has to create them as well.
    const XdgFolders xdg(dir.filePath("data"), dir.filePath("config"));
    doodle::DdeClientConv::setServer("ProgMan", {});  // no server: the window starts ours
    showNewForm();
    const QString entry = dir.filePath("data/applications/doodlebox.desktop");
    const QByteArray written = fileBytes(entry);
    EXPECT_TRUE(written.startsWith("[Desktop Entry]\nType=Application\nName=Doodlebox\n")) << written.constData();
    EXPECT_TRUE(written.contains("\nExec=\"" + QCoreApplication::applicationFilePath().toUtf8() + "\"\n"));
    EXPECT_TRUE(fileBytes(dir.filePath("config/menus/applications-merged/doodlebox.menu"))
                    .contains("<Filename>doodlebox.desktop</Filename>"));
    EXPECT_TRUE(QFile::exists(dir.filePath("data/desktop-directories/doodlebox.directory")));
    QProcess validate;
    validate.start("desktop-file-validate", {entry});
    // This is also false when the validator cannot be started, so the test stops here instead of
    // reading an exit code that means nothing.
    ASSERT_TRUE(validate.waitForFinished(30000));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().constData();
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ProgramGroupTest, FoldersThatCannotBeWrittenLeaveStartUpSilent) {
    // An ordinary file stands where a folder is needed, so nothing can be created beneath it,
    // whatever rights the user running the test has.
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const XdgFolders xdg(dir.filePath("blocker/data"), dir.filePath("blocker/config"));
    doodle::DdeClientConv::setServer("ProgMan", {});
    showNewForm();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(errors.isEmpty());
    // The blocker must still be the sole entry, so nothing was written beside it either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"blocker"});
}

}  // namespace
}  // namespace formtest
