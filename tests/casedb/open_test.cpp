// Opening the case database: a missing or empty file is built from the shipped schema, a file
// that may not be written opens read-only, a file that cannot be opened is refused with the
// engine's word for it and its name, leaving the file as it was and no connection behind; a full
// disk at the building leaves no file; a journal left by a save cut short is rolled back, one of
// another file never.

#include "core/language_db.h"
#include "core/sql_script.h"
#include "casedb/case_save.h"
#include "casedb/case_store.h"
#include "casedb/journal_owner.h"
#include "casedb/sql_error.h"
#include "casedb/stored_cases.h"
#include "tests/casedb/casedb_fixture.h"
#include "tests/casedb/kill_point.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QtEndian>
#include <QSqlQuery>

#include <csignal>
#include <sqlite3.h>
#include <sys/resource.h>

#include <functional>
#include <tuple>
#include <vector>

namespace sarvo::test {
namespace {

using namespace sarvo::casedb;

class OpeningTheCaseDatabase : public CaseDbTest {
protected:
    // A write through the store's connection.
    bool addMachine(const QString& name)
    {
        QSqlQuery query(store.database());
        query.prepare("INSERT INTO \"Machines\" (\"Name\") VALUES (?)");
        query.addBindValue(name);
        return query.exec();
    }
    QStringList machines()
    {
        QStringList names;
        QSqlQuery query(store.database());
        if (query.exec("SELECT \"Name\" FROM \"Machines\" ORDER BY \"Name\""))
            while (query.next())
                names << query.value(0).toString();
        return names;
    }
};

TEST_F(OpeningTheCaseDatabase, AMissingFileIsBuiltFromTheSchemaAndOpenedForWriting)
{
    ASSERT_FALSE(QFileInfo::exists(dbPath()));
    store.open(dbPath());
    ASSERT_TRUE(store.isOpen());
    EXPECT_FALSE(store.isReadOnly());
    EXPECT_EQ(store.path(), dbPath());
    EXPECT_TRUE(store.missingSchema().isEmpty());
    EXPECT_TRUE(addMachine("Mill 3"));
    // Built under another name and renamed into place: nothing else is left in the folder.
    EXPECT_EQ(QDir(appPath).entryList(QDir::Files), QStringList{kCaseDbFileName});
}

TEST_F(OpeningTheCaseDatabase, ReopeningKeepsTheRowsAndClosingEndsTheConnection)
{
    store.open(dbPath());
    ASSERT_TRUE(addMachine("Mill 3"));
    store.open(dbPath());
    EXPECT_TRUE(store.isOpen());
    EXPECT_EQ(machines(), (QStringList{"Demo Mill", "Mill 3"})); // the examples' machine comes with the file
    store.close();
    EXPECT_FALSE(store.isOpen());
    EXPECT_TRUE(store.path().isEmpty());
    EXPECT_FALSE(store.database().isValid());
    EXPECT_FALSE(storeConnected());
}

TEST_F(OpeningTheCaseDatabase, AnEmptyFileIsTreatedAsMissing)
{
    writeFile(kCaseDbFileName, {});
    store.open(dbPath());
    ASSERT_TRUE(store.isOpen());
    EXPECT_TRUE(store.missingSchema().isEmpty());
    EXPECT_TRUE(addMachine("Lathe"));
}

TEST_F(OpeningTheCaseDatabase, AStoreOpenedReadOnlyRefusesEveryWrite)
{
    store.open(dbPath());
    store.close();
    const QByteArray before = dbBytes();
    CaseStore readOnly("read-only-test");
    readOnly.open(dbPath(), {.readOnly = true});
    ASSERT_TRUE(readOnly.isOpen());
    EXPECT_TRUE(readOnly.isReadOnly());
    QSqlQuery query(readOnly.database());
    EXPECT_TRUE(query.exec("SELECT count(*) FROM \"Measure\""));
    EXPECT_FALSE(query.exec("INSERT INTO \"Machines\" (\"Name\") VALUES ('Mill 3')"));
    EXPECT_FALSE(query.exec("CREATE TABLE \"Extra\" (\"A\" INTEGER)"));
    try {
        CaseStore::WriteTransaction transaction(readOnly);
        ADD_FAILURE() << "a write transaction began on a read-only store";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), kDatabaseReadOnly);
    }
    EXPECT_TRUE(readOnly.upgradeSchema().isEmpty());
    query.finish();
    readOnly.close();
    EXPECT_EQ(dbBytes(), before);
    // The read-only option never creates a file.
    QFile::remove(dbPath());
    EXPECT_THROW(readOnly.open(dbPath(), {.readOnly = true}), AppError);
    EXPECT_FALSE(QFileInfo::exists(dbPath()));
    EXPECT_FALSE(readOnly.isOpen());
}

