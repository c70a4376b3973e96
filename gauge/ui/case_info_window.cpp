/*
 * Edits a case's basic data in one dialog: customer, machine, session, date, time, measurer, test
 * radius, ball bar length and machine expansion coefficient. Building it fills the machine and
 * session lists from the case store, then sets the fields from the open case and lays the
 * remembered ini input over them. All fields travel together as a CaseInfoTexts through texts()
 * and setTexts(), which the normalising helpers and AcceptCaseInfo work on. Leaving the length or
 * radius normalises it and refreshes the centre-offset hint, and an event filter keeps Enter from
 * carrying refused text further. OK applies the texts through AcceptCaseInfo: a failure beeps and
 * points at the field, while success saves the input, accepts and then calls the accepted
 * callback.
 */
#include "gauge/ui/case_info_window.h"

#include "casedb/case_browser.h"
#include "casedb/trend.h"
#include "core/app_error.h"
#include "core/dates.h"
#include "core/language_db.h"
#include "core/number_format.h"
#include "core/progress.h"
#include "core/prompts.h"
#include "core/utilities.h"
#include "gui/form_utilities.h"
#include "gui/number_fields.h"
#include "gui/translate_form.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace sarvo::gauge {

namespace {

// Sets the object name and returns the same pointer typed as given, so widgets can be named inside
// member initialisers.
template <class Widget>
Widget* named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Made editable so that lineEdit() exists; the constructor and eventFilter dereference it for
// these combos.
QComboBox* editableCombo(const char* name)
{
    auto* combo = named(new QComboBox, name);
    MakeEditable(*combo);
    return combo;
}

// A field with its unit caption beside it.
QWidget* withUnit(QWidget* field, const QString& unit, const char* name)
{
    // The row has no margins, so it lines up with plain fields in the form; the field takes the
    // stretch and the caption keeps its natural width.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field, 1);
    auto* caption = named(new QLabel(unit), name);
    caption->setProperty("noTranslate", true); // a unit, already in the display unit's words
    layout->addWidget(caption);
    return row;
}

} // namespace

