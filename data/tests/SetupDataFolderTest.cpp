// Setting up a data folder: each file made once, nothing ever overwritten.
#include "data/Schema.h"
#include "platform/Db.h"
#include "platform/Settings.h"
#include "platform/Workgroup.h"
#include "platform/testsupport/TestSupport.h"
#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace {

// An unreadable file gives an empty array, which no digest equals: SHA-256 yields 32 bytes even
// for an empty file. Comparing digests rather than opening the database also works for files that
// are not databases.
QByteArray digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Returns the setting in the form in which it is stored, so it must go through localPath before it
// is compared with a local path. It is empty when nothing is set.
QString hestraSetting()
{
    return Settings::GetSetting(DataFolder::HestraApp, DataFolder::HestraSection, DataFolder::HestraKey);
}

// The setting lives outside the temporary folder and would outlast it, so it is removed before and
// after each test. A value left over from another test would change which database the setup
// creates and which lines it reports.
class SetupDataFolder : public ::testing::Test {
protected:
    void SetUp() override { Settings::DeleteSetting(DataFolder::HestraApp, DataFolder::HestraSection, DataFolder::HestraKey); }
    // Clearing the setting is all that SetUp does, so it serves for both ends. Anything else added
    // to SetUp would run again here.
    void TearDown() override { SetUp(); }
    // Names a subfolder that the fixture does not create, so that the setup has to make it.
    QString dataFolder() const { return folder.file(QStringLiteral("hestrasys")); }
    testsupport::TempFolder folder;
};

TEST_F(SetupDataFolder, CreatesTheFilesAndSettingOnce)
{
    const DataFolder::SetupReport first = DataFolder::setupDataFolder(dataFolder());
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    const QDir dir(dataFolder());
    EXPECT_EQ(first.hestraDbPath, dir.filePath(QStringLiteral("hestra.mdb")));
    EXPECT_EQ(first.workgroupPath, dir.filePath(QStringLiteral("hestrasys.mdw")));
    EXPECT_EQ(first.ledgerDbPath, dir.filePath(QStringLiteral("tavrel.mdb")));
    // The report is compared whole, so wording and order are both fixed: folder, Hestra's
    // database, workgroup file, ledger, setting. The setting comes last, when the file it names
    // exists.
    EXPECT_EQ(first.lines, QStringList({
        QStringLiteral("Created folder %1").arg(dataFolder()),
        QStringLiteral("Created Hestra's database %1").arg(first.hestraDbPath),
        QStringLiteral("Created workgroup file %1").arg(first.workgroupPath),
        QStringLiteral("Created ledger database %1").arg(first.ledgerDbPath),
        QStringLiteral("Set Hestra's setting DefaultDataBase to %1").arg(DataFolder::settingPath(first.hestraDbPath)),
    }));
    // The setting is stored in Hestra's form; converted back, it must lead to the database just
    // created.
    EXPECT_EQ(DataFolder::localPath(hestraSetting()), first.hestraDbPath);

    // What was made is usable: the ledger with its base chart, Hestra's log, the Admin account.
    EXPECT_EQ(db::Database::open(first.ledgerDbPath)->scalar(QStringLiteral("SELECT count(*) FROM Category")).toInt(), 5);
    EXPECT_TRUE(db::Database::open(first.hestraDbPath)->tableExists(QStringLiteral("Error Log")));
    EXPECT_TRUE(Workgroup::open(first.workgroupPath).hasUser(Workgroup::AdminUser));
    // Every user may add to the error log and read it, but not clear it.
    const int logRights = Workgroup::open(first.workgroupPath).permissions(QStringLiteral("Error Log"), Workgroup::UsersGroup);
    // Rights are asked of the users group rather than of a single account, so they hold for its
    // members.
    EXPECT_TRUE(Workgroup::grants(logRights, Workgroup::InsertData));
    EXPECT_TRUE(Workgroup::grants(logRights, Workgroup::ReadData));
    EXPECT_FALSE(Workgroup::grants(logRights, Workgroup::DeleteData));
}

TEST_F(SetupDataFolder, SecondRunKeepsEverythingAsItWas)
{
    const DataFolder::SetupReport first = DataFolder::setupDataFolder(dataFolder());
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    // Makes the ledger differ from a new one before the digests are taken. A second run that
    // created it afresh would then change both its digest and the row count.
    db::Database::open(first.ledgerDbPath)->execute(QStringLiteral("INSERT INTO JournalNames VALUES ('General')"));
    const QStringList files = {first.hestraDbPath, first.workgroupPath, first.ledgerDbPath};
    QList<QByteArray> before;
    for (const QString& f : files) before << digest(f);
    const QString setting = hestraSetting();

    const DataFolder::SetupReport second = DataFolder::setupDataFolder(dataFolder());
    ASSERT_TRUE(second.ok) << second.error.toStdString();
    // Four lines instead of five, because a folder that is already there is not reported.
    EXPECT_EQ(second.lines, QStringList({
        QStringLiteral("Kept existing Hestra's database %1").arg(first.hestraDbPath),
        QStringLiteral("Kept existing workgroup file %1").arg(first.workgroupPath),
        QStringLiteral("Kept existing ledger database %1").arg(first.ledgerDbPath),
        QStringLiteral("Kept Hestra's setting DefaultDataBase = %1").arg(setting),
    }));
    for (int i = 0; i < files.size(); ++i) EXPECT_EQ(digest(files[i]), before[i]) << files[i].toStdString();
    EXPECT_EQ(hestraSetting(), setting);
    // Opened only after the digests have been compared, so this access cannot influence them.
    EXPECT_EQ(db::Database::open(first.ledgerDbPath)->scalar(QStringLiteral("SELECT count(*) FROM JournalNames")).toInt(), 1);
}

