/*
 * Checks how Paths turns Windows-style settings into local paths, and which folder it gives for
 * user data. The environment and the folder set in Paths belong to the whole process, so the
 * fixture replaces them before a test and puts usable values back afterwards.
 */
#include "platform/Paths.h"
#include "platform/testsupport/TestSupport.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {
// Points the home folder at a temporary one for the test's lifetime.
class HomeFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_oldHome = qgetenv("HOME");
        m_oldData = qgetenv("XDG_DATA_HOME");
        qputenv("HOME", m_home.path().toLocal8Bit());
        // This variable takes precedence over HOME, so leaving it set would move the default data
        // folder out of the temporary home.
        qunsetenv("XDG_DATA_HOME");
        Paths::setUserDataFolder(QString());   // the test program points it elsewhere
    }
    void TearDown() override
    {
        qputenv("HOME", m_oldHome);
        // qgetenv returns an empty value for an unset variable too, so an empty one is put back as
        // unset.
        if (m_oldData.isEmpty()) qunsetenv("XDG_DATA_HOME");
        else qputenv("XDG_DATA_HOME", m_oldData);
        Paths::setUserDataFolder(QDir::temp().filePath(QStringLiteral("tavrel-test-data")));
    }
    QString home(const QString& rest) const { return QDir(m_home.path()).filePath(rest); }
    void makeFile(const QString& rest)
    {
        // QFile does not create folders, so the path has to exist before the file is opened.
        QDir().mkpath(QFileInfo(home(rest)).path());
        QFile f(home(rest));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    testsupport::TempFolder m_home;
    QByteArray m_oldHome, m_oldData;
};
}

TEST_F(HomeFolder, WindowsPathsFromSettings)
{
    makeFile(QStringLiteral("HestraSys/Hestra.MDB"));
    makeFile(QStringLiteral("data/tavrel.mdb"));
    // A drive letter is dropped and the rest is taken from the home folder. Parts that exist take
    // the spelling on disk, so \hestrasys becomes HestraSys even when the file after it is
    // missing. Paths starting with / pass unchanged.
    const struct { const char* setting; QString local; } cases[] = {
        {"\\hestrasys\\hestra.mdb",     home("HestraSys/Hestra.MDB")},   // found without regard to case
        {"f:\\HESTRASYS\\hestra.mdb",   home("HestraSys/Hestra.MDB")},
        {"f:\\hestrasys\\hestras.mdb",  home("HestraSys/hestras.mdb")},  // missing file keeps its spelling
        {"\\Data\\Tavrel.mdb",          home("data/tavrel.mdb")},
        {"\\new\\folder\\x.mdb",        home("new/folder/x.mdb")},
        {"\\..\\..\\etc\\passwd",       home("etc/passwd")},            // stays under the home folder
        {"/var/tmp/tavrel.mdb",         QStringLiteral("/var/tmp/tavrel.mdb")},
        {"~/data/tavrel.mdb",           home("data/tavrel.mdb")},
        {"f:\\hestrasys\\",              home("HestraSys/")},     // a folder keeps its closing separator
        {"",                            QString()},
    };
    for (const auto& c : cases) EXPECT_EQ(Paths::toLocal(QString::fromLatin1(c.setting)), c.local) << c.setting;
}

TEST_F(HomeFolder, UserDataFolderCreatedOnDemand)
{
    EXPECT_EQ(Paths::userDataFolder(), home(".local/share/tavrel"));
    EXPECT_TRUE(QDir(home(".local/share/tavrel")).exists());

    Paths::setUserDataFolder(home("mine/reports"));
    // Asking for the folder is what creates it, its missing parent included.
    EXPECT_EQ(Paths::userDataFolder(), home("mine/reports"));
    EXPECT_TRUE(QDir(home("mine/reports")).exists());
}

TEST(ProgramFolder, IsTheFolderOfTheRunningProgram)
{
    EXPECT_EQ(Paths::programFolder(), QCoreApplication::applicationDirPath());
    EXPECT_TRUE(QFile::exists(QDir(Paths::programFolder()).filePath(QStringLiteral("platform_tests"))));
}
