// The program-manager stand-in and the conversation to it: the commands it understands, the
// menu files it keeps (checked with desktop-file-validate), the quoting of hostile paths, and
// its silence on everything it cannot do.
#include "DdeClientConv.h"
#include "DesktopEntry.h"
#include "ProgramManager.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using doodle::ProgramManager;

// A file that cannot be opened gives the same empty result as an empty file, so a missing menu
// file shows up as a mismatch with the expected text and not as an error of its own.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// desktop-file-validate's verdict: empty when the file passes without an error.
QString validationErrors(const QString& path) {
    QProcess validate;
    validate.start("desktop-file-validate", {path});
    // The wait is in milliseconds and also fails when the tool could not be started, so a machine
    // without the validator gets a non-empty verdict and the test fails.
    if (!validate.waitForFinished(30000)) return "desktop-file-validate did not finish";
    // Both streams are joined so that the verdict does not depend on which of them the tool
    // reports to.
    const QString output = QString::fromUtf8(validate.readAllStandardOutput() + validate.readAllStandardError());
    return validate.exitCode() == 0 && !output.contains("error")
               ? QString()
               : output + " (exit code " + QString::number(validate.exitCode()) + ")";
}

// Reads an Exec value back into its arguments by the Desktop Entry rules, written here from
// the rules and not from the writer: string escapes first, then the quoting.
QStringList execArguments(const QString& value) {
    // First pass: string escapes only. A backslash pair falls to the last branch and leaves one
    // backslash, and a lone backslash at the very end is kept because nothing follows it.
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const QChar next = value[++i];
            unescaped += next == 's'   ? QChar(' ')
                         : next == 'n' ? QChar('\n')
                         : next == 't' ? QChar('\t')
                         : next == 'r' ? QChar('\r')
                                       : next;
        } else {
            unescaped += value[i];
        }
    }
    QStringList arguments;
    QString current;
    // The second flag remembers that a quote was seen, so that a quoted empty string still counts
    // as an argument although no characters were collected.
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        // Backslashes count only inside quotes here. This has to be tested before the quote
        // character, or an escaped quote would end the quoting. For example, four backslashes in
        // the file become two after the first pass and one in the argument.
        if (quoted && c == '\\' && i + 1 < unescaped.size()) {
            current += unescaped[++i];
        } else if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == '%' && i + 1 < unescaped.size() && unescaped[i + 1] == '%') {
            // A doubled percent sign stands for one. A single one falls through unchanged, so a
            // field code such as %f comes back as an argument of its own.
            current += '%';
            ++i;
        } else if (c == ' ' && !quoted) {
            // Several spaces in a row add no empty arguments; the one exception is a quoted empty
            // string.
            if (any || !current.isEmpty()) arguments << current;
            current.clear();
            any = false;
        } else {
            current += c;
        }
    }
    if (any || !current.isEmpty()) arguments << current;
    return arguments;
}

// Returns what follows the first Exec= (five characters), still escaped, or an empty string when
// the entry has no such line.
QString execLine(const QByteArray& entry) {
    for (const QByteArray& line : entry.split('\n'))
        if (line.startsWith("Exec=")) return QString::fromUtf8(line.mid(5));
    return {};
}

