#pragma once
// Whose a hot journal beside the case database is, and so whether the engine may roll it back
// into the file. The engine pairs a journal with the file by its name alone; this judges it by
// the facts: the identity and change counter that the first page's image carries, the program's
// own record of its write, and, for a journal without that image, whether the file needs it.

#include <QString>

namespace sarvo::casedb {

enum class JournalVerdict {
    None,      // nothing of it would be played back: no magic, or no journal at all
    OwnSave,   // the program's own write on this very file, cut short: rolled back, nothing to tell
    CutShort,  // another write on this very file cut short: rolled back, and told
    // A write that left the first page as it was, which the file does not read soundly without
    // while a copy rolled back with it does: rolled back, the file as it stood kept beside, told.
    CutShortUnsound,
    NotOwn,    // another file's journal, or one of an older state of this file: set aside, told
};
JournalVerdict JudgeJournal(const QString& path);

// Whether the engine rolls the journal back under the verdict.
inline bool RolledBack(JournalVerdict verdict)
{
    return verdict == JournalVerdict::OwnSave || verdict == JournalVerdict::CutShort ||
           verdict == JournalVerdict::CutShortUnsound;
}

} // namespace sarvo::casedb