TEST_F(OpeningTheCaseDatabase, AFileWithoutWritePermissionOpensReadOnly)
{
    store.open(dbPath());
    ASSERT_TRUE(addMachine("Mill 3"));
    store.close();
    makeFileReadOnly(dbPath());
    const QByteArray before = dbBytes();

    store.open(dbPath());
    ASSERT_TRUE(store.isOpen());
    EXPECT_TRUE(store.isReadOnly());
    EXPECT_EQ(machines(), (QStringList{"Demo Mill", "Mill 3"})); // the examples' machine comes with the file
    EXPECT_FALSE(addMachine("Lathe"));
    store.close();
    EXPECT_EQ(dbBytes(), before);

    // The decision is taken anew at each opening.
    QFile::setPermissions(dbPath(), QFile::permissions(dbPath()) | QFile::WriteOwner);
    store.open(dbPath());
    EXPECT_FALSE(store.isReadOnly());
    EXPECT_TRUE(addMachine("Lathe"));
}

TEST_F(OpeningTheCaseDatabase, AFolderThatTakesNoNewFilesCountsAsReadOnly)
{
    store.open(dbPath());
    store.close();
    makeFolderReadOnly();
    store.open(dbPath());
    EXPECT_TRUE(store.isReadOnly());
    EXPECT_FALSE(addMachine("Lathe"));
    EXPECT_FALSE(FileAllowsWriting(dbPath()));
}

TEST_F(OpeningTheCaseDatabase, AMissingFileThatCannotBeBuiltIsRefused)
{
    makeFolderReadOnly();
    EXPECT_THROW(store.open(dbPath()), AppError);
    EXPECT_TRUE(prompts.messages.empty()); // the caller reports it
    EXPECT_FALSE(store.isOpen());
    EXPECT_FALSE(QFileInfo::exists(dbPath()));
    EXPECT_FALSE(storeConnected());
}

TEST_F(OpeningTheCaseDatabase, ADamagedFileIsRefusedAndLeftAsItIs)
{
    QByteArray junk;
    for (int i = 0; i < 64; ++i)
        junk += "not a database, just a damaged file ";
    writeFile(kCaseDbFileName, junk);
    try {
        store.open(dbPath());
        ADD_FAILURE() << "opened a damaged file";
    } catch (const AppError& e) {
        // The engine's own word for it is what the user gets to read.
        EXPECT_TRUE(e.description().contains("not a database")) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains(QDir::toNativeSeparators(dbPath()))) << e.description().toStdString();
    }
    EXPECT_FALSE(store.isOpen());
    EXPECT_FALSE(store.isReadOnly());
    EXPECT_EQ(dbBytes(), junk);
    EXPECT_FALSE(storeConnected());
}

TEST_F(OpeningTheCaseDatabase, AnotherProgramsDatabaseIsNoCaseDatabase)
{
    ASSERT_EQ(CreateDatabaseFromScript(dbPath(), "CREATE TABLE Languages (Form TEXT, English TEXT);"), QString());
    const QByteArray before = dbBytes();
    try {
        store.open(dbPath());
        ADD_FAILURE() << "opened a database without case tables";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), kNotACaseDatabase);
    }
    EXPECT_FALSE(store.isOpen());
    EXPECT_FALSE(storeConnected());
    EXPECT_EQ(dbBytes(), before);
}

// A disk with no room left, as the engine meets it: while installed as the engine's default, every
// write of a database file fails as on a full disk, however much room the real disk has.
class FullDisk {
public:
    FullDisk() : real_(sqlite3_vfs_find(nullptr))
    {
        vfs_ = *real_;
        vfs_.zName = "full-disk";
        vfs_.pAppData = this;
        vfs_.xOpen = &FullDisk::open;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FullDisk() { sqlite3_vfs_unregister(&vfs_); }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags)
    {
        auto* self = static_cast<FullDisk*>(vfs->pAppData);
        const int rc = self->real_->xOpen(self->real_, name, file, flags, outFlags);
        // The engine's own file methods, but for the write; every file of the engine shares them.
        if (rc == SQLITE_OK && file->pMethods && (!self->realMethods_ || self->realMethods_ == file->pMethods)) {
            self->realMethods_ = file->pMethods;
            self->methods_ = *file->pMethods;
            self->methods_.xWrite = [](sqlite3_file*, const void*, int, sqlite3_int64) { return SQLITE_FULL; };
            file->pMethods = &self->methods_;
        }
        return rc;
    }

    sqlite3_vfs* real_;
    sqlite3_vfs vfs_{};
    const sqlite3_io_methods* realMethods_ = nullptr;
    sqlite3_io_methods methods_{};
};

TEST_F(OpeningTheCaseDatabase, AFullDiskWhileBuildingSaysSoAndLeavesNoFile)
{
    const auto expectDiskFull = [](const std::function<void()>& build, const QString& file) {
        try {
            build();
            ADD_FAILURE() << "built " << file.toStdString() << " on a full disk";
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), AppError::kDiskFull) << e.description().toStdString();
            EXPECT_EQ(e.description(), "Disk full: " + QDir::toNativeSeparators(file));
        }
    };
    {
        FullDisk full;
        expectDiskFull([&] { store.open(dbPath()); }, dbPath());
        EXPECT_FALSE(store.isOpen());
        EXPECT_TRUE(QDir(appPath).entryList(QDir::Files).isEmpty());
        // The language database is built by the same function.
        expectDiskFull([&] { OpenLanguageDatabase(appPath); }, path(kLangDbFileName));
        EXPECT_TRUE(QDir(appPath).entryList(QDir::Files).isEmpty());
        // An empty file is built in place: it stays as empty as it was.
        writeFile(kCaseDbFileName, {});
        expectDiskFull([&] { store.open(dbPath()); }, dbPath());
        EXPECT_EQ(QDir(appPath).entryList(QDir::Files), QStringList{kCaseDbFileName});
        EXPECT_TRUE(dbBytes().isEmpty());
    }
    // With room again, the same file is built.
    store.open(dbPath());
    EXPECT_TRUE(store.missingSchema().isEmpty());
    EXPECT_TRUE(addMachine("Lathe"));
}