// Gives each test its own data and config folders through the two XDG variables. The manager is
// constructed as a member, before SetUp changes the environment, so the tests rely on the folders
// being looked up when a command is executed.
class ProgramManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        oldData = qgetenv("XDG_DATA_HOME");
        oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
        qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
    }
    void TearDown() override {
        // Some tests replace or unset these variables in their body; restoring them here keeps
        // that from reaching the tests that follow.
        qputenv("XDG_DATA_HOME", oldData);
        qputenv("XDG_CONFIG_HOME", oldConfig);
    }
    QString entry() const { return dir.filePath("data/applications/doodlebox.desktop"); }
    QString directory() const { return dir.filePath("data/desktop-directories/doodlebox.directory"); }
    QString menu() const { return dir.filePath("config/menus/applications-merged/doodlebox.menu"); }
    // Adds the line end and the closing zero byte that a client sends. The zero byte is built with
    // an explicit length because a plain "\0" literal would convert to an empty array.
    bool run(const QByteArray& command) { return manager.execute(command + "\r\n" + QByteArray(1, '\0')); }
    QStringList files() const {
        QStringList found;
        for (const char* sub : {"data", "config"}) {
            QDir base(dir.filePath(sub));
            if (!base.exists()) continue;
            for (const QFileInfo& info : base.entryInfoList(QDir::Files | QDir::NoDotAndDotDot))
                found << info.filePath();
            for (const QString& d : base.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                for (const QFileInfo& info : QDir(base.filePath(d)).entryInfoList(QDir::Files))
                    found << info.filePath();
        }
        return found;
    }

    // Deletes itself with its contents when the fixture is destroyed, so no menu files carry over
    // from one test to the next.
    QTemporaryDir dir;
    QByteArray oldData, oldConfig;
    ProgramManager manager;
};

TEST_F(ProgramManagerTest, TheTwoCommandsKeepAValidMenuEntryInItsGroup) {
    EXPECT_TRUE(run("[CreateGroup(Doodlebox)]"));
    EXPECT_TRUE(run("[AddItem(\"/opt/doodle/bin/doodlebox\",Doodlebox)]"));
    // An item starting this program says what the installed entry says (it has the same file
    // name, so the two show as one menu item) and takes a file to open.
    EXPECT_EQ(fileBytes(entry()),
              "[Desktop Entry]\nType=Application\nName=Doodlebox\n"
              "GenericName=Raster drawing program\n"
              "Comment=Draw lines, shapes and free-hand strokes on a picture\n"
              "Icon=doodlebox\n"
              "Categories=Graphics;2DGraphics;RasterGraphics;\n"
              "MimeType=image/bmp;image/jpeg;image/png;\n"
              "Exec=\"/opt/doodle/bin/doodlebox\" %f\nTerminal=false\n");
    EXPECT_EQ(fileBytes(directory()), "[Desktop Entry]\nType=Directory\nName=Doodlebox\n");
    // The menu refers to the other two files by bare file name, so doodlebox.directory and
    // doodlebox.desktop here must match the names that directory() and entry() look for.
    EXPECT_EQ(fileBytes(menu()),
              "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
              " \"http://www.freedesktop.org/standards/menu-spec/menu-1.0.dtd\">\n"
              "<Menu>\n"
              "  <Name>Applications</Name>\n"
              "  <Menu>\n"
              "    <Name>Doodlebox</Name>\n"
              "    <Directory>doodlebox.directory</Directory>\n"
              "    <Include>\n"
              "      <Filename>doodlebox.desktop</Filename>\n"
              "    </Include>\n"
              "  </Menu>\n"
              "</Menu>\n");
    EXPECT_EQ(validationErrors(entry()), "");
    EXPECT_EQ(validationErrors(directory()), "");
}

