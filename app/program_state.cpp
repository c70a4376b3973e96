/*
 * Loads the program's settings file into app().Settings and writes it back, and applies the
 * settings to the shell's toolbar, menus, text language and units. gsReadIni sets SettingsRead,
 * and no write happens until it has run. A file that could not be read, or a program folder
 * flagged unusable, also blocks every write. The ball bar length goes from the settings into the
 * open case on read and comes back from the case on write.
 */
#include "app/program_state.h"

#include "app/app_context.h"
#include "app/app_shell.h"
#include "core/ini_file.h"
#include "core/language_db.h"
#include "core/prompts.h"
#include "core/settings_file.h"
#include "core/units.h"

namespace sarvo {

void gsReadIni()
{
    AppContext& a = app();
    const SettingsReadResult result = ReadSettings(a.State.AppPath, a.State.IniFile);
    a.Settings = result.settings;
    // The write at 149 copies this value back from the case, so the settings and the case share
    // one bar length.
    a.OpenCase.Data.BallBarLength = a.Settings.BallBarLength;
    a.State.IniUnreadable = !result.fileReadable;
    a.State.SettingsRead = true;
    ReportOutcome(result.outcome);
    shell().setToolbarVisible(a.Settings.ToolbarVisible);
    // The check mark is taken from the toolbar's actual state as read back from the shell, not
    // from the setting.
    shell().setMenuChecked(CommandId::Toolbar, shell().toolbarVisible());
    SetTextLanguage(a.Settings.Language);
    ShowMaxPointsItem(a.Settings.MaxPoints);
}

bool SettingsFileWritable()
{
    const AppState& s = app().State;
    // Never start values over the stored ones, nor a second word on a program folder already told.
    return s.SettingsRead && !s.IniUnreadable && !s.AppPathUnusable;
}

void WriteIni()
{
    AppContext& a = app();
    if (!SettingsFileWritable())
        return;
    a.Settings.ToolbarVisible = shell().toolbarVisible();
    // The bar length the user last worked with is the next start's default.
    a.Settings.BallBarLength = a.OpenCase.Data.BallBarLength;
    ReportOutcome(WriteSettings(a.Settings, a.State.IniFile));
}

void ShowMaxPointsItem(int n)
{
    const int checkedItem = MaxPointsItem(n);
    // The five items are indexes 0 to 4; if MaxPointsItem returns an index outside that range, all
    // five items are left unchecked.
    for (int i = 0; i < 5; ++i)
        shell().setMenuChecked(MaxPointsCommand(i), i == checkedItem);
}

void SetUnits()
{
    const bool inch = app().Settings.UnitsInch;
    // The unit state is worked out from the settings together with the settings file itself, not
    // from UnitsInch alone.
    ComputeUnits(app().Units, app().Settings, IniFile(app().State.IniFile));
    shell().setMenuChecked(CommandId::Metric, !inch);
    shell().setMenuChecked(CommandId::Inches, inch);
    shell().unitsChanged();
}

QString AskInput(const QString& prompt)
{
    QString& answer = app().State.InputAnswer;
    // The kept answer is cleared before the window opens. The call below is the two-argument
    // AskInput from the prompts, not a recursive call to this function.
    answer.clear();
    answer = AskInput(app().State.AppTitle, prompt);
    return answer;
}

} // namespace sarvo