// A file counts as existing by its presence alone. The setup must succeed without looking into the
// ledger file, which would fail to open as a database, and must leave a setting that points
// outside this folder as it is.
TEST_F(SetupDataFolder, KeepsAFileThatIsNoDatabaseAndAnExistingSetting)
{
    QDir().mkpath(dataFolder());
    const QString ledgerPath = QDir(dataFolder()).filePath(QStringLiteral("tavrel.mdb"));
    {
        // The inner block closes the file and so flushes its text before the setup runs.
        QFile f(ledgerPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database");
    }
    const QString elsewhere = folder.file(QStringLiteral("other/hestra.mdb"));
    Settings::SaveSetting(DataFolder::HestraApp, DataFolder::HestraSection, DataFolder::HestraKey, elsewhere);

    const DataFolder::SetupReport report = DataFolder::setupDataFolder(dataFolder());
    ASSERT_TRUE(report.ok) << report.error.toStdString();
    EXPECT_TRUE(report.lines.contains(QStringLiteral("Kept existing ledger database %1").arg(ledgerPath)));
    EXPECT_TRUE(report.lines.last().startsWith(QStringLiteral("Kept Hestra's setting DefaultDataBase = ")));
    // Both sides cover the same 14 characters, as neither the write nor the hash includes the
    // terminating zero.
    EXPECT_EQ(digest(ledgerPath), QCryptographicHash::hash("not a database", QCryptographicHash::Sha256));
    EXPECT_EQ(hestraSetting(), elsewhere);
}

// A setting that names a database of another name in this folder is the database to create.
TEST_F(SetupDataFolder, CreatesTheDatabaseTheSettingNamesInThisFolder)
{
    const QString named = QDir(dataFolder()).filePath(QStringLiteral("office.mdb"));
    Settings::SaveSetting(DataFolder::HestraApp, DataFolder::HestraSection, DataFolder::HestraKey, named);
    const DataFolder::SetupReport report = DataFolder::setupDataFolder(dataFolder());
    ASSERT_TRUE(report.ok) << report.error.toStdString();
    // The report must carry the name from the setting, since callers learn from it which file to
    // use. The default name must not appear beside it, or the folder would hold two databases of
    // which the setting names one.
    EXPECT_EQ(report.hestraDbPath, named);
    EXPECT_TRUE(QFile::exists(named));
    EXPECT_FALSE(QFile::exists(QDir(dataFolder()).filePath(QStringLiteral("hestra.mdb"))));
}

TEST_F(SetupDataFolder, FailsClearlyWhenTheFolderIsAFile)
{
    const QString path = folder.file(QStringLiteral("plain-file"));
    {
        QFile f(path);
        // Opening for writing creates the file, empty, where the folder should go.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const DataFolder::SetupReport report = DataFolder::setupDataFolder(path);
    EXPECT_FALSE(report.ok);
    EXPECT_TRUE(report.error.contains(path)) << report.error.toStdString();
    // The very first step fails, so nothing is reported as done. The setting stays unset too and
    // does not name a database that was never made.
    EXPECT_TRUE(report.lines.isEmpty());
    EXPECT_TRUE(hestraSetting().isEmpty());
}

// Each pair is checked in both directions. Below the home folder the home part is cut off and
// slashes become backslashes: with home /home/u, /home/u/data/office/hestra.mdb is written as
// \data\office\hestra.mdb. A path elsewhere keeps its slashes and passes unchanged both ways.
TEST(DataFolderPaths, SettingFormRoundTrips)
{
    const QString home = QDir::homePath();
    const struct { QString local; QString setting; } cases[] = {
        {home + QStringLiteral("/hestrasys/hestra.mdb"), QStringLiteral("\\hestrasys\\hestra.mdb")},
        {home + QStringLiteral("/data/office/hestra.mdb"), QStringLiteral("\\data\\office\\hestra.mdb")},
        {QStringLiteral("/srv/hestrasys/hestra.mdb"), QStringLiteral("/srv/hestrasys/hestra.mdb")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DataFolder::settingPath(c.local), c.setting);
        EXPECT_EQ(DataFolder::localPath(c.setting), c.local);
    }
}

// Has no fixture to clear the setting, so it does this itself at both ends. Unset, the default
// path applies and gives hestrasys under home; once set, the file name is cut off and
// /srv/office/hestra.mdb gives /srv/office.
TEST(DataFolderPaths, DefaultFolderFollowsHestrasSetting)
{
    Settings::DeleteSetting(DataFolder::HestraApp, DataFolder::HestraSection, DataFolder::HestraKey);
    EXPECT_EQ(DataFolder::defaultFolder(), QDir::homePath() + QStringLiteral("/hestrasys"));
    Settings::SaveSetting(DataFolder::HestraApp, DataFolder::HestraSection, DataFolder::HestraKey,
                          QStringLiteral("/srv/office/hestra.mdb"));
    EXPECT_EQ(DataFolder::defaultFolder(), QStringLiteral("/srv/office"));
    Settings::DeleteSetting(DataFolder::HestraApp, DataFolder::HestraSection, DataFolder::HestraKey);
}

}  // namespace