TEST_F(ProgramManagerTest, AHostilePathCannotChangeTheCommand) {
    // Mixes quotes, a shell variable, backquotes, a backslash, something that looks like a field
    // code, and parentheses that must not end the command's argument early. The file name is
    // "doodle box" with a space, and no %f is expected after it.
    const QString path = "/tmp/a b/\"q\" $HOME `id` \\z 100%f; rm -rf ~ 'x' <y> |&*?#()/doodle box";
    ASSERT_TRUE(run("[CreateGroup(Doodlebox)]"));
    ASSERT_TRUE(run("[AddItem(\"" + path.toUtf8() + "\",Doodlebox)]"));
    const QByteArray written = fileBytes(entry());
    // Two layers show here: quoting puts a backslash before a quote, dollar sign, backquote or
    // backslash, then string escaping doubles every backslash. A quote therefore ends up behind
    // two backslashes, and a single backslash becomes four. The percent sign is doubled.
    EXPECT_EQ(execLine(written),
              R"("/tmp/a b/\\"q\\" \\$HOME \\`id\\` \\\\z 100%%f; rm -rf ~ 'x' <y> |&*?#()/doodle box")");
    EXPECT_EQ(execArguments(execLine(written)), QStringList{path});
    EXPECT_EQ(validationErrors(entry()), "");
}

TEST_F(ProgramManagerTest, NamesAndPathsAreEscapedAsStrings) {
    // The leading space becomes \s, the backslash is doubled and the tab becomes \t.
    EXPECT_EQ(doodle::desktop::escapeString(" a\\b\tc"), "\\sa\\\\b\\tc");
    EXPECT_EQ(doodle::desktop::execArgument("/a\\b"), R"("/a\\\\b")");
    // These go through the writer and the independent reader above, which must agree. A path that
    // already holds two percent signs must come back with two, not one.
    for (const QString& path : {QString("/plain"), QString("/with space"), QString("/x%%y"), QString("/ü/ñ")})
        EXPECT_EQ(execArguments(doodle::desktop::execArgument(path)), QStringList{path}) << path.toStdString();
}

TEST_F(ProgramManagerTest, MalformedCommandsAreRefusedAndWriteNothing) {
    // The literal with the control character is split in two because the b of "box" is a
    // hexadecimal digit and would otherwise become part of the \x escape.
    const QByteArray commands[] = {
        "[CreateGroup()]",
        "CreateGroup(Doodlebox)",
        "[CreateGroup(Doodlebox)",
        "[DeleteGroup(Doodlebox)]",
        "[CreateGroup(***)]",
        "[CreateGroup(Doodle\x01"
        "box)]",
        "[AddItem(\"relative/doodlebox\",Doodlebox)]",
        "[AddItem(\"/bin/doodlebox\")]",
        "[AddItem(\"/bin/doodlebox\",)]",
        "[AddItem(\"/bin/doodle\nbox\",Doodlebox)]",
        "[AddItem(\"/bin/\xff\xfe\",Doodlebox)]",
        "",
    };
    for (const QByteArray& command : commands) EXPECT_FALSE(run(command)) << command.constData();
    EXPECT_EQ(files(), QStringList());
}

TEST_F(ProgramManagerTest, UnchangedFilesAreNotRewritten) {
    ASSERT_TRUE(run("[CreateGroup(Doodlebox)]"));
    ASSERT_TRUE(run("[AddItem(\"/bin/doodlebox\",Doodlebox)]"));
    // A rewrite would set the time to now, three years later, so the one-day margin in the
    // comparisons leaves no doubt which happened.
    const QDateTime past = QDateTime::currentDateTimeUtc().addYears(-3);
    for (const QString& f : {entry(), directory(), menu()}) {
        QFile file(f);
        // Opened for reading and writing because write-only would truncate the file; its content
        // would then differ and a rewrite would be justified.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(past, QFileDevice::FileModificationTime));
    }
    // A new manager has seen no earlier command, so it can only know that nothing changed from the
    // files on disk.
    ProgramManager again;
    EXPECT_TRUE(again.execute("[CreateGroup(Doodlebox)]\r\n"));
    EXPECT_TRUE(again.execute("[AddItem(\"/bin/doodlebox\",Doodlebox)]\r\n"));
    for (const QString& f : {entry(), directory(), menu()})
        EXPECT_LT(QFileInfo(f).lastModified(), past.addDays(1)) << f.toStdString();
    // Moved elsewhere, the program gets a new entry.
    EXPECT_TRUE(again.execute("[AddItem(\"/usr/bin/doodlebox\",Doodlebox)]"));
    EXPECT_GT(QFileInfo(entry()).lastModified(), past.addDays(1));
    EXPECT_TRUE(fileBytes(entry()).contains("Exec=\"/usr/bin/doodlebox\" %f\n"));
}

// No group is created first: AddItem works alone. The file is still doodlebox.desktop, but the
// entry has no icon, categories or %f.
TEST_F(ProgramManagerTest, AnotherProgramsItemGetsAPlainEntry) {
    EXPECT_TRUE(run("[AddItem(\"/usr/bin/other-tool\",Doodlebox)]"));
    EXPECT_EQ(fileBytes(entry()),
              "[Desktop Entry]\nType=Application\nName=Doodlebox\n"
              "Exec=\"/usr/bin/other-tool\"\nTerminal=false\n");
}

TEST_F(ProgramManagerTest, FoldersThatCannotBeWrittenAreSilent) {
    // A file where the folders should be: no one, not even root, can create them.
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_DATA_HOME", dir.filePath("blocker/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath("blocker/config").toUtf8());
    EXPECT_FALSE(run("[CreateGroup(Doodlebox)]"));
    EXPECT_FALSE(run("[AddItem(\"/bin/doodlebox\",Doodlebox)]"));
    // Neither folder set nor a home to fall back on: nothing to write to.
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_CONFIG_HOME");
    const QByteArray home = qgetenv("HOME");
    qunsetenv("HOME");
    // An expectation, not an assertion, so that a failure still reaches the line restoring HOME
    // for the rest of the process.
    EXPECT_FALSE(run("[CreateGroup(Doodlebox)]"));
    qputenv("HOME", home);
    EXPECT_EQ(fileBytes(dir.filePath("blocker")), "");
}