// A real small disk: a tmpfs of 64 KB with 8 KB free, mounted in a mount namespace of its own so
// that nothing outlives the test. Where the system lets no one mount (no root, a container),
// the test is skipped.
TEST_F(OpeningTheCaseDatabase, OnASmallDiskTheFirstSaveSaysTheDiskIsFullAndLeavesNoFile)
{
    const QString disk = path("disk");
    ASSERT_TRUE(QDir().mkpath(disk));
    const QString script = QStringLiteral(
        "mount -t tmpfs -o size=64k tmpfs \"$1\" || exit 77\n"
        "dd if=/dev/zero of=\"$1/filler\" bs=4096 count=14 2>/dev/null || exit 77\n"
        "SARVOTEX_HOME=\"$1\" \"$2\" --save-db Weekly \"$3\"\n"
        "echo \"status $?\"\n"
        "ls -A \"$1\"\n");
    QProcess shell;
    shell.setProcessChannelMode(QProcess::MergedChannels);
    shell.start("unshare", {"--mount", "--propagation", "private", "sh", "-c", script, "sh", disk,
                            QStringLiteral(SARVOTEX_DUMP), QStringLiteral(SARVOTEX_TEST_DATA "/rtb_static.rtb")});
    if (!shell.waitForStarted())
        GTEST_SKIP() << "no unshare";
    ASSERT_TRUE(shell.waitForFinished(60000));
    const QString out = QString::fromUtf8(shell.readAll());
    if (!out.contains("status "))
        GTEST_SKIP() << "no small disk can be mounted here: " << out.toStdString();
    EXPECT_TRUE(out.contains("status 1\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("61:Disk full: " + disk + "/" + kCaseDbFileName)) << out.toStdString();
    EXPECT_TRUE(out.endsWith("status 1\nfiller\n")) << out.toStdString();
}

// A first page that reads as an empty leaf: the catalogue lists no tables, though every case's
// pages are still in the file.
TEST_F(OpeningTheCaseDatabase, AFileWhoseCatalogueListsNoTablesIsRefusedAndNeverWritten)
{
    store.open(dbPath());
    ASSERT_TRUE(addMachine("Mill 3"));
    store.close();
    QByteArray damaged = dbBytes();
    ASSERT_GT(damaged.size(), 4096);
    damaged.replace(100, 8, QByteArray::fromHex("0D00000000100000"));
    writeFile(kCaseDbFileName, damaged);
    {
        Inspector check(dbPath());
        ASSERT_EQ(check.value("SELECT count(*) FROM sqlite_master").toInt(), 0);
    }
    // As the program opens it, as a save of the tool does, and as the read-only views do.
    for (const CaseStore::OpenOptions& options : {CaseStore::OpenOptions{}, CaseStore::OpenOptions{.readOnly = true}}) {
        try {
            store.open(dbPath(), options);
            ADD_FAILURE() << "took a damaged file for a new one";
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), kNotACaseDatabase);
            EXPECT_TRUE(e.description().contains("damaged")) << e.description().toStdString();
            EXPECT_TRUE(e.description().endsWith(QDir::toNativeSeparators(dbPath()))) << e.description().toStdString();
        }
        EXPECT_FALSE(store.isOpen());
        EXPECT_FALSE(storeConnected());
        EXPECT_EQ(dbBytes(), damaged);
        EXPECT_EQ(QDir(appPath).entryList(QDir::Files), QStringList{kCaseDbFileName});
    }
}

// The files of a folder, each with its bytes.
QMap<QString, QByteArray> folderFiles(const QString& folder)
{
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        QFile f(folder + name);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        files[name] = f.readAll();
    }
    return files;
}

// The tool on the program folder: its status, standard output and standard error.
std::tuple<int, QString, QString> dump(const QString& home, const QStringList& arguments)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SARVOTEX_HOME", home);
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(SARVOTEX_DUMP), arguments);
    EXPECT_TRUE(tool.waitForFinished(120000));
    return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput()), QString::fromUtf8(tool.readAllStandardError())};
}

// The engine's header facts of a file: its change counter.
quint32 changeCounter(const QString& file)
{
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray header = f.read(28);
    return qFromBigEndian<quint32>(header.constData() + 24);
}

void setChangeCounter(const QString& file, quint32 counter)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    char bytes[4];
    qToBigEndian(counter, bytes);
    f.seek(24);
    f.write(bytes, 4);
}

void copyInto(const QString& from, const QString& to)
{
    QFile::remove(to);
    ASSERT_TRUE(QFile::copy(from, to)) << from.toStdString();
}