frmBasic::frmBasic(Case& openCase, Settings& settings, const UnitState& units, IniFile ini,
                   const casedb::CaseStore* store, std::function<void()> accepted, bool newCase, QWidget* parent)
    : QDialog(parent)
    , case_(openCase)
    , settings_(settings)
    , units_(units)
    , ini_(std::move(ini))
    , store_(store)
    , accepted_(std::move(accepted))
    , newCase_(newCase)
    , txtCustomer_(named(new QLineEdit, "txtCustomer"))
    , cmbMachine_(editableCombo("cmbMachine"))
    , cmbSession_(editableCombo("cmbSession"))
    , txtDate_(named(new QLineEdit, "txtDate"))
    , txtTime_(named(new QLineEdit, "txtTime"))
    , txtMeasBy_(named(new QLineEdit, "txtMeasBy"))
    , txtRadius_(named(new QLineEdit, "txtRadius"))
    , cboBBLen_(editableCombo("cboBBLen"))
    , cboMacExp_(editableCombo("cboMacExp"))
    , pnlOffset_(named(new QFrame, "pnlOffset"))
    , pnlOffsetValue_(named(new QLabel, "pnlOffsetValue"))
{
    BusyCursor busy;
    setObjectName(QStringLiteral("frmBasic"));
    setWindowTitle(QStringLiteral("Basic data"));
    txtCustomer_->setMaxLength(kCaseTextLimit);
    txtMeasBy_->setMaxLength(kCaseTextLimit);

    auto* form = new QFormLayout;
    // Returns the label so a caller can adjust it, as the coefficient row does with word wrap.
    const auto row = [form](const char* labelName, const char* caption, QWidget* field) {
        auto* label = named(new QLabel(QString::fromLatin1(caption)), labelName);
        form->addRow(label, field);
        return label;
    };
    row("lblCustomer", "Customer:", txtCustomer_);
    row("lblMachine", "Machine:", cmbMachine_);
    row("lblSession", "Measurement Session:", cmbSession_);
    row("lblDate", "Date:", txtDate_);
    row("lblTime", "Time:", txtTime_);
    row("lblMeasBy", "Measured By:", txtMeasBy_);
    row("lblRadius", "Test Radius:", withUnit(txtRadius_, units_.LargeCaption, "lblMMUnit1"));
    row("lblBBLen", "Ball Bar Length:", withUnit(cboBBLen_, units_.LargeCaption, "lblMMUnit0"));
    // The coefficient unit reads ppm per temperature unit.
    const QString tempUnit = QStringLiteral("ppm/") + TempUnitCaption(settings_, ini_);
    // A long caption (the coefficient's in German) wraps rather than narrowing the fields: the
    // free texts show their 30 characters whole.
    row("lblMacExp", "Machine Expansion Coefficent:", withUnit(cboMacExp_, tempUnit, "lbltempUnit"))->setWordWrap(true);
    // Two characters wider than the text limit; with an average character width of 7 pixels and a
    // limit of 30, that is 7 × 32 = 224 pixels.
    const int textWidth = fontMetrics().averageCharWidth() * (kCaseTextLimit + 2);
    for (QWidget* field : std::initializer_list<QWidget*>{txtCustomer_, cmbMachine_, cmbSession_, txtMeasBy_})
        field->setMinimumWidth(textWidth);
    auto* offsetLayout = new QHBoxLayout(pnlOffset_);
    offsetLayout->setContentsMargins(0, 0, 0, 0);
    offsetLayout->addWidget(named(new QLabel(QStringLiteral("Offset in the direction of the third axis:")), "lblOffset"));
    offsetLayout->addWidget(withUnit(pnlOffsetValue_, units_.LargeCaption, "lblMMUnit2"), 1);

    // ok_ is kept so showEvent can focus it. As the default button, OK also takes an Enter that
    // the event filter does not swallow.
    auto* ok = ok_ = named(new QPushButton(QStringLiteral("&OK")), "CmdOk");
    auto* cancel = named(new QPushButton(QStringLiteral("&Cancel")), "CmdCancel");
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(pnlOffset_);
    layout->addLayout(buttons);

    CenterForm(*this);
    TranslateForm(*this);
    // The lists are filled before any text is set, because adding the first item to an empty
    // editable combo makes it current and writes it into the edit field, which would overwrite an
    // earlier text.
    fillLists();

    // Loading: the open case and settings, then the remembered input over them.
    for (const QString& length : NominalLengthTexts(settings_, units_))
        cboBBLen_->addItem(length);
    cboMacExp_->addItems(TypicalExpCoeffs(settings_));
    setTexts(OpeningCaseInfoTexts(case_, settings_, units_, NaiveNow()));
    // LoadBasicInput works on a copy of all the field texts, so they go out through texts() and
    // come back through setTexts().
    CaseInfoTexts texts = this->texts();
    LoadBasicInput(ini_, texts, units_, settings_.UnitsInch);
    setTexts(texts);
    // The hint is for the length and radius the dialog opens with, the remembered ones included.
    showCentreOffset();

    connect(ok, &QPushButton::clicked, this, &frmBasic::okClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Leaving the machine or session edit shortens its text with CutCaseText.
    for (QComboBox* combo : {cmbMachine_, cmbSession_})
        connect(combo->lineEdit(), &QLineEdit::editingFinished, this,
                [combo] { combo->setEditText(CutCaseText(combo->currentText())); });
    // activated fires only on a user's choice, so setting the machine text in code never replaces
    // the coefficient. Without a store or a stored coefficient for that machine, the field stays
    // as it is.
    connect(cmbMachine_, &QComboBox::activated, this, [this] {
        if (store_)
            if (const std::optional<double> coeff = LastMachineExpCoeff(*store_, cmbMachine_->currentText()))
                cboMacExp_->setEditText(FormatNumber(ShownExpCoeff(*coeff, settings_), QStringLiteral("#####0.0")));
    });
    // A date text that does not parse is replaced by today's.
    connect(txtDate_, &QLineEdit::editingFinished, this, [this] {
        const std::optional<QDateTime> date = ParseDateText(txtDate_->text());
        txtDate_->setText(ShortDateText(date ? *date : NaiveNow()));
    });
    // An accepted time gets a fixed date in front so that ParseDateText sees a full date and time;
    // "14:30" becomes "2000-01-01 14:30" and is shown again as "14:30". Any other text becomes the
    // current time.
    connect(txtTime_, &QLineEdit::editingFinished, this, [this] {
        const std::optional<QDateTime> time =
            IsTimeText(txtTime_->text()) ? ParseDateText(QStringLiteral("2000-01-01 ") + txtTime_->text()) : std::nullopt;
        txtTime_->setText((time ? *time : NaiveNow()).toString(QStringLiteral("HH:mm")));
    });
    const auto shownUnits = [this] { return ShownUnitsOf(units_, settings_); };
    WatchNumberField(*cboBBLen_->lineEdit(), QStringLiteral("Ball Bar Length"), ValueKind::Length, shownUnits);
    WatchNumberField(*cboMacExp_->lineEdit(), QStringLiteral("Machine Expansion Coefficient"), ValueKind::Coefficient,
                     shownUnits);
    // A key pressed in the box reaches the combo box, which hands it to its field unfiltered.
    for (QComboBox* box : {cboBBLen_, cboMacExp_}) {
        // The filter goes on both the combo and its edit field, so Enter is caught wherever the
        // key arrives.
        box->installEventFilter(this);
        box->lineEdit()->installEventFilter(this);
    }
    txtRadius_->installEventFilter(this);
    connect(cboMacExp_->lineEdit(), &QLineEdit::editingFinished, this, [this] { NumberKept(*cboMacExp_->lineEdit()); });
    // Picking a length from the list uses that item's text to set the radius.
    connect(cboBBLen_, &QComboBox::activated, this, &frmBasic::lengthPicked);
    connect(cboBBLen_->lineEdit(), &QLineEdit::editingFinished, this, &frmBasic::lengthLeft);
    connect(txtRadius_, &QLineEdit::editingFinished, this, &frmBasic::radiusLeft);
    resize(430, 360);
}

void frmBasic::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // With machine and session known, the user usually only confirms.
    if (!cmbMachine_->currentText().isEmpty() && !cmbSession_->currentText().isEmpty())
        ok_->setFocus();
}