TEST_F(ProgramManagerTest, DefaultsAreUnderHomeAndRelativeFoldersAreIgnored) {
    // A relative value must be treated like an unset one; the config variable is really unset, so
    // both ways to the default are covered.
    qputenv("XDG_DATA_HOME", "relative/data");
    qunsetenv("XDG_CONFIG_HOME");
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", dir.path().toUtf8());
    EXPECT_EQ(doodle::desktop::dataHome(), dir.filePath(".local/share"));
    EXPECT_EQ(doodle::desktop::configHome(), dir.filePath(".config"));
    qputenv("HOME", home);
}

TEST(DdeClientConvTest, OpensTheServiceStartingItsApplicationOnceAndSendsTheZeroByte) {
    doodle::DdeClientConv conversation;
    conversation.DdeService = "Recorder";
    EXPECT_FALSE(conversation.OpenLink());
    EXPECT_FALSE(conversation.ExecuteMacro("[x]", false));

    QList<QByteArray> received;
    // Servers are registered by service name in state shared by all conversations. The handler
    // captures a local list by reference, so it must be removed before this test returns.
    doodle::DdeClientConv::setServer("Recorder", [&](const QByteArray& command) {
        received << command;
        return true;
    });
    EXPECT_TRUE(conversation.OpenLink());
    EXPECT_TRUE(conversation.ExecuteMacro("[x]\r\n", false));
    // The length is given because the array would otherwise stop at the zero byte: three
    // characters, CR, LF and the zero that ExecuteMacro added make six.
    EXPECT_EQ(received, QList<QByteArray>{QByteArray("[x]\r\n\0", 6)});
    doodle::DdeClientConv::setServer("Recorder", {});

    // No server for ProgMan until its application is started.
    doodle::DdeClientConv progman;
    progman.DdeService = "ProgMan";
    EXPECT_FALSE(progman.OpenLink());
    progman.ServiceApplication = "ProgMan.exe";
    EXPECT_TRUE(progman.OpenLink());
    // The link is open, so this false is the program manager's own refusal passed back to the
    // caller.
    EXPECT_FALSE(progman.ExecuteMacro("[Nonsense]", false));
    // Opening the link left a server registered; removing it lets later code start from the state
    // this test began with.
    doodle::DdeClientConv::setServer("ProgMan", {});
}

}  // namespace