// Whatever lies beside the case database, the views read it as the engine rolls back only a
// journal of a write on this very file, and write nothing; the next save sets aside whatever is
// not the file's and keeps every reading. The program's own save, which its record names, is
// rolled back without a word: one killed at its start, after a cache spill, just before its end,
// and with an index the save never touched damaged meanwhile. Another program's write on the file,
// killed after a cache spill, is rolled back and told. Anything else is another's: another case
// database's whole journal (what a killed VACUUM leaves) or whole log with counters one apart,
// another file's journal, whole or cut, or log, a log of a copy of the same database with one
// case deleted, and the journal and record of a save killed on another case database, the file
// put back beside them (also one made by the same saves, alike in counter and size), or another
// case database's journal, its counter the file's, beside a stale record of the file's own save.
TEST_F(OpeningTheCaseDatabase, OnlyTheJournalOfTheProgramsOwnSaveIsRolledBack)
{
    store.open(dbPath());
    for (int variant = 0; variant < 3; ++variant)
        ASSERT_EQ(SaveCase(store, MakeCase(2, 800, variant), "Weekly", [](const QString&) { return true; }).outcome,
                  SaveOutcome::Saved);
    store.close();
    const QByteArray committed = dbBytes();
    const quint32 counter = changeCounter(dbPath());
    const auto [listedStatus, committedListing, listedErrors] = dump(appPath, {"--list-db"});
    ASSERT_TRUE(committedListing.endsWith("Cases = 3\n")) << committedListing.toStdString() << listedErrors.toStdString();
    const QString readingsQuery = "SELECT count(*), total(\"Meas\" * \"ID\") FROM \"Targets\"";
    const auto readings = [&](const QString& file) {
        Inspector check(file);
        return check.rows(readingsQuery);
    };
    const auto committedReadings = readings(dbPath());

    // Another database of a few pages, its table no case table.
    const QString other = path("other.db");
    {
        Inspector writer(other, true);
        writer.exec("CREATE TABLE notes (line TEXT)");
        writer.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                    "INSERT INTO notes SELECT printf('%0100d', i) FROM n");
    }
    // Another case database of three cases, its change counter one apart from the file's.
    const auto otherCases = [&](const QString& folder, quint32 otherCounter) {
        EXPECT_TRUE(QDir().mkpath(folder));
        CaseStore otherStore(QStringLiteral("other-cases"));
        otherStore.open(folder + kCaseDbFileName);
        for (int variant = 3; variant < 6; ++variant)
            SaveCase(otherStore, MakeCase(2, 300, variant), "Other", [](const QString&) { return true; });
        otherStore.close();
        setChangeCounter(folder + kCaseDbFileName, otherCounter);
        return folder + kCaseDbFileName;
    };
    // The program saving a case into a copy of the file (or of another), killed at the event.
    const auto killedSave = [&](KillPoint::Event event, const QString& home, const QString& source = {}) {
        const QString work = path("work-" + QFileInfo(home).dir().dirName() + "/");
        ASSERT_TRUE(QDir().mkpath(work));
        copyInto(source.isEmpty() ? dbPath() : source, work + kCaseDbFileName);
        KillPoint kill(event, work, home);
        {
            CaseStore writer(QStringLiteral("killed"));
            writer.open(work + kCaseDbFileName);
            QSqlQuery(writer.database()).exec("PRAGMA cache_size = 2"); // pages spill before the commit
            ASSERT_EQ(SaveCase(writer, MakeCase(3, 2500, 9), "Killed", [](const QString&) { return true; }).outcome,
                      SaveOutcome::Saved);
        }
        ASSERT_TRUE(kill.reached());
    };

    // Another case database's whole journal, as a killed VACUUM leaves it.
    const auto otherWholeJournal = [&](const QString& name, quint32 otherCounter, const QString& home) {
        const QString otherFile = otherCases(path(name + "/"), otherCounter);
        KillPoint kill(KillPoint::Event::JournalEnding, path(name), path(name + "-killed"));
        Inspector(otherFile, true).exec("VACUUM");
        ASSERT_TRUE(kill.reached());
        copyInto(path(name + "-killed/") + kCaseDbFileName + "-journal", home + kCaseDbFileName + "-journal");
    };

    // A transaction of the other database, its pages spilt, as a kill would leave its journal.
    const auto otherJournal = [&](const QString& home) {
        Inspector writer(other, true);
        writer.exec("PRAGMA cache_size = 2");
        writer.exec("BEGIN");
        writer.exec("DELETE FROM notes");
        copyInto(other + "-journal", home + kCaseDbFileName + "-journal");
        writer.exec("ROLLBACK");
    };

    // The statements run on a database in write-ahead mode, its log (with its index) copied as a
    // kill would leave it, before any checkpoint.
    const auto logOf = [&](const QString& source, const QStringList& statements, const QString& home) {
        Inspector writer(source, true);
        writer.exec("PRAGMA journal_mode = WAL");
        writer.exec("PRAGMA wal_autocheckpoint = 0");
        for (const QString& statement : statements)
            writer.exec(statement);
        for (const char* suffix : {"-wal", "-shm"})
            copyInto(source + suffix, home + kCaseDbFileName + suffix);
        writer.exec("PRAGMA journal_mode = DELETE");
    };

    // Another case database made by the same saves as the file, only its machine names differ.
    const auto lookAlike = [&]() -> QString {
        const QString folder = path("look-alike/");
        EXPECT_TRUE(QDir().mkpath(folder));
        CaseStore otherStore(QStringLiteral("look-alike"));
        otherStore.open(folder + kCaseDbFileName);
        for (int variant = 0; variant < 3; ++variant) {
            Case c = MakeCase(2, 800, variant);
            c.Header[HdrMachine] = QStringLiteral("Mill 4");
            SaveCase(otherStore, c, "Weekly", [](const QString&) { return true; });
        }
        otherStore.close();
        EXPECT_EQ(changeCounter(folder + kCaseDbFileName), counter);
        EXPECT_EQ(QFileInfo(folder + kCaseDbFileName).size(), committed.size());
        return folder + kCaseDbFileName;
    };

    enum class Verdict { Own, Undone, Aside };
    struct Leftover {
        const char* name;
        Verdict verdict;
        std::function<void(const QString& home)> make;
    };
    const QString file = QString::fromLatin1(kCaseDbFileName);
    const std::vector<Leftover> leftovers{
        {"save killed at its start", Verdict::Own, [&](const QString& home) { killedSave(KillPoint::Event::JournalStarted, home); }},
        {"save killed after a cache spill", Verdict::Own, [&](const QString& home) { killedSave(KillPoint::Event::FileWritten, home); }},
        {"save killed just before its end", Verdict::Own, [&](const QString& home) { killedSave(KillPoint::Event::JournalEnding, home); }},
        {"save killed, an untouched index damaged", Verdict::Own,
         [&](const QString& home) {
             killedSave(KillPoint::Event::FileWritten, home);
             Inspector check(dbPath());
             const qint64 page = check.value("SELECT rootpage FROM sqlite_master WHERE tbl_name = 'Machines' AND type = 'index'").toLongLong();
             ASSERT_GT(page, 1);
             QFile f(home + file);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.seek((page - 1) * 4096);
             f.write(QByteArray(16, '\xff'));
         }},
        // A script's transaction: a table half made, a column added, every case changed.
        {"another program's write on the file killed after a cache spill", Verdict::Undone,
         [&](const QString& home) {
             const QString work = path("work-script/");
             ASSERT_TRUE(QDir().mkpath(work));
             copyInto(dbPath(), work + file);
             KillPoint kill(KillPoint::Event::FileWritten, work, home);
             Inspector script(work + file, true);
             script.exec("PRAGMA cache_size = 2");
             script.exec("BEGIN");
             script.exec("CREATE TABLE ReportScratch (line TEXT)");
             script.exec("ALTER TABLE \"Machines\" ADD COLUMN \"Note\" TEXT");
             script.exec("UPDATE \"Measure\" SET \"Machine\" = 'Scratch'");
             script.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                         "INSERT INTO ReportScratch SELECT printf('%0200d', i) FROM n");
             ASSERT_TRUE(kill.reached());
             script.exec("ROLLBACK");
         }},
        {"a look-alike case database's save killed after a cache spill, with its record", Verdict::Aside,
         [&](const QString& home) {
             killedSave(KillPoint::Event::FileWritten, home, lookAlike());
             copyInto(dbPath(), home + file);
         }},
        {"another case database's whole journal", Verdict::Aside,
         [&](const QString& home) { otherWholeJournal("other-journal", counter - 1, home); }},
        // The file's own journal rolled back by another program, the record of its save left.
        {"another case database's whole journal, its counter the file's, a stale record beside", Verdict::Aside,
         [&](const QString& home) {
             killedSave(KillPoint::Event::FileWritten, home);
             copyInto(dbPath(), home + file);
             otherWholeJournal("other-journal-same-counter", counter, home);
         }},
        // Its record beside it, the file put back: only the file's change counter tells them apart.
        {"another case database's save killed after a cache spill, with its record", Verdict::Aside,
         [&](const QString& home) {
             killedSave(KillPoint::Event::FileWritten, home, otherCases(path("other-spill/"), counter + 2));
             copyInto(dbPath(), home + file);
         }},
        {"another case database's save killed just before its end, with its record", Verdict::Aside,
         [&](const QString& home) {
             killedSave(KillPoint::Event::JournalEnding, home, otherCases(path("other-save/"), counter + 2));
             copyInto(dbPath(), home + file);
         }},
        {"another case database's whole log", Verdict::Aside,
         [&](const QString& home) { logOf(otherCases(path("other-log/"), counter + 1), {"VACUUM"}, home); }},
        {"another file's journal", Verdict::Aside, [&](const QString& home) { otherJournal(home); }},
        {"another file's cut journal", Verdict::Aside,
         [&](const QString& home) {
             otherJournal(home);
             QFile journal(home + file + "-journal");
             ASSERT_TRUE(journal.resize(journal.size() / 2 + 100));
         }},
        {"another file's journal and log", Verdict::Aside,
         [&](const QString& home) {
             otherJournal(home);
             logOf(other, {"DELETE FROM notes"}, home);
         }},
        {"another file's log", Verdict::Aside,
         [&](const QString& home) { logOf(other, {"CREATE TABLE more (line TEXT)", "DELETE FROM notes"}, home); }},
        {"a log of a copy of the file, one case deleted", Verdict::Aside,
         [&](const QString& home) {
             const QString copy = path("copy-of-file/") + file;
             ASSERT_TRUE(QDir().mkpath(path("copy-of-file")));
             copyInto(dbPath(), copy);
             logOf(copy, {"DELETE FROM \"Measure\" WHERE \"Meas_ID\" = (SELECT min(\"Meas_ID\") FROM \"Measure\")"}, home);
         }},
    };
    for (const Leftover& leftover : leftovers) {
        SCOPED_TRACE(leftover.name);
        const QString home = path(QString(leftover.name).replace(' ', '-').remove('\'').remove(',') + "/");
        ASSERT_TRUE(QDir().mkpath(home));
        leftover.make(home);
        if (!QFileInfo::exists(home + file))
            copyInto(dbPath(), home + file);
        const bool own = leftover.verdict == Verdict::Own;
        const auto before = folderFiles(home);
        const QStringList beside = before.keys().filter(QRegularExpression("-(journal|wal)$"));
        ASSERT_FALSE(beside.isEmpty());

        // The views read the file as it stands once its own journal is rolled back, and write nothing.
        const auto [status, listing, errors] = dump(home, {"--list-db"});
        EXPECT_EQ(status, 0) << errors.toStdString();
        EXPECT_EQ(listing, committedListing);
        const auto [loadStatus, loaded, loadErrors] = dump(home, {"--load-db", "last"});
        EXPECT_EQ(loadStatus, 0) << loadErrors.toStdString();
        for (const QString& told : {errors, loadErrors}) {
            for (const QString& name : beside)
                EXPECT_EQ(told.contains(QDir::toNativeSeparators(home + name)), !own) << told.toStdString();
            EXPECT_EQ(told.contains(QDir::toNativeSeparators(home + file)), !own) << told.toStdString();
        }
        EXPECT_EQ(folderFiles(home), before);

        // A save rolls back the file's own journal; another's is set aside and said, by both names.
        {
            CaseStore writer(QStringLiteral("writer"));
            writer.open(home + file);
            EXPECT_EQ(writer.openingNotice().has_value(), !own);
        }
        EXPECT_EQ(readings(home + file), committedReadings);
        const auto after = folderFiles(home);
        const QStringList aside = after.keys().filter(".foreign-");
        if (leftover.verdict != Verdict::Aside) {
            EXPECT_TRUE(aside.isEmpty());
        } else {
            ASSERT_FALSE(aside.isEmpty());
            for (const QString& name : beside)
                EXPECT_EQ(after.value(aside.filter(name + ".foreign-").value(0)), before.value(name)) << name.toStdString();
            EXPECT_EQ(after.value(file), before.value(file)); // the file as it stands
        }
        const auto [saveStatus, saved, saveErrors] =
            dump(home, {"--save-db", "Weekly", QStringLiteral(SARVOTEX_TEST_DATA "/rtb_static.rtb")});
        const auto [relistStatus, relisting, relistErrors] = dump(home, {"--list-db"});
        EXPECT_TRUE(relistErrors.isEmpty()) << relistErrors.toStdString();
        EXPECT_EQ(saveStatus, 0) << saveErrors.toStdString();
        EXPECT_TRUE(saved.startsWith("Saved\n")) << saved.toStdString();
        EXPECT_TRUE(relisting.endsWith("Cases = 4\n")) << relisting.toStdString();
        // The save's record is gone, and with it any a killed save left: none can name a later journal.
        EXPECT_EQ(QDir(home).entryList({file + "-saving-*"}, QDir::Files), QStringList());
    }
    EXPECT_EQ(dbBytes(), committed);
}

