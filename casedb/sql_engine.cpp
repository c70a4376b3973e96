#include "casedb/sql_engine.h"

#include "casedb/sql_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <memory>

namespace sarvo::casedb::engine {

namespace {

// The engine's own connection behind Qt's, or nullptr when the driver is another one.
sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

EngineFailure sqliteFailure(sqlite3* db)
{
    return EngineFailure(AppError::database(sqlite3_errcode(db), QString::fromUtf8(sqlite3_errmsg(db))));
}

class SqliteRow final : public RowView {
public:
    explicit SqliteRow(sqlite3_stmt* statement) : statement_(statement) {}
    bool isNull(int column) const override { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
    double number(int column) const override { return sqlite3_column_double(statement_, column); }
    QString text(int column) const override
    {
        // The file holds UTF-8: Qt's conversion is quicker than the engine's.
        const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return QString::fromUtf8(chars, sqlite3_column_bytes(statement_, column));
    }
    std::optional<double> numberOrNull(int column) const override
    {
        // Only a 0 can be a Null: most values take one call into the engine.
        const double value = sqlite3_column_double(statement_, column);
        if (value == 0 && isNull(column))
            return std::nullopt;
        return value;
    }
    bool isNumber(int column) const override
    {
        const int type = sqlite3_column_type(statement_, column);
        return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
    }
    QVariant value(int column) const override
    {
        switch (sqlite3_column_type(statement_, column)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(statement_, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(statement_, column));
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char*>(sqlite3_column_blob(statement_, column)),
                              sqlite3_column_bytes(statement_, column));
        default:
            return text(column);
        }
    }

private:
    sqlite3_stmt* statement_;
};

void bind(sqlite3* db, sqlite3_stmt* statement, int place, const QVariant& value)
{
    int rc = SQLITE_OK;
    if (value.isNull()) {
        rc = sqlite3_bind_null(statement, place);
    } else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        rc = sqlite3_bind_double(statement, place, value.toDouble());
    } else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong ||
               value.typeId() == QMetaType::Bool) {
        rc = sqlite3_bind_int64(statement, place, value.toLongLong());
    } else {
        const QString text = value.toString();
        rc = sqlite3_bind_text16(statement, place, text.utf16(), int(text.size() * qsizetype(sizeof(QChar))),
                                 SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK)
        throw sqliteFailure(db);
}

void forEachSqliteRow(sqlite3* db, const QString& sql, const QVariantList& values,
                      const std::function<void(const RowView&)>& visit)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare16_v2(db, sql.utf16(), int(sql.size() * qsizetype(sizeof(QChar))), &raw, nullptr) != SQLITE_OK)
        throw sqliteFailure(db);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    for (int i = 0; i < values.size(); ++i)
        bind(db, raw, i + 1, values[i]);
    const SqliteRow row(raw);
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW)
        visit(row);
    if (rc != SQLITE_DONE)
        throw sqliteFailure(db);
}

class QueryRow final : public RowView {
public:
    explicit QueryRow(const QSqlQuery& query) : query_(query) {}
    bool isNull(int column) const override { return query_.isNull(column); }
    double number(int column) const override { return query_.value(column).toDouble(); }
    QString text(int column) const override { return query_.value(column).toString(); }
    std::optional<double> numberOrNull(int column) const override
    {
        return isNull(column) ? std::nullopt : std::optional<double>(number(column));
    }
    QVariant value(int column) const override { return query_.value(column); }
    bool isNumber(int column) const override
    {
        const QVariant v = query_.value(column);
        return !v.isNull() && (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int);
    }

private:
    const QSqlQuery& query_;
};

QStringList listNames(QSqlDatabase& db, const char* type)
{
    QSqlQuery query(db);
    // The prepare reads the catalogue already: a damaged file fails here.
    if (!query.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'")))
        throw SqlFailure(query.lastError());
    query.addBindValue(QString::fromLatin1(type));
    if (!query.exec())
        throw SqlFailure(query.lastError());
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    return names;
}

} // namespace

QString DriverName()
{
    return QStringLiteral("QSQLITE");
}

