// The program entry without a display: one clear line and a failure status, before Qt starts.
// Names on the command line keep their bytes, also where they are not valid UTF-8.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include <spawn.h>
#include <stdio.h>
#include <sys/wait.h>

extern char** environ;

namespace {

TEST(ProgramEntryTest, WithoutADisplayItSaysWhatIsMissingAndFails) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(variable);
    environment.insert("WAYLAND_DISPLAY", "");  // set but empty names no display either
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(DOODLEBOX_PROGRAM, {});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(program.exitCode(), 0);
    const QString said = QString::fromUtf8(program.readAllStandardError());
    EXPECT_EQ(said.count('\n'), 1) << said.toStdString();
    EXPECT_TRUE(said.startsWith("Doodlebox needs a graphical display")) << said.toStdString();
    EXPECT_TRUE(said.contains("xvfb-run")) << said.toStdString();
    EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
}

// The arguments go to the program as bytes, as a shell on a Latin-1 system would pass them.
int runWithByteArguments(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), DOODLEBOX_PROGRAM);
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(ProgramEntryTest, APictureWhoseNameIsNotValidUtf8OpensFromTheCommandLine) {
    QTemporaryDir dir;
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    QImage source(9, 4, QImage::Format_RGB888);
    source.fill(qRgb(200, 40, 90));
    ASSERT_TRUE(source.save(dir.filePath("plain.bmp"), "BMP"));
    const std::string latin1 = folder + "/latin1-\xe4.bmp";
    ASSERT_EQ(::rename((folder + "/plain.bmp").c_str(), latin1.c_str()), 0);
    EXPECT_EQ(runWithByteArguments({"--save-copy-as", folder + "/copy.bmp", latin1}), 0);
    EXPECT_EQ(QImage(dir.filePath("copy.bmp")).convertToFormat(QImage::Format_RGB888), source);
}

}  // namespace
