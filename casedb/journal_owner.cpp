#include "casedb/journal_owner.h"

#include "casedb/sql_engine.h"
#include "casedb/write_record.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

namespace sarvo::casedb {

namespace {

// The file reads soundly only as the journal leaves it: checked on two copies, the user's files
// only read.
bool onlySoundWithJournal(const QString& path)
{
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return false;
    const QString without = scratch.filePath(QStringLiteral("without"));
    const QString with = scratch.filePath(QStringLiteral("with"));
    try {
        engine::CopyApplied(path, without, engine::CopyWith::Nothing);
        if (engine::PassesIntegrityCheck(without))
            return false;
        engine::CopyApplied(path, with, engine::CopyWith::Journal);
    } catch (const AppError&) {
        return false;
    }
    return engine::PassesIntegrityCheck(with);
}

} // namespace

JournalVerdict JudgeJournal(const QString& path)
{
    const engine::JournalFacts journal = engine::ReadJournal(engine::JournalPath(path));
    if (!journal.playedBack)
        return JournalVerdict::None;
    const auto file = engine::ReadFileHeader(path);
    // A page size the file does not have, or a file in another mode, was never written with it.
    if (file && (file->pageSize != journal.pageSize || !file->rollbackMode))
        return JournalVerdict::NotOwn;
    const qint64 originalSize = qint64(journal.originalPages) * journal.pageSize;
    const std::vector<WriteRecord> records = WriteRecordsBeside(path);
    // The program's record of this write: the file of that identity, size and counter.
    const auto recorded = [&](quint32 identity, quint32 counter) {
        return std::any_of(records.begin(), records.end(), [&](const WriteRecord& record) {
            return record.pageSize == journal.pageSize && record.size == originalSize &&
                   record.identity == identity && record.changeCounter == counter;
        });
    };
    if (const auto& image = journal.pageOne) {
        // A first page too damaged to read is put back from the image, when the record names it.
        if (!file)
            return recorded(image->identity, image->changeCounter) ? JournalVerdict::OwnSave : JournalVerdict::NotOwn;
        if (image->identity != file->identity)
            return JournalVerdict::NotOwn;
        // The first page reaches the file with the counter one up, at a spill or at the commit;
        // any other counter is that of another state of the file (a backup put back, say).
        if (file->changeCounter != image->changeCounter && file->changeCounter != image->changeCounter + 1)
            return JournalVerdict::NotOwn;
        if (recorded(image->identity, image->changeCounter))
            return JournalVerdict::OwnSave;
        // Without an identity yet the image names any file: the file's need decides.
        if (file->identity == 0)
            return onlySoundWithJournal(path) ? JournalVerdict::CutShortUnsound : JournalVerdict::NotOwn;
        return JournalVerdict::CutShort;
    }
    // The first page as it was: the file's counter and size are still those of before the write.
    if (file && recorded(file->identity, file->changeCounter))
        return JournalVerdict::OwnSave;
    const bool sameSize = journal.originalPages == 0 ||
                          (file && (file->pages ? *file->pages == journal.originalPages : file->size >= originalSize));
    if (sameSize && onlySoundWithJournal(path))
        return JournalVerdict::CutShortUnsound;
    return JournalVerdict::NotOwn;
}

} // namespace sarvo::casedb