QString ConnectOptions(bool readOnly)
{
    // Another program saving at the same moment holds the lock for a short while: wait for it.
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000");
    if (readOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    return options;
}

QStringList SessionStatements(bool readOnly)
{
    QStringList statements{QStringLiteral("PRAGMA foreign_keys = ON")};
    if (readOnly)
        statements << QStringLiteral("PRAGMA query_only = 1");
    else
        statements << QStringLiteral("PRAGMA synchronous = FULL"); // a commit survives a power cut
    return statements;
}

QStringList ListTables(QSqlDatabase& db)
{
    return listNames(db, "table");
}

QStringList ListIndexes(QSqlDatabase& db)
{
    return listNames(db, "index");
}

namespace {

// The engine's primary code of a failure: Qt hands on extended codes, whose low byte it is.
int primaryCode(const AppError& failure)
{
    return failure.number() & 0xff;
}

} // namespace

bool IsDiskFull(const AppError& failure)
{
    return primaryCode(failure) == SQLITE_FULL;
}

QString JournalPath(const QString& path)
{
    return path + QStringLiteral("-journal");
}

QString LogPath(const QString& path)
{
    return path + QStringLiteral("-wal");
}

QString LogIndexPath(const QString& path)
{
    return path + QStringLiteral("-shm");
}

namespace {

quint32 bigEndian32(const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}

bool validPageSize(quint32 size)
{
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

std::optional<FileHeader> headerOf(const QByteArray& header, qint64 size)
{
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return std::nullopt;
    const auto* b = reinterpret_cast<const unsigned char*>(header.constData());
    FileHeader facts;
    // Stored in two bytes, where 1 stands for 65536.
    const quint32 pageSize = (quint32(b[16]) << 8) | b[17];
    facts.pageSize = pageSize == 1 ? 65536 : pageSize;
    facts.changeCounter = bigEndian32(header.constData() + 24);
    facts.identity = bigEndian32(header.constData() + 68);
    // The size in pages holds only when written by the commit that wrote the counter.
    const quint32 pages = bigEndian32(header.constData() + 28);
    if (pages != 0 && bigEndian32(header.constData() + 92) == facts.changeCounter)
        facts.pages = pages;
    facts.rollbackMode = b[18] == 1 && b[19] == 1;
    facts.logMode = b[18] == 2 && b[19] == 2;
    facts.size = size;
    return facts;
}

} // namespace

std::optional<FileHeader> ReadFileHeader(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return headerOf(file.read(100), file.size());
}

std::optional<FileHeader> ReadFileHeader(const QSqlDatabase& db)
{
    sqlite3* handle = sqliteHandle(db);
    sqlite3_file* file = nullptr;
    if (!handle || sqlite3_file_control(handle, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        return std::nullopt;
    sqlite3_int64 size = 0;
    QByteArray header(100, '\0');
    if (file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        return std::nullopt;
    if (size == 0)
        return FileHeader{};
    if (file->pMethods->xRead(file, header.data(), int(header.size()), 0) != SQLITE_OK)
        return std::nullopt;
    return headerOf(header, size);
}

JournalFacts ReadJournal(const QString& journalPath)
{
    static const QByteArray magic = QByteArray::fromHex("d9d505f920a163d7");
    JournalFacts facts;
    QFile file(journalPath);
    if (!file.open(QIODevice::ReadOnly))
        return facts;
    const QByteArray journal = file.readAll();
    if (!journal.startsWith(magic) || journal.size() < 28)
        return facts;
    facts.playedBack = true;
    facts.originalPages = bigEndian32(journal.constData() + 16);
    const quint32 sector = bigEndian32(journal.constData() + 20);
    facts.pageSize = bigEndian32(journal.constData() + 24);
    if (!validPageSize(facts.pageSize) || sector < 32 || sector > 65536 || (sector & (sector - 1)) != 0)
        return facts; // the engine stops at such a header, after cutting the file
    const qsizetype record = qsizetype(facts.pageSize) + 8;
    // One header per sector-aligned segment; each counts the records that were on disk before it.
    for (qsizetype segment = 0; segment + 28 <= journal.size() && journal.mid(segment, 8) == magic;) {
        quint32 records = bigEndian32(journal.constData() + segment + 8);
        const quint32 nonce = bigEndian32(journal.constData() + segment + 12);
        qsizetype at = segment + sector;
        if (records == 0xffffffff)
            records = quint32(std::max<qsizetype>(0, (journal.size() - at) / record));
        if (records == 0)
            break;
        for (quint32 i = 0; i < records; ++i, at += record) {
            if (at + record > journal.size())
                return facts;
            const char* page = journal.constData() + at + 4;
            quint32 sum = nonce;
            for (qsizetype k = qsizetype(facts.pageSize) - 200; k > 0; k -= 200)
                sum += quint32(static_cast<unsigned char>(page[k]));
            if (sum != bigEndian32(page + facts.pageSize))
                return facts; // the play-back ends here
            if (bigEndian32(journal.constData() + at) == 1 && !facts.pageOne)
                facts.pageOne = JournalFacts::PageOne{bigEndian32(page + 24), bigEndian32(page + 68)};
        }
        segment = (at + sector - 1) / sector * sector;
    }
    return facts;
}

QString IdentityStatement(quint32 identity)
{
    // Stored as a signed 32-bit number.
    return QStringLiteral("PRAGMA application_id = %1").arg(qint32(identity));
}

QString RollbackModeStatement()
{
    return QStringLiteral("PRAGMA journal_mode = DELETE");
}

namespace {

// A connection of the engine's own on a file of the program's making (a copy), apart from Qt's.
class OwnConnection {
public:
    explicit OwnConnection(const QString& file)
    {
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(db_);
            db_ = nullptr;
        }
    }
    ~OwnConnection() { sqlite3_close(db_); }
    OwnConnection(const OwnConnection&) = delete;
    OwnConnection& operator=(const OwnConnection&) = delete;

    // The first column of the statement's first row; nullopt on a failure.
    std::optional<QByteArray> first(const char* sql) const
    {
        sqlite3_stmt* statement = nullptr;
        if (!db_ || sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(statement);
            return std::nullopt;
        }
        std::optional<QByteArray> value;
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW)
            value = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        else if (rc == SQLITE_DONE)
            value = QByteArray();
        sqlite3_finalize(statement);
        return value;
    }

private:
    sqlite3* db_ = nullptr;
};

void copyFile(const QString& from, const QString& to, bool leftover)
{
    QFile::remove(to);
    if (!QFile::copy(from, to)) {
        // A journal or log that its writer removed meanwhile is none to apply.
        if (leftover && !QFileInfo::exists(from))
            return;
        throw AppError::standard(AppError::kPathFileAccess, QDir::toNativeSeparators(to));
    }
    // The copy is the engine's to write, whatever the permissions of the user's file.
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

// The file first: a page that a writer puts into it has its old content in the journal before.
void CopyApplied(const QString& path, const QString& copy, CopyWith with)
{
    for (const QString& other : {JournalPath(copy), LogPath(copy), LogIndexPath(copy)})
        QFile::remove(other);
    copyFile(path, copy, false);
    if (with == CopyWith::Nothing)
        return;
    if (with == CopyWith::Journal)
        copyFile(JournalPath(path), JournalPath(copy), true);
    else
        copyFile(LogPath(path), LogPath(copy), true);
    const OwnConnection db(copy);
    // The first read rolls the journal back or reads the log; a file it cannot read is told by the
    // reader's own opening.
    db.first("SELECT count(*) FROM sqlite_master");
    if (with == CopyWith::Log)
        db.first(RollbackModeStatement().toLatin1().constData());
}

bool PassesIntegrityCheck(const QString& file)
{
    return OwnConnection(file).first("PRAGMA integrity_check") == QByteArray("ok");
}

bool JournalIsHot(const QString& path)
{
    if (QFileInfo(JournalPath(path)).size() == 0)
        return false;
    // A read-only connection that would have to roll the journal back refuses to read.
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            rc = sqlite3_extended_errcode(db);
    }
    sqlite3_close(db);
    return rc == SQLITE_READONLY_ROLLBACK;
}

bool BlockedByUnfinishedWrite(const QString& path, const AppError& failure)
{
    return primaryCode(failure) == SQLITE_READONLY && QFileInfo(JournalPath(path)).size() > 0;
}

QString BeginWriteStatement()
{
    return QStringLiteral("BEGIN IMMEDIATE");
}

void ForEachRow(const QSqlDatabase& db, const QString& sql, const QVariantList& values,
                const std::function<void(const RowView&)>& visit)
{
    if (sqlite3* handle = sqliteHandle(db)) {
        forEachSqliteRow(handle, sql, values, visit);
        return;
    }
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw SqlFailure(query.lastError());
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw SqlFailure(query.lastError());
    const QueryRow row(query);
    while (query.next())
        visit(row);
}

QString CaselessOrder(const QString& quotedColumn)
{
    // NOCASE folds the ASCII letters, which machine and session names are as a rule.
    return QStringLiteral("%1 COLLATE NOCASE").arg(quotedColumn);
}

bool SameName(const QString& a, const QString& b)
{
    // SQLite matches names without regard to case, quoted or not.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace sarvo::casedb::engine