bool frmBasic::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* combo = qobject_cast<QComboBox*>(watched);
        // For a combo the check runs on its edit field; txtRadius_ arrives here as a plain
        // QLineEdit.
        QLineEdit* field = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(watched);
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // The radius as its leaving rule leaves it: a text it refused goes no further than the box.
        if (enter && watched == txtRadius_)
            return !radiusLeft();
        // A refused number stops Enter the same way. Other keys and other watched objects go to
        // the base filter.
        if (field && enter && !NumberKept(*field))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmBasic::fillLists()
{
    // A failing list stays empty; the user may still type a name.
    const auto fill = [this](QComboBox* combo, const char* location, QStringList (*read)(const casedb::CaseStore&)) {
        // Cleared first, so a refill never duplicates names.
        combo->clear();
        RunTrapped(QString::fromLatin1(location), [&] {
            // With no store, the throw goes into RunTrapped and the list stays empty.
            if (!store_)
                throw AppError::standard(AppError::kObjectNotSet);
            combo->addItems(read(*store_));
        });
    };
    fill(cmbSession_, casedb::kReadingSessionsLocation, &casedb::StoredSessionNames);
    fill(cmbMachine_, "Reading machines", &casedb::StoredMachines);
}

frmBasic::~frmBasic()
{
    DetachFieldsFrom(*this);
}

void frmBasic::reject()
{
    // Runs before the base reject, and again from the destructor.
    DetachFieldsFrom(*this);
    QDialog::reject();
}

CaseInfoTexts frmBasic::texts() const
{
    // The order must match the CaseInfoTexts members that setTexts reads: customer, machine,
    // session, date, time, measured by, radius, length, coefficient.
    return {txtCustomer_->text(), cmbMachine_->currentText(), cmbSession_->currentText(), txtDate_->text(),
            txtTime_->text(),     txtMeasBy_->text(),          txtRadius_->text(),          cboBBLen_->currentText(),
            cboMacExp_->currentText()};
}

void frmBasic::setTexts(const CaseInfoTexts& texts)
{
    txtCustomer_->setText(texts.customer);
    cmbMachine_->setEditText(texts.machine);
    cmbSession_->setEditText(texts.session);
    txtDate_->setText(texts.date);
    txtTime_->setText(texts.time);
    txtMeasBy_->setText(texts.measuredBy);
    txtRadius_->setText(texts.radius);
    cboBBLen_->setEditText(texts.length);
    cboMacExp_->setEditText(texts.machineExp);
}

