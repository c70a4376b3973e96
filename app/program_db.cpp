/*
 * Opens, checks and closes the program's case database, which lives in app().CaseDb while
 * app().State mirrors its connection name and read-only flag. openDB builds a store under a fresh
 * connection name and puts it in place only once it has opened. mainCaseStore gives out the store
 * only while it is open and its name still matches State.MainDb, so callers treat a missing or
 * mismatched store as no database. openDB and CheckDbFields run their work under RunTrapped with a
 * label.
 */
#include "app/program_db.h"

#include "app/app_context.h"
#include "app/app_shell.h"
#include "casedb/case_columns.h"
#include "casedb/machine_list.h"
#include "casedb/sql_error.h"
#include "casedb/ui/mac_list_window.h"
#include "core/app_error.h"
#include "core/language_db.h"

namespace sarvo {

namespace {

// Each opening gets a connection of its own, so the old one serves until the new one works.
QString nextConnectionName()
{
    // The counter never repeats during one run, so the first opening is "MainDb-1", the second
    // "MainDb-2", and so on.
    static int count = 0;
    return QStringLiteral("MainDb-%1").arg(++count);
}

} // namespace

void openDB()
{
    RunTrapped(QStringLiteral("openDB "), [] {
        // If open throws, the move below never runs, so app().CaseDb keeps the previous store.
        auto store = std::make_unique<casedb::CaseStore>(nextConnectionName());
        store->open(app().State.AppPath + QString::fromLatin1(casedb::kCaseDbFileName));
        app().CaseDb = std::move(store);
        AppState& state = app().State;
        // mainCaseStore compares against this name, so it must be set from the store that was just
        // installed.
        state.MainDb = app().CaseDb->connectionName();
        state.MainDbReadOnly = app().CaseDb->isReadOnly();
        shell().setStatusText(StatusPanel::ReadOnly,
                              state.MainDbReadOnly ? Translate(QStringLiteral("Read only")) : QString());
        // A journal or log of another file set aside (or read around) is said, naming both files.
        if (const auto& notice = app().CaseDb->openingNotice())
            ReportError(QStringLiteral("openDB "), *notice);
    });
}

void CheckDbFields()
{
    RunTrapped(QStringLiteral("Checking database fields"), [] {
        casedb::CaseStore* store = mainCaseStore();
        if (!store)
            throw AppError(casedb::kDatabaseNotOpen, StandardErrorText(casedb::kDatabaseNotOpen));
        store->upgradeSchema();
    });
}

void closeDB()
{
    // With the store gone and the name cleared, mainCaseStore returns null from here on.
    app().CaseDb.reset();
    app().State.MainDb.clear();
    app().State.MainDbReadOnly = false;
}

casedb::CaseStore* mainCaseStore()
{
    const auto& store = app().CaseDb;
    // A store that exists and is open but carries another connection name than State.MainDb also
    // counts as no database.
    if (!store || !store->isOpen() || store->connectionName() != app().State.MainDb)
        return nullptr;
    return store.get();
}

// The store may be null here and is passed on as it is; InputAnswer changes only when the check
// produced an answer.
void CheckProgramMachine(QString& machineName)
{
    const casedb::CaseStore* store = mainCaseStore();
    const auto chooser = [store](const QString& name) { return ChooseMachine(store, name); };
    const MachineCheck check = CheckForMachine(store, machineName, chooser);
    ReportOutcome(check.outcome);
    if (check.answer)
        app().State.InputAnswer = *check.answer;
}

} // namespace sarvo
