#include "casedb/case_store.h"

#include "core/sql_script.h"
#include "casedb/case_columns.h"
#include "casedb/sql_engine.h"
#include "casedb/sql_error.h"
#include "casedb/journal_owner.h"
#include "casedb/write_record.h"
#include "core/language_db.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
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

// What is said of a journal or log lying beside the case database, by the names of both files.
QString besideText(const QString& leftover, const QString& path, const char* what)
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
constexpr char kUndone[] = "The file %1 lying beside the case database %2 is the journal of a write on that database "
                           "cut short: the write was undone.";
constexpr char kUndoneKept[] = "The file %1 lying beside the case database %2 is the journal of a write on that "
                               "database cut short, which the database does not read soundly without: the write was "
                               "undone, and the database as it stood was kept as %3.";
constexpr char kReadUndone[] = "The file %1 lying beside the case database %2 is the journal of a write on that "
                               "database cut short: the cases are shown as they were before that write and nothing "
                               "was changed; the next opening for writing undoes it.";

QString timeStamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

// A name beside `file` that no file has yet.
QString freeName(const QString& file, const QString& tag)
{
    const QString stem = file + u'.' + tag + u'-' + timeStamp();
    QString name = stem;
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = stem + u'-' + QString::number(n);
    return name;
}

// A random identity, never 0, which stands for none.
quint32 newIdentity()
{
    quint32 identity = 0;
    while (identity == 0)
        identity = QRandomGenerator::system()->generate();
    return identity;
}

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
    // Under the write lock, before any page changes. A write without its record does not begin:
    // its transaction ends, so that neither later writes nor other programs find it open.
    try {
        record_.begin(db_, path_);
    } catch (...) {
        QSqlQuery(db_).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
    active_ = true;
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
    try {
        openFile(QFileInfo(path).absoluteFilePath(), options);
    } catch (const AppError& failure) {
        // What was set aside or undone is told also when the file could not be opened after it.
        const std::optional<AppError> told = notice_;
        close();
        if (!told)
            throw;
        throw AppError(failure.number(), failure.description() + u' ' + told->description());
    }
}

void CaseStore::openFile(const QString& absolute, const OpenOptions& options)
{
    if (!QFileInfo::exists(absolute)) {
        if (options.readOnly || !options.createWhenMissing)
            throw AppError::fileNotFound(QDir::toNativeSeparators(absolute));
        createFromSchema(absolute);
    }
    if (!options.readOnly && FileAllowsWriting(absolute)) {
        try {
            settleLeftovers(absolute);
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

void CaseStore::tell(const QString& text)
{
    notice_ = AppError::database(kNotACaseDatabase, notice_ ? notice_->description() + u' ' + text : text);
}

// Before a writer's first read. A log beside a file in write-ahead mode is that file's log, which
// the engine checks as it reads it; beside a file in rollback mode no log is the file's own. A
// program that has the log open has the file in write-ahead mode, so a log in use is never moved.
// A hot journal is judged (see JudgeJournal): the engine rolls back one of a write on this file
// at the first read, whatever else of the file is damaged. Anything else is set aside under a
// name of its own, and the file is opened as it stands.
void CaseStore::settleLeftovers(const QString& path)
{
    const auto setAside = [&](const QString& leftover, const QStringList& moving) {
        QString aside;
        for (const QString& from : moving) {
            const QString to = freeName(from, QStringLiteral("foreign"));
            if (!QFile::rename(from, to))
                throw AppError::database(kDatabaseReadOnly, besideText(leftover, path, kNotSetAside));
            if (aside.isEmpty())
                aside = to;
        }
        tell(besideText(leftover, path, kSetAside).arg(QDir::toNativeSeparators(aside)));
    };
    // The log first, with its index: a journal is judged on the file alone.
    const auto header = engine::ReadFileHeader(path);
    if (QFileInfo(engine::LogPath(path)).size() > 0 && !(header && header->logMode)) {
        QStringList moving{engine::LogPath(path)};
        if (QFileInfo::exists(engine::LogIndexPath(path)))
            moving << engine::LogIndexPath(path);
        setAside(engine::LogPath(path), moving);
    }
    if (!engine::JournalIsHot(path))
        return;
    const QString journal = engine::JournalPath(path);
    switch (JudgeJournal(path)) {
    case JournalVerdict::NotOwn:
        setAside(journal, {journal});
        break;
    case JournalVerdict::CutShort:
        tell(besideText(journal, path, kUndone));
        break;
    case JournalVerdict::CutShortUnsound: {
        const QString kept = freeName(path, QStringLiteral("cut-short"));
        if (!QFile::copy(path, kept))
            throw AppError::standard(AppError::kPathFileAccess, QDir::toNativeSeparators(kept));
        tell(besideText(journal, path, kUndoneKept).arg(QDir::toNativeSeparators(kept)));
        break;
    }
    case JournalVerdict::OwnSave:
    case JournalVerdict::None:
        break;
    }
}

// A read-only connection. A journal or log to apply is never applied in the user's file: a copy
// takes the journal of a write on the file, rolled back, or the log of a file in write-ahead
// mode, and the view reads the copy; another file's journal or log is left out of the copy and
// said.
void CaseStore::openView(const QString& path)
{
    const auto header = engine::ReadFileHeader(path);
    const bool logMode = header && header->logMode;
    const bool withLog = QFileInfo(engine::LogPath(path)).size() > 0;
    if (!withLog && !logMode) {
        try {
            connect(path, path, true);
            return;
        } catch (const AppError& failure) {
            // A journal that a writer still holds is no leftover: the engine reads past it.
            if (!engine::BlockedByUnfinishedWrite(path, failure))
                throw;
        }
    }
    const JournalVerdict journal =
        QFileInfo(engine::JournalPath(path)).size() > 0 ? JudgeJournal(path) : JournalVerdict::None;
    auto scratch = std::make_unique<QTemporaryDir>();
    if (!scratch->isValid())
        throw AppError::standard(AppError::kPathFileAccess, QDir::toNativeSeparators(scratch->path()));
    const QString copy = scratch->filePath(QFileInfo(path).fileName());
    engine::CopyApplied(path, copy,
                        logMode         ? engine::CopyWith::Log
                        : RolledBack(journal) ? engine::CopyWith::Journal
                                              : engine::CopyWith::Nothing);
    if (withLog && !logMode)
        tell(besideText(engine::LogPath(path), path, kReadWithout));
    if (journal == JournalVerdict::NotOwn)
        tell(besideText(engine::JournalPath(path), path, kReadWithout));
    else if (journal == JournalVerdict::CutShort || journal == JournalVerdict::CutShortUnsound)
        tell(besideText(engine::JournalPath(path), path, kReadUndone));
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
                if (!readOnly)
                    settleWriting(db, path);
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

// The program writes in rollback mode, so that its records name its journals: a file that
// another tool left in write-ahead mode returns to it, its log written into it first. While
// another program has the log open the switch fails at once, and the file stays as it is. Then a
// file without an identity gets one, so that every later journal of it names it.
void CaseStore::settleWriting(QSqlDatabase& db, const QString& path)
{
    QSqlQuery(db).exec(engine::RollbackModeStatement());
    const auto header = engine::ReadFileHeader(db);
    if (!header || header->identity != 0)
        return;
    // Without one the program's records still name its own writes: a failure here (a full disk,
    // another program's lock) is left to the next write to meet and report.
    try {
        WriteTransaction transaction(db, path);
        exec(db, engine::IdentityStatement(newIdentity()));
        transaction.commit();
    } catch (const AppError&) {
    }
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