void frmBasic::showCentreOffset()
{
    const std::optional<QString> hint = CentreOffsetHint(texts(), units_);
    pnlOffsetValue_->setText(hint.value_or(QString()));
    // The offset row is hidden whenever there is no hint.
    pnlOffset_->setVisible(hint.has_value());
}

void frmBasic::lengthPicked(int index)
{
    // The item's own text is used instead of the edit text, since activated passes the chosen
    // index.
    txtRadius_->setText(RadiusForLength(StrToDbl(cboBBLen_->itemText(index)), units_, settings_.UnitsInch));
}

void frmBasic::lengthLeft()
{
    // A refused length leaves all fields and the hint unchanged.
    if (!NumberKept(*cboBBLen_->lineEdit()))
        return;
    CaseInfoTexts now = texts();
    // Normalising works on the whole set of texts, so any field it changes is written back too.
    NormaliseLength(now, units_, settings_.UnitsInch);
    setTexts(now);
    showCentreOffset();
}

bool frmBasic::radiusLeft()
{
    CaseInfoTexts now = texts();
    const std::vector<RadiusNote> notes = NormaliseRadius(now, units_, settings_.UnitsInch);
    setTexts(now);
    QList<BoxNote> told;
    for (const RadiusNote& note : notes) {
        // Only warnings beep; all notes are shown together beside the radius.
        if (!note.information)
            QApplication::beep();
        told.push_back({note.text, note.information ? MessageIcon::Information : MessageIcon::Warning});
    }
    TellAboutBox(*txtRadius_, told);
    txtRadius_->selectAll();
    showCentreOffset();
    // True when no note is a warning. One information note gives true and lets Enter through; one
    // warning gives false.
    return std::none_of(notes.begin(), notes.end(), [](const RadiusNote& note) { return !note.information; });
}

QWidget* frmBasic::fieldWidget(CaseInfoField field) const
{
    // Maps a failing field to the widget where the message appears; None has no widget and gives
    // nullptr.
    switch (field) {
    case CaseInfoField::Machine: return cmbMachine_;
    case CaseInfoField::Session: return cmbSession_;
    case CaseInfoField::Date: return txtDate_;
    case CaseInfoField::Time: return txtTime_;
    case CaseInfoField::Radius: return txtRadius_;
    case CaseInfoField::Length: return cboBBLen_;
    case CaseInfoField::MachineExp: return cboMacExp_;
    case CaseInfoField::None: break;
    }
    return nullptr;
}

void frmBasic::refuse(const CaseInfoFailure& failure)
{
    const CaseInfoField field = failure.field;
    QApplication::beep();
    // A replacement text is used only for the radius and the coefficient. The radius also
    // refreshes the hint, which depends on it.
    if (!failure.replacement.isEmpty() && field == CaseInfoField::Radius) {
        txtRadius_->setText(failure.replacement);
        showCentreOffset();
    } else if (!failure.replacement.isEmpty() && field == CaseInfoField::MachineExp) {
        cboMacExp_->setEditText(failure.replacement);
    }
    TellAboutBox(*fieldWidget(field), {{failure.message, MessageIcon::Warning}});
}

void frmBasic::okClicked()
{
    // Taken once, so the texts that are checked are the same ones saved afterwards.
    const CaseInfoTexts typed = texts();
    // A new measurement starts from an empty case: nothing of the case open before it is
    // measured, stored or written with it. A refused OK leaves the open case as it was.
    Case entered;
    Case& target = newCase_ ? entered : case_;
    const CaseInfoFailure failure = AcceptCaseInfo(typed, target, settings_, units_);
    if (failure.failed()) {
        refuse(failure);
        return;
    }
    // The open case is replaced only after the entered one has been accepted.
    if (newCase_)
        case_ = std::move(entered);
    // The texts as typed are remembered, not the values applied to the case.
    SaveBasicInput(ini_, typed, settings_.UnitsInch);
    // Accepted before the callback, so the callback runs after the dialog has finished.
    accept();
    if (accepted_)
        accepted_();
}

} // namespace sarvo::gauge