// A rollback journal as the engine writes one: the header in the first sector, then one record a
// page image (its number, the page, a checksum); a spoilt checksum ends the play-back there.
struct PageImage {
    quint32 number;
    QByteArray page;
    bool spoilt = false;
};
QByteArray MakeJournal(quint32 originalPages, const QList<PageImage>& images)
{
    constexpr quint32 nonce = 0x2468ace1, sector = 512, pageSize = 4096;
    QByteArray journal = QByteArray::fromHex("d9d505f920a163d7");
    const auto put = [&](quint32 value) {
        char bytes[4];
        qToBigEndian(value, bytes);
        journal.append(bytes, 4);
    };
    for (const quint32 value : {quint32(images.size()), nonce, originalPages, sector, pageSize})
        put(value);
    journal.resize(sector, '\0');
    for (const PageImage& image : images) {
        put(image.number);
        journal += image.page;
        quint32 sum = nonce;
        for (int k = int(pageSize) - 200; k > 0; k -= 200)
            sum += quint8(image.page[k]);
        put(image.spoilt ? sum + 1 : sum);
    }
    return journal;
}

quint32 identityOf(const QByteArray& file)
{
    return qFromBigEndian<quint32>(file.constData() + 68);
}

// The first page of the file, as the image of a write begun at the counter on the file of that
// identity.
QByteArray firstPage(const QByteArray& file, quint32 counter, quint32 identity)
{
    QByteArray page = file.left(4096);
    qToBigEndian(counter, page.data() + 24);
    qToBigEndian(identity, page.data() + 68);
    return page;
}

