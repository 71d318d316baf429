// File names that are not valid UTF-8 keep their bytes on the way in and out, and such a
// picture file opens; saving under such a name is refused rather than written elsewhere.
#include <gtest/gtest.h>

#include "FileNames.h"
#include "PictureFiles.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

using doodle::decodeFileName;
using doodle::encodeFileName;
using doodle::isPlainFileName;

// Each row makes a round trip from bytes to QString and back. The malformed rows must survive it
// unchanged too, while isPlainFileName has to tell them from real text.
TEST(FileNames, EveryNameKeepsItsBytesAndValidTextStaysText) {
    const struct {
        const char* name;
        QByteArray bytes;
        bool valid;
    } cases[] = {
        {"ASCII", "picture.bmp", true},
        {"UTF-8", "bild-\xc3\xa4-\xf0\x9f\x98\x80.bmp", true},
        {"Latin-1", "latin1-\xe4.bmp", false},
        {"stray continuation", "a\x80z", false},
        {"overlong slash", "a\xc0\xafz", false},
        {"encoded surrogate", "a\xed\xa0\x80z", false},
        {"beyond U+10FFFF", "a\xf4\x90\x80\x80z", false},
        {"cut short", "a\xe2\x82", false},
        {"every high byte",
         [] {
             QByteArray all;
             // The counter is an int because an 8-bit one would wrap after 0xff and the loop would
             // never end. The result is 128 bytes, 0x80 to 0xff.
             for (int b = 0x80; b <= 0xff; ++b) all += static_cast<char>(b);
             return all;
         }(),
         false},
    };
    for (const auto& c : cases) {
        const QString name = decodeFileName(c.bytes);
        EXPECT_EQ(encodeFileName(name), c.bytes) << c.name;
        EXPECT_EQ(isPlainFileName(name), c.valid) << c.name;
        // Malformed rows are left out because fromUtf8 puts replacement characters where bytes do
        // not decode, which loses them.
        if (c.valid) {
            EXPECT_EQ(name, QString::fromUtf8(c.bytes)) << c.name;
        }
    }
}

// The names in a folder as bytes (Qt's listing leaves out names that are not valid text).
std::vector<std::string> namesIn(const QByteArray& folder) {
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, so a caller expecting names fails its
    // comparison.
    if (DIR* d = opendir(folder.constData())) {
        while (const dirent* entry = readdir(d))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
        closedir(d);
    }
    return names;
}

TEST(FileNames, APictureNamedInLatin1OpensAndIsNotSavedUnderAnotherName) {
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    // In UTF-8, 0xe4 starts a three-byte sequence, but a dot follows it, so the name is malformed.
    const QByteArray bytes = folder + "/latin1-\xe4.bmp";
    QImage source(7, 5, QImage::Format_RGB888);
    source.fill(qRgb(10, 200, 30));
    // Saved under an ASCII name and then renamed, since writePicture must refuse the final name.
    doodle::writePicture(source, dir.filePath("plain.bmp"));
    ASSERT_EQ(::rename((folder + "/plain.bmp").constData(), bytes.constData()), 0);

    const QString name = decodeFileName(bytes);
    EXPECT_EQ(doodle::readPicture(name).toImage(), source);
    try {
        doodle::writePicture(source, name);
        // This failure is not fatal, so the folder is still listed below.
        ADD_FAILURE() << "saved";
    } catch (const doodle::PictureError& e) {
        EXPECT_EQ(e.what(), "Cannot create file " + name.toStdString() + ": the name is not valid text on this system");
    }
    // Exactly one entry shows that the refused save left neither a substitute name nor a temporary
    // file.
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"latin1-\xe4.bmp"});
}

}  // namespace
