/*
 * Keeps one small text file beside the database for each write under way, named after the database
 * plus "-saving-" and a random suffix, holding the header fields read before the write.
 * WriteRecordFile::begin removes every earlier file with that prefix, writes the new one durably
 * and remembers its name. end removes it again, and keep forgets the name so the file stays.
 * WriteRecordsBeside reads back each file with the prefix whose text parses.
 */
#include "casedb/write_record.h"

#include "casedb/sql_engine.h"
#include "core/app_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <fcntl.h>
#include <unistd.h>

namespace sarvo::casedb {

namespace {

QString recordPrefix(const QString& path)
{
    // For a database "cases.db" this gives "cases.db-saving-", the prefix that every record of
    // that database shares.
    return QFileInfo(path).fileName() + QStringLiteral("-saving-");
}

QStringList recordFiles(const QString& path)
{
    const QFileInfo info(path);
    QStringList files;
    for (const QString& name : info.dir().entryList({recordPrefix(path) + u'*'}, QDir::Files | QDir::Hidden))
        files << info.dir().filePath(name);
    return files;
}

std::optional<WriteRecord> readRecord(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    static const QRegularExpression form(
        QStringLiteral(R"(^(?:id (\d+)\n)?counter (\d+)\nsize (\d+)\npage (\d+)\n$)"));
    const auto m = form.match(QString::fromLatin1(f.read(200)));
    if (!m.hasMatch())
        return std::nullopt; // cut short by a kill: no page had changed yet
    return WriteRecord{m.captured(1).toUInt(), m.captured(2).toUInt(), m.captured(3).toLongLong(), m.captured(4).toUInt()};
}

// Written and flushed, its name too, before anything else happens.
bool writeDurably(const QString& file, const QByteArray& bytes)
{
    // O_EXCL makes the open fail if a file of that name already exists, so no existing record is
    // ever overwritten.
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // A short write or a failed fsync counts as failure; close still runs, and its result is
    // combined afterwards.
    bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size() && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    // Syncing the folder makes the new name durable as well as the contents; if the folder cannot
    // be opened, this step is skipped without failing.
    const int folder = ::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ok = ::fsync(folder) == 0 && ok;
        ::close(folder);
    }
    // A failed write leaves no partial file behind for WriteRecordsBeside to find.
    if (!ok)
        QFile::remove(file);
    return ok;
}

} // namespace

std::vector<WriteRecord> WriteRecordsBeside(const QString& path)
{
    std::vector<WriteRecord> records;
    for (const QString& file : recordFiles(path)) {
        if (const auto record = readRecord(file))
            records.push_back(*record);
    }
    return records;
}

void WriteRecordFile::begin(const QSqlDatabase& db, const QString& path)
{
    // A record still held from an earlier begin is removed before the new one is made.
    end();
    for (const QString& stale : recordFiles(path))
        QFile::remove(stale);
    const auto header = engine::ReadFileHeader(db);
    if (!header)
        throw AppError::standard(AppError::kPathFileAccess, QDir::toNativeSeparators(path));
    const QByteArray text = QStringLiteral("id %1\ncounter %2\nsize %3\npage %4\n")
                                .arg(header->identity)
                                .arg(header->changeCounter)
                                .arg(header->size)
                                .arg(header->pageSize)
                                .toLatin1();
    // A name of its own, so that a writer ending never removes the record of the next one.
    const QString file = QFileInfo(path).absolutePath() + u'/' + recordPrefix(path) +
                         QUuid::createUuid().toString(QUuid::Id128).left(12);
    if (!writeDurably(file, text))
        throw AppError::standard(AppError::kPathFileAccess, QDir::toNativeSeparators(file));
    // file_ is set only after the durable write has succeeded, so when begin throws, end has
    // nothing to remove.
    file_ = file;
}

void WriteRecordFile::end()
{
    if (!file_.isEmpty())
        QFile::remove(file_);
    file_.clear();
}

} // namespace sarvo::casedb