// A journal names its file by the identity in its first page's image, at the file's counter or
// one below (the page reached the file). Images after a spoilt checksum are never played back.
// Without that image the program's record of the write, of the same identity, names its own;
// else the journal is rolled back only when the file needs it.
TEST_F(OpeningTheCaseDatabase, AJournalIsJudgedByTheIdentityAndCounterOfItsFirstPage)
{
    store.open(dbPath());
    ASSERT_EQ(SaveCase(store, MakeCase(2, 800), "Weekly", [](const QString&) { return true; }).outcome,
              SaveOutcome::Saved);
    store.close();
    const QByteArray file = dbBytes();
    const quint32 counter = changeCounter(dbPath());
    const quint32 identity = identityOf(file);
    ASSERT_NE(identity, 0u);
    const quint32 pages = quint32(file.size() / 4096);
    const QByteArray pageTwo = file.mid(4096, 4096);
    QByteArray damaged = file;
    damaged.replace(4096, 16, QByteArray(16, '\xff'));
    const auto record = [&](quint32 id) {
        return QStringLiteral("id %1\ncounter %2\nsize %3\npage 4096\n").arg(id).arg(counter).arg(file.size()).toLatin1();
    };
    struct Row {
        const char* name;
        QList<PageImage> images;
        JournalVerdict verdict;
        QByteArray record = {};
        bool damagedFile = false;
        quint32 originalPages = 0; // 0: the file's
    };
    const std::vector<Row> rows{
        {"at the file's counter", {{1, firstPage(file, counter, identity)}}, JournalVerdict::CutShort},
        {"one below, the page in the file", {{1, firstPage(file, counter - 1, identity)}}, JournalVerdict::CutShort},
        {"one above, an older state of the file", {{1, firstPage(file, counter + 1, identity)}}, JournalVerdict::NotOwn},
        {"two below", {{1, firstPage(file, counter - 2, identity)}}, JournalVerdict::NotOwn},
        {"another file's identity", {{1, firstPage(file, counter, identity + 1)}}, JournalVerdict::NotOwn},
        {"after a sound image", {{2, pageTwo}, {1, firstPage(file, counter, identity)}}, JournalVerdict::CutShort},
        {"after a spoilt checksum", {{2, pageTwo, true}, {1, firstPage(file, counter, identity)}}, JournalVerdict::NotOwn},
        {"no first page, the record of the write", {{2, pageTwo}}, JournalVerdict::OwnSave, record(identity)},
        {"no first page, a look-alike's record", {{2, pageTwo}}, JournalVerdict::NotOwn, record(identity + 1)},
        {"no first page, a file unsound without it", {{2, pageTwo}}, JournalVerdict::CutShortUnsound, {}, true},
        {"no first page, unsound, of another size", {{2, pageTwo}}, JournalVerdict::NotOwn, {}, true, pages + 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        writeFile(kCaseDbFileName, row.damagedFile ? damaged : file);
        writeFile(QString(kCaseDbFileName) + "-journal", MakeJournal(row.originalPages ? row.originalPages : pages, row.images));
        QFile::remove(path(QString(kCaseDbFileName) + "-saving-test"));
        if (!row.record.isEmpty())
            writeFile(QString(kCaseDbFileName) + "-saving-test", row.record);
        EXPECT_EQ(JudgeJournal(dbPath()), row.verdict);
    }
}

// Whatever an opening set aside or undid is told also when the file cannot be opened after it.
TEST_F(OpeningTheCaseDatabase, WhatWasSetAsideIsToldAlsoWhenTheFileCannotBeOpened)
{
    store.open(dbPath());
    store.close();
    QByteArray damaged = dbBytes();
    damaged.replace(100, 8, QByteArray::fromHex("0D00000000100000"));
    writeFile(kCaseDbFileName, damaged);
    const QString journal = writeFile(QString(kCaseDbFileName) + "-journal",
                                      MakeJournal(quint32(damaged.size() / 4096),
                                                  {{1, firstPage(damaged, changeCounter(dbPath()), identityOf(damaged) + 1)}}));
    try {
        store.open(dbPath());
        ADD_FAILURE() << "opened a damaged file";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.description().contains("damaged")) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains(QDir::toNativeSeparators(journal) + ".foreign-")) << e.description().toStdString();
    }
}

