#include "casedb/case_store.h"

#include "core/sql_script.h"
#include "casedb/case_columns.h"
#include "casedb/sql_engine.h"
#include "casedb/sql_error.h"
#include "casedb/write_record.h"
#include "core/language_db.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <optional>

namespace sarvo::casedb {

namespace {

constexpr char kSchemaScript[] = "schema.sql";

// A table or index that the shipped schema creates, with its statement.
struct SchemaStatement {
    QString name;
    QString table; // the table an index belongs to
    QString sql;
};

struct ParsedSchema {
    QList<SchemaStatement> tables;
    QList<SchemaStatement> indexes;
    QStringList all;
};

ParsedSchema shippedSchema()
{
    const QString script = ShippedScript(QString::fromLatin1(kSchemaScript));
    if (script.isEmpty())
        throw AppError::fileNotFound(":/data/" + QString::fromLatin1(kSchemaScript));
    static const QRegularExpression table(
        QStringLiteral(R"re(^CREATE\s+TABLE\s+(?:IF\s+NOT\s+EXISTS\s+)?"([^"]+)")re"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression index(
        QStringLiteral(R"re(^CREATE\s+(?:UNIQUE\s+)?INDEX\s+(?:IF\s+NOT\s+EXISTS\s+)?"([^"]+)"\s+ON\s+"([^"]+)")re"),
        QRegularExpression::CaseInsensitiveOption);
    ParsedSchema schema;
    schema.all = SplitSqlScript(script);
    for (const QString& statement : schema.all) {
        if (const auto m = table.match(statement); m.hasMatch())
            schema.tables.push_back({m.captured(1), m.captured(1), statement});
        else if (const auto m = index.match(statement); m.hasMatch())
            schema.indexes.push_back({m.captured(1), m.captured(2), statement});
    }
    return schema;
}

std::optional<QString> findName(const QStringList& names, const QString& name)
{
    for (const QString& candidate : names) {
        if (engine::SameName(candidate, name))
            return candidate;
    }
    return std::nullopt;
}

void exec(QSqlDatabase& db, const QString& statement, const QString& context = {})
{
    QSqlQuery query(db);
    if (!query.exec(statement))
        throw SqlFailure(query.lastError(), context);
}

bool ownerMayWrite(const QFileInfo& info)
{
    return info.exists() && info.isWritable() && info.permission(QFileDevice::WriteOwner);
}

// SQLite writes its journal beside the file, so the folder must take new files too.
bool folderAllowsWriting(const QString& path)
{
    return ownerMayWrite(QFileInfo(QFileInfo(path).absolutePath()));
}

// The shipped schema into a missing file: built under another name and renamed into place, so
// that neither a half-built file nor, on a failure, an empty one is ever found under the name.
void createFromSchema(const QString& path)
{
    if (!folderAllowsWriting(path))
        throw AppError::standard(AppError::kPathFileAccess, QDir::toNativeSeparators(path));
    const QString script = ShippedScript(QString::fromLatin1(kSchemaScript));
    if (script.isEmpty())
        throw AppError::fileNotFound(":/data/" + QString::fromLatin1(kSchemaScript));
    BuildDatabaseFromScript(path, script);
}

bool fileIsEmpty(const QString& path)
{
    return QFileInfo(path).size() == 0;
}

// A failure of the file names the file, so that the message says which one.
AppError withFileName(const AppError& failure, const QString& path)
{
    const QString file = QDir::toNativeSeparators(path);
    if (failure.description().contains(file))
        return failure;
    return AppError(failure.number(), failure.description() + ": " + file);
}

// A file that holds pages but no tables has lost its catalogue (its first page): the cases'
// pages may still be in it, so it is refused as it is, never taken for a new file.
AppError damagedCatalogue(const QString& path)
{
    return AppError::database(kNotACaseDatabase, Translate(QStringLiteral("The case database is damaged: its catalogue "
                                                                          "lists no tables. The file was left as it is: %1"))
                                                     .arg(QDir::toNativeSeparators(path)));
}

void copyFile(const QString& from, const QString& to, bool leftover = false)
{
    QFile::remove(to);
    if (!QFile::copy(from, to)) {
        // A journal that its writer removed at its commit meanwhile is none to apply.
        if (leftover && !QFileInfo::exists(from))
            return;
        throw AppError::standard(AppError::kPathFileAccess, QDir::toNativeSeparators(to));
    }
    // The copy is the engine's to write, whatever the permissions of the user's file.
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
}

// The file alone, or with its journal, copied to `copy`, and the journal rolled back there, the
// user's files only read. The file first: a page that a writer puts into it has its old content
// in the journal before.
void copyCaseFile(const QString& path, const QString& copy, bool withJournal, const QString& connection)
{
    for (const QString& other : {engine::JournalPath(copy), engine::LogPath(copy), engine::LogIndexPath(copy)})
        QFile::remove(other);
    copyFile(path, copy);
    if (!withJournal)
        return;
    copyFile(engine::JournalPath(path), engine::JournalPath(copy), true);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(engine::DriverName(), connection);
        db.setDatabaseName(copy);
        // The first read rolls the journal back; a file it cannot read is told by the view's own opening.
        if (db.open()) {
            try {
                engine::ListTables(db);
            } catch (const AppError&) {
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

// What is said of a journal or log that is not the file's own, by the names of both files.
QString notOwnText(const QString& leftover, const QString& path, const char* what)
{
    return Translate(QString::fromLatin1(what)).arg(QDir::toNativeSeparators(leftover), QDir::toNativeSeparators(path));
}

constexpr char kSetAside[] = "The file %1 lying beside the case database %2 is not that database's own journal or log: "
                             "the database was opened as it is, and the file was set aside as %3.";
constexpr char kNotSetAside[] = "The file %1 lying beside the case database %2 is not that database's own journal or "
                                "log, and it could not be set aside: move it away and open the database again.";
constexpr char kReadWithout[] = "The file %1 lying beside the case database %2 is not that database's own journal or "
                                "log: the cases are shown without it and nothing was changed; the next opening for "
                                "writing sets it aside.";

} // namespace

// ---------------------------------------------------------------------------------------------

QStringList CaseStore::SchemaGap::describe() const
{
    QStringList parts = tables;
    for (const auto& [table, column] : columns)
        parts << table + "." + column;
    for (const QString& index : indexes)
        parts << "index " + index;
    return parts;
}

CaseStore::WriteTransaction::WriteTransaction(const CaseStore& store)
{
    if (!store.isOpen())
        throw AppError(kDatabaseNotOpen, StandardErrorText(kDatabaseNotOpen));
    if (store.isReadOnly())
        throw ReadOnlyFailure(store.path());
    begin(store.database(), store.path());
}

CaseStore::WriteTransaction::WriteTransaction(QSqlDatabase db, const QString& path)
{
    begin(std::move(db), path);
}

void CaseStore::WriteTransaction::begin(QSqlDatabase db, const QString& path)
{
    db_ = std::move(db);
    path_ = path;
    exec(db_, engine::BeginWriteStatement());
    active_ = true;
    // Under the write lock, before any page changes.
    record_.begin(db_, path_);
}

CaseStore::WriteTransaction::~WriteTransaction()
{
    if (!active_)
        return;
    QSqlQuery query(db_);
    // A journal still lying there after a failed rollback is the file's own: its record stays.
    if (!query.exec(QStringLiteral("ROLLBACK")) && QFileInfo::exists(engine::JournalPath(path_)))
        record_.keep();
}

void CaseStore::WriteTransaction::commit()
{
    if (!active_)
        throw AppError::invalidCall("The transaction has ended");
    exec(db_, QStringLiteral("COMMIT"));
    active_ = false;
    record_.end();
}

// ---------------------------------------------------------------------------------------------

CaseStore::CaseStore(QString connectionName) : connection_(std::move(connectionName)) {}

CaseStore::~CaseStore()
{
    close();
}

void CaseStore::open(const QString& path, const OpenOptions& options)
{
    close();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (!QFileInfo::exists(absolute)) {
        if (options.readOnly || !options.createWhenMissing)
            throw AppError::fileNotFound(QDir::toNativeSeparators(absolute));
        createFromSchema(absolute);
    }
    if (!options.readOnly && FileAllowsWriting(absolute)) {
        try {
            setAsideForeignLeftovers(absolute);
            connect(absolute, absolute, false);
            return;
        } catch (const AppError&) {
            // An empty file read-only is no case database: why it could not be built counts.
            if (fileIsEmpty(absolute))
                throw;
            // Else a second try read-only; its error is the one that counts.
        }
    }
    openView(absolute);
}

// Before a writer's first read: a journal or log the engine would apply that is not the file's
// own is set aside under a name of its own, and the file is opened as it stands. The program
// writes in rollback mode, so no log is ever its own; a hot journal is its own only when the
// file's header and the program's record of the write agree with it. The engine rolls that one
// back at the first read, whatever else of the file is damaged.
void CaseStore::setAsideForeignLeftovers(const QString& path)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QStringList told;
    const auto setAside = [&](const QString& leftover, const QStringList& moving) {
        QString aside;
        for (const QString& from : moving) {
            QString to = from + ".foreign-" + stamp;
            for (int n = 2; QFileInfo::exists(to); ++n)
                to = from + ".foreign-" + stamp + "-" + QString::number(n);
            if (!QFile::rename(from, to))
                throw AppError::database(kDatabaseReadOnly, notOwnText(leftover, path, kNotSetAside));
            if (aside.isEmpty())
                aside = to;
        }
        told << notOwnText(leftover, path, kSetAside).arg(QDir::toNativeSeparators(aside));
    };
    // The log first, with its index: a journal is judged on the file alone.
    if (QFileInfo(engine::LogPath(path)).size() > 0) {
        QStringList moving{engine::LogPath(path)};
        if (QFileInfo::exists(engine::LogIndexPath(path)))
            moving << engine::LogIndexPath(path);
        setAside(engine::LogPath(path), moving);
    }
    if (engine::JournalIsHot(path) && OwnerOfJournal(path) == JournalOwner::Foreign)
        setAside(engine::JournalPath(path), {engine::JournalPath(path)});
    if (!told.isEmpty())
        notice_ = AppError::database(kNotACaseDatabase, told.join(u' '));
}

// A read-only connection. A journal to roll back is never rolled back in the user's file: a copy
// takes it when it is the file's own, and the view reads the copy; another file's journal or log
// is left out of the copy and said.
void CaseStore::openView(const QString& path)
{
    const bool withLog = QFileInfo(engine::LogPath(path)).size() > 0;
    if (!withLog) {
        try {
            connect(path, path, true);
            return;
        } catch (const AppError& failure) {
            // A journal that a writer still holds is no leftover: the engine reads past it.
            if (!engine::BlockedByUnfinishedWrite(path, failure))
                throw;
        }
    }
    const JournalOwner journal =
        QFileInfo(engine::JournalPath(path)).size() > 0 ? OwnerOfJournal(path) : JournalOwner::Nobody;
    auto scratch = std::make_unique<QTemporaryDir>();
    if (!scratch->isValid())
        throw AppError::standard(AppError::kPathFileAccess, QDir::toNativeSeparators(scratch->path()));
    const QString copy = scratch->filePath(QFileInfo(path).fileName());
    copyCaseFile(path, copy, journal == JournalOwner::Own, connection_ + "-copy");
    QStringList told;
    if (withLog)
        told << notOwnText(engine::LogPath(path), path, kReadWithout);
    if (journal == JournalOwner::Foreign)
        told << notOwnText(engine::JournalPath(path), path, kReadWithout);
    if (!told.isEmpty())
        notice_ = AppError::database(kNotACaseDatabase, told.join(u' '));
    connect(path, copy, true);
    copy_ = std::move(scratch);
}

// The shipped schema into an empty file, under the write lock, so that two programs starting at
// once build it once; a file that has gained pages meanwhile is not written.
void CaseStore::buildIntoEmptyFile(QSqlDatabase& db, const QString& path)
{
    WriteTransaction transaction(db, path);
    // Still nothing on disk under the lock (the engine writes the file at the commit only).
    if (!fileIsEmpty(path)) {
        if (engine::ListTables(db).isEmpty())
            throw damagedCatalogue(path);
        return; // another program built it
    }
    try {
        for (const QString& statement : shippedSchema().all)
            exec(db, statement);
        transaction.commit();
    } catch (const AppError& e) {
        if (engine::IsDiskFull(e))
            throw AppError::standard(AppError::kDiskFull, QDir::toNativeSeparators(path));
        throw;
    }
}

void CaseStore::connect(const QString& path, const QString& file, bool readOnly)
{
    std::optional<AppError> failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(engine::DriverName(), connection_);
        db.setDatabaseName(file);
        db.setConnectOptions(engine::ConnectOptions(readOnly));
        if (!db.open()) {
            failure = withFileName(SqlFailure(db.lastError()), path);
        } else {
            try {
                for (const QString& statement : engine::SessionStatements(readOnly))
                    exec(db, statement);
                QStringList tables = engine::ListTables(db);
                if (tables.isEmpty()) {
                    if (!fileIsEmpty(file))
                        throw damagedCatalogue(path);
                    // An empty file (one left by an interrupted copy, say) is as good as a missing one.
                    if (!readOnly) {
                        buildIntoEmptyFile(db, path);
                        tables = engine::ListTables(db);
                    }
                }
                if (!findName(tables, QString::fromLatin1(tbl::Measure)))
                    throw AppError::database(kNotACaseDatabase, "Not a case database: " + QDir::toNativeSeparators(path));
            } catch (...) {
                failure = withFileName(AppError::fromException(std::current_exception()), path);
            }
        }
        if (failure)
            db.close();
    }
    if (failure) {
        QSqlDatabase::removeDatabase(connection_);
        throw *failure;
    }
    path_ = path;
    readOnly_ = readOnly;
}

void CaseStore::close()
{
    if (QSqlDatabase::contains(connection_)) {
        {
            QSqlDatabase db = QSqlDatabase::database(connection_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(connection_);
    }
    copy_.reset();
    notice_.reset();
    path_.clear();
    readOnly_ = false;
}

AppError CaseStore::failureOf(const std::exception_ptr& error) const
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const EngineFailure& failure) {
        return namingFile(failure);
    } catch (...) {
        return AppError::fromException(std::current_exception());
    }
    return AppError::invalidCall(QStringLiteral("No failure to report"));
}

AppError CaseStore::namingFile(const AppError& failure) const
{
    return path_.isEmpty() ? failure : withFileName(failure, path_);
}

bool CaseStore::isOpen() const
{
    return QSqlDatabase::contains(connection_) && QSqlDatabase::database(connection_, false).isOpen();
}

QSqlDatabase CaseStore::database() const
{
    if (!QSqlDatabase::contains(connection_))
        return {};
    return QSqlDatabase::database(connection_, false);
}

QSqlQuery CaseStore::run(const QString& sql, const QVariantList& values) const
{
    if (!isOpen())
        throw AppError(kDatabaseNotOpen, StandardErrorText(kDatabaseNotOpen));
    QSqlQuery query(database());
    if (!query.prepare(sql))
        throw EngineFailure(withFileName(SqlFailure(query.lastError()), path_));
    for (const QVariant& v : values)
        query.addBindValue(v);
    if (!query.exec())
        throw EngineFailure(withFileName(SqlFailure(query.lastError()), path_));
    return query;
}

void CaseStore::forEachRow(const QString& sql, const QVariantList& values,
                           const std::function<void(const engine::RowView&)>& visit) const
{
    if (!isOpen())
        throw AppError(kDatabaseNotOpen, StandardErrorText(kDatabaseNotOpen));
    try {
        engine::ForEachRow(database(), sql, values, visit);
    } catch (const EngineFailure& failure) {
        throw EngineFailure(withFileName(failure, path_));
    }
}

CaseStore::SchemaGap CaseStore::missingSchema() const
{
    if (!isOpen())
        throw AppError(kDatabaseNotOpen, StandardErrorText(kDatabaseNotOpen));
    QSqlDatabase db = database();
    const QStringList tables = engine::ListTables(db);
    SchemaGap gap;
    for (const Table& table : CaseTables()) {
        const QString tableName = QString::fromLatin1(table.name);
        const auto present = findName(tables, tableName);
        if (!present) {
            gap.tables << tableName;
            continue;
        }
        const QSqlRecord record = db.record(*present);
        for (const Column& column : table.columns) {
            const QString columnName = QString::fromLatin1(column.name);
            bool found = false;
            for (int i = 0; i < record.count() && !found; ++i)
                found = engine::SameName(record.fieldName(i), columnName);
            if (found)
                continue;
            // A key cannot be added afterwards, and without it the rows cannot be told apart.
            if (column.required)
                throw AppError::database(kNotACaseDatabase, QStringLiteral("Table %1 lacks its key column %2")
                                                                .arg(tableName, columnName));
            gap.columns.push_back({tableName, columnName});
        }
    }
    const QStringList indexes = engine::ListIndexes(db);
    for (const SchemaStatement& index : shippedSchema().indexes) {
        if (!findName(indexes, index.name))
            gap.indexes << index.name;
    }
    return gap;
}

QStringList CaseStore::upgradeSchema()
{
    const SchemaGap gap = missingSchema();
    if (gap.isEmpty())
        return {};
    if (readOnly_)
        throw AppError::database(kDatabaseReadOnly,
                                 "The case database is open read-only and lacks " + gap.describe().join(", "));
    const ParsedSchema schema = shippedSchema();
    QSqlDatabase db = database();
    WriteTransaction transaction(*this);
    for (const auto& [tableName, columnName] : gap.columns) {
        const Table* table = FindTable(tableName);
        const Column* column = table ? FindColumn(*table, columnName) : nullptr;
        if (!column)
            throw AppError::invalidCall(tableName + "." + columnName);
        exec(db,
             QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(QuoteName(tableName), QuoteName(columnName), SqlType(*column)),
             "Adding " + tableName + "." + columnName);
    }
    for (const QString& tableName : gap.tables) {
        for (const SchemaStatement& statement : schema.tables) {
            if (statement.name == tableName)
                exec(db, statement.sql, "Creating " + tableName);
        }
    }
    for (const QString& indexName : gap.indexes) {
        for (const SchemaStatement& statement : schema.indexes) {
            if (statement.name == indexName)
                exec(db, statement.sql, "Creating index " + indexName);
        }
    }
    transaction.commit();
    return gap.describe();
}

bool CaseStore::hasColumn(const QString& table, const QString& column) const
{
    if (!isOpen())
        return false;
    const QSqlRecord record = database().record(table);
    for (int i = 0; i < record.count(); ++i) {
        if (engine::SameName(record.fieldName(i), column))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------

AppError ReadOnlyFailure(const QString& path)
{
    return AppError::database(kDatabaseReadOnly, Translate(QStringLiteral("The case database is open read-only: %1"))
                                                     .arg(QDir::toNativeSeparators(path)));
}

bool FileAllowsWriting(const QString& path)
{
    const QFileInfo file(path);
    if (!ownerMayWrite(file) || !folderAllowsWriting(path))
        return false;
    // The write test: opened for writing and closed at once, nothing written, nothing locked.
    QFile probe(path);
    if (!probe.open(QIODevice::ReadWrite))
        return false;
    probe.close();
    return true;
}

} // namespace sarvo::casedb