// Killed while building a new database into an empty file: its journal rolls the file back to
// empty, the fragment kept beside, and the database is built again.
TEST_F(OpeningTheCaseDatabase, ABuildKilledInAnEmptyFileIsUndoneAndBuiltAgain)
{
    const QString work = path("work/");
    ASSERT_TRUE(QDir().mkpath(work));
    QFile(work + kCaseDbFileName).open(QIODevice::WriteOnly);
    {
        KillPoint kill(KillPoint::Event::FileWritten, work, appPath);
        CaseStore builder(QStringLiteral("builder"));
        builder.open(work + kCaseDbFileName);
        ASSERT_TRUE(kill.reached());
    }
    const QByteArray fragment = dbBytes();
    ASSERT_FALSE(fragment.isEmpty());
    ASSERT_TRUE(QFileInfo::exists(dbPath() + "-journal"));

    store.open(dbPath());
    EXPECT_FALSE(store.isReadOnly());
    EXPECT_TRUE(store.missingSchema().isEmpty());
    ASSERT_TRUE(store.openingNotice().has_value());
    const QStringList kept = QDir(appPath).entryList({QString(kCaseDbFileName) + ".cut-short-*"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(readFile(kept[0]), fragment);
    EXPECT_TRUE(store.openingNotice()->description().contains(kept[0])) << store.openingNotice()->description().toStdString();
    EXPECT_EQ(SaveCase(store, MakeCase(1, 10), "Weekly", [](const QString&) { return true; }).outcome, SaveOutcome::Saved);
}

// No file handle left when a save would write its record: the save fails, naming the record, and
// its transaction ends with it, so that the next save works and other programs may write.
TEST_F(OpeningTheCaseDatabase, ASaveWhoseRecordCannotBeWrittenEndsItsTransaction)
{
    store.open(dbPath());
    {
        // A quota of no bytes, as a full disk: the record, written first, is the write that fails.
        // (A handle limit would do too, but it also starves the sanitizers' own checks.)
        rlimit before{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
        const auto signalBefore = signal(SIGXFSZ, SIG_IGN);
        rlimit none = before;
        none.rlim_cur = 0;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
        const SaveResult failed = SaveCase(store, MakeCase(1, 10), "Weekly", [](const QString&) { return true; });
        setrlimit(RLIMIT_FSIZE, &before);
        signal(SIGXFSZ, signalBefore);
        ASSERT_EQ(failed.outcome, SaveOutcome::Failed);
        EXPECT_TRUE(failed.failure.error().description().contains("-saving-")) << failed.failure.error().description().toStdString();
    }
    {
        Inspector other(dbPath(), true);
        other.exec("INSERT INTO \"Machines\" (\"Name\") VALUES ('Lathe')");
    }
    EXPECT_EQ(SaveCase(store, MakeCase(1, 10), "Weekly", [](const QString&) { return true; }).outcome, SaveOutcome::Saved);
}

// A file that another tool switched to write-ahead mode, its last change still only in its log:
// the log is the file's own. The views show the change and write nothing; an opening for writing
// applies it and returns the file to rollback mode, and the change stays through a save and a
// load. While another program still has the log open, it is left where it is.
TEST_F(OpeningTheCaseDatabase, TheLogOfAFileInWriteAheadModeIsItsOwn)
{
    store.open(dbPath());
    const SaveResult first = SaveCase(store, MakeCase(2, 800), "Weekly", [](const QString&) { return true; });
    ASSERT_EQ(first.outcome, SaveOutcome::Saved);
    store.close();
    const QString file = QString::fromLatin1(kCaseDbFileName);
    const auto changeInLog = [&](Inspector& tool) {
        tool.exec("PRAGMA journal_mode = WAL");
        tool.exec("PRAGMA wal_autocheckpoint = 0");
        tool.exec("UPDATE \"Measure\" SET \"Machine\" = 'Mill 7'");
    };
    const auto machineStored = [&](const QString& home) {
        const auto [status, loaded, errors] = dump(home, {"--load-db", QString::number(first.measId)});
        EXPECT_EQ(status, 0) << errors.toStdString();
        EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
        return loaded.contains("HdrMachine = \"Mill 7\"");
    };
    const auto saveAndList = [&](const QString& home) {
        CaseStore writer(QStringLiteral("writer"));
        writer.open(home + file);
        EXPECT_FALSE(writer.openingNotice().has_value());
        EXPECT_EQ(SaveCase(writer, MakeCase(1, 10, 5), "Weekly", [](const QString&) { return true; }).outcome,
                  SaveOutcome::Saved);
        QSqlQuery query(writer.database());
        EXPECT_TRUE(query.exec("SELECT count(*) FROM \"Measure\" WHERE \"Machine\" = 'Mill 7'") && query.next());
        EXPECT_EQ(query.value(0).toInt(), 1);
    };

    // The tool stopped with its log beside the file, as a kill leaves it.
    const QString home = path("stopped/");
    ASSERT_TRUE(QDir().mkpath(home));
    {
        const QString work = path("tool/");
        ASSERT_TRUE(QDir().mkpath(work));
        copyInto(dbPath(), work + file);
        Inspector tool(work + file, true);
        changeInLog(tool);
        for (const QString& name : QStringList{file, file + "-wal", file + "-shm"})
            copyInto(work + name, home + name);
    }
    ASSERT_EQ(changeCounter(home + file), changeCounter(dbPath()) + 1); // only the mode reached the file
    const auto before = folderFiles(home);
    EXPECT_TRUE(machineStored(home));
    EXPECT_EQ(folderFiles(home), before);
    saveAndList(home);
    EXPECT_FALSE(QFileInfo::exists(home + file + "-wal"));
    EXPECT_EQ(readFile("stopped/" + file).mid(18, 2), QByteArray("\1\1"));
    EXPECT_TRUE(machineStored(home));

    // The tool still has the file open.
    Inspector tool(dbPath(), true);
    changeInLog(tool);
    const QByteArray log = readFile(file + "-wal");
    ASSERT_FALSE(log.isEmpty());
    saveAndList(appPath);
    EXPECT_TRUE(readFile(file + "-wal").startsWith(log));
    EXPECT_EQ(tool.value("SELECT count(*) FROM \"Measure\"").toInt(), 2);
}

} // namespace
} // namespace sarvo::test
