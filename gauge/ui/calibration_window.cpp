/*
 * Shows a calibration dialog for one nominal bar length and passes its fields to a
 * CalibrationModel built from the settings. Picking a combo entry selects that model entry and
 * shows its calibrator length and offset. Each temperature reaches the model, in Celsius, as it is
 * typed. A single-shot timer asks the device thread for a live reading and shows the model's live
 * values; Calibrate asks for one reading and gives it to the model. tickInFlight_ and calibrating_
 * allow one pending request of each kind, and without a device an empty GaugeReading goes straight
 * to the same handlers.
 */
#include "gauge/ui/calibration_window.h"

#include "core/number_format.h"
#include "core/outcome.h"
#include "core/progress.h"
#include "core/utilities.h"
#include "gauge/device_thread.h"
#include "gauge/ui/device_error.h"
#include "gui/form_utilities.h"
#include "gui/number_fields.h"
#include "gui/translate_form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sarvo::gauge {

namespace {

// Pause between a shown live reading and the next request. The timer is single-shot and restarted
// from the reply, so the real period is this plus the device's answer time.
constexpr int kLiveIntervalMs = 1000;

// A sunken, right-aligned, read-only display for a length, at least 110 pixels wide; the three
// value panels share it.
QLabel* Panel()
{
    auto* panel = new QLabel;
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    panel->setMinimumWidth(110);
    return panel;
}

// The object name is set only when one is given; unit and base-temperature captions are made
// without one.
QLabel* Caption(const QString& text, const QString& name = {})
{
    auto* label = new QLabel(text);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

} // namespace

CalibrationWindow::CalibrationWindow(Settings& settings, const UnitState& units, const QString& tempUnitCaption,
                                     DeviceThread* device, const QString& gaugeTempText, QWidget* parent)
    : QDialog(parent)
    , settings_(settings)
    , units_(units)
    , device_(device)
    , model_(settings)
    , cboBBLen_(new QComboBox)
    , txtCalLen_(new QLineEdit)
    , pnlMeas_(Panel())
    , pnlCompensated_(Panel())
    , pnlOffset_(Panel())
    , txtGaugeTemp_(new QLineEdit)
    , txtCalTemp_(new QLineEdit)
    , cmdSet_(new QPushButton(QStringLiteral("C&alibrate")))
    , cmdClose_(new QPushButton(QStringLiteral("&Close")))
{
    BusyCursor busy;
    setObjectName(QStringLiteral("frmCalibrate"));
    setWindowTitle(QStringLiteral("Calibrate"));
    cboBBLen_->setObjectName(QStringLiteral("cboBBLen"));
    txtCalLen_->setObjectName(QStringLiteral("txtCalLen"));
    pnlMeas_->setObjectName(QStringLiteral("pnlMeas"));
    pnlCompensated_->setObjectName(QStringLiteral("PnlCompensated"));
    pnlOffset_->setObjectName(QStringLiteral("pnlOffset"));
    txtGaugeTemp_->setObjectName(QStringLiteral("txtGaugeTemp"));
    txtCalTemp_->setObjectName(QStringLiteral("txtCalTemp"));
    cmdSet_->setObjectName(QStringLiteral("cmdSet"));
    cmdClose_->setObjectName(QStringLiteral("cmdClose"));
    // Enter ends a field; it must not calibrate.
    cmdSet_->setAutoDefault(false);
    cmdClose_->setAutoDefault(false);

    auto* lengths = new QGroupBox(QStringLiteral("Length"));
    lengths->setObjectName(QStringLiteral("Frame3D1"));
    auto* lengthGrid = new QGridLayout(lengths);
    // Each row gets a caption in column 0, its field in column 1 and the large-unit caption in
    // column 2.
    const std::pair<QString, QWidget*> lengthRows[] = {
        {QStringLiteral("Ball Bar Length:"), cboBBLen_},   {QStringLiteral("Calibrator Length:"), txtCalLen_},
        {QStringLiteral("Measurement Value:"), pnlMeas_}, {QStringLiteral("Compensated Value:"), pnlCompensated_},
        {QStringLiteral("Current Offset:"), pnlOffset_},
    };
    int row = 0;
    for (const auto& [text, field] : lengthRows) {
        lengthGrid->addWidget(Caption(text), row, 0);
        lengthGrid->addWidget(field, row, 1);
        auto* unit = Caption(units.LargeCaption);
        // Marked before TranslateForm runs, so the unit text stays as the units give it.
        unit->setProperty("noTranslate", true);
        lengthGrid->addWidget(unit, row++, 2);
    }

    auto* temperatures = new QGroupBox(QStringLiteral("Temperatures"));
    temperatures->setObjectName(QStringLiteral("frmTemperature"));
    auto* tempGrid = new QGridLayout(temperatures);
    // The base temperature in the display unit appears in column 3 of both rows and is also the
    // calibrator field's opening text.
    const QString base = FormatTemp(settings.BaseTemperature, settings);
    const std::pair<QString, QLineEdit*> tempRows[] = {
        {QStringLiteral("Gauge:"), txtGaugeTemp_},
        {QStringLiteral("Calibrator:"), txtCalTemp_},
    };
    row = 0;
    for (const auto& [text, field] : tempRows) {
        tempGrid->addWidget(Caption(text), row, 0);
        tempGrid->addWidget(field, row, 1);
        auto* unit = Caption(tempUnitCaption);
        unit->setProperty("noTranslate", true);
        tempGrid->addWidget(unit, row, 2);
        auto* baseLabel = Caption(base + QLatin1Char(' ') + tempUnitCaption);
        baseLabel->setProperty("noTranslate", true);
        tempGrid->addWidget(baseLabel, row++, 3);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSet_);
    buttons->addWidget(cmdClose_);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(lengths);
    outer->addWidget(temperatures);
    outer->addLayout(buttons);

    CenterForm(*this);
    // Runs after the layout is built so every caption exists; the noTranslate marks are already
    // set.
    TranslateForm(*this);

    // The lambda reads units_ and settings_ on each call, so the watched fields use the units
    // current at the time they check.
    const auto shownUnits = [this] { return ShownUnitsOf(units_, settings_); };
    WatchNumberField(*txtCalLen_, QStringLiteral("Calibrator Length"), ValueKind::Length, shownUnits);
    WatchNumberField(*txtGaugeTemp_, QStringLiteral("Gauge Temperature"), ValueKind::Temperature, shownUnits);
    WatchNumberField(*txtCalTemp_, QStringLiteral("Calibrator Temperature"), ValueKind::Temperature, shownUnits);
    // The compensation follows each temperature as it is typed, as far as it is one.
    connect(txtGaugeTemp_, &QLineEdit::textChanged, this, [this] {
        model_.setGaugeTemperature(TempToCelsius(KeptNumberText(*txtGaugeTemp_), settings_));
    });
    connect(txtCalTemp_, &QLineEdit::textChanged, this, [this] {
        model_.setCalibratorTemperature(TempToCelsius(KeptNumberText(*txtCalTemp_), settings_));
    });
    // Leaving a temperature field only reformats it; the model already has the value from
    // textChanged.
    connect(txtGaugeTemp_, &QLineEdit::editingFinished, this, [this] { temperatureEdited(txtGaugeTemp_); });
    connect(txtCalTemp_, &QLineEdit::editingFinished, this, [this] { temperatureEdited(txtCalTemp_); });
    connect(txtCalLen_, &QLineEdit::editingFinished, this, &CalibrationWindow::calibratorLengthEdited);
    connect(cboBBLen_, &QComboBox::currentIndexChanged, this, &CalibrationWindow::chooseEntry);
    connect(cmdSet_, &QPushButton::clicked, this, &CalibrationWindow::calibrate);
    connect(cmdClose_, &QPushButton::clicked, this, &QDialog::reject);

    // Set after the connections, so a non-empty opening text already passes through textChanged
    // into the model.
    txtGaugeTemp_->setText(gaugeTempText);
    txtCalTemp_->setText(base);
    txtGaugeTemp_->selectAll();
    txtCalTemp_->selectAll();
    // A temperature field is editable only while its expansion coefficient is non-zero; otherwise
    // it keeps its opening text.
    txtGaugeTemp_->setEnabled(settings.GaugeExpCoeff != 0);
    txtCalTemp_->setEnabled(settings.CalibratorExpCoeff != 0);

    // Combo index i is model entry i, shown as the nominal length times LargeFactor; e.g. a
    // LargeFactor of 0.1 turns a 150 entry into 15.
    for (int i = 0; i < model_.entryCount(); ++i)
        cboBBLen_->addItem(FormatNumber(model_.nominalLength(i) * units.LargeFactor, units.LongFormat));
    cboBBLen_->setCurrentIndex(model_.entryOfBarLength());
    // setCurrentIndex emits nothing when the index is unchanged, so the entry is chosen here
    // directly; chooseEntry may run more than once while the dialog is built, and that only
    // reselects and refills.
    chooseEntry(cboBBLen_->currentIndex());

    // The reply handler restarts the timer, so no request goes out while one is pending and the
    // interval counts from the last reply.
    timer_.setSingleShot(true);
    timer_.setInterval(kLiveIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &CalibrationWindow::tick);
    timer_.start();
}

CalibrationWindow::~CalibrationWindow()
{
    DetachFieldsFrom(*this);
}

QString CalibrationWindow::gaugeTemperatureText() const
{
    return KeptNumberText(*txtGaugeTemp_);
}

void CalibrationWindow::done(int result)
{
    // Stopped first so no request starts after closing; a reply already on its way still shows,
    // but it restarts the timer only while the dialog is visible.
    timer_.stop();
    QDialog::done(result);
}

QString CalibrationWindow::lengthText(double mm) const
{
    // Converts millimetres to the large display unit by multiplying by LargeFactor.
    return FormatNumber(mm * units_.LargeFactor, QStringLiteral("#") + units_.LongFormat);
}

void CalibrationWindow::chooseEntry(int entry)
{
    model_.select(entry);
    const std::optional<double> length = model_.calibratorLength();
    const std::optional<double> offset = model_.offset();
    // An entry without a calibrator length or offset leaves the field blank.
    txtCalLen_->setText(length ? lengthText(*length) : QString());
    pnlOffset_->setText(offset ? lengthText(*offset) : QString());
    // Selected so that typing replaces the whole value.
    txtCalLen_->selectAll();
}

void CalibrationWindow::calibratorLengthEdited()
{
    // A refused text stores nothing and keeps the field as it is.
    if (!NumberKept(*txtCalLen_))
        return;
    // With no entry selected (-1) nothing is stored, but the field is still selected.
    if (model_.selected() >= 0) {
        // Dividing by LargeFactor gives millimetres back, so with a LargeFactor of 0.1 a typed 15
        // stores 150 mm. The field is then rewritten from what the model kept.
        model_.setCalibratorLength(StrToDbl(txtCalLen_->text()) / units_.LargeFactor);
        txtCalLen_->setText(lengthText(*model_.calibratorLength()));
    }
    txtCalLen_->selectAll();
}

void CalibrationWindow::temperatureEdited(QLineEdit* field)
{
    if (!NumberKept(*field))
        return;
    // Rewrites an accepted temperature with one decimal place; the number goes through float
    // first.
    field->setText(FormatNumber(static_cast<float>(StrToDbl(field->text())), QStringLiteral("##0.0")));
    field->selectAll();
}

void CalibrationWindow::calibrate()
{
    // Ignored with no entry chosen or while a calibration reading is pending, so a second click
    // never queues a second calibration.
    if (model_.selected() < 0 || calibrating_)
        return;
    // A field still being typed in (a key for the button leaves no field) is refused first.
    for (QLineEdit* field : {txtCalLen_, txtGaugeTemp_, txtCalTemp_}) {
        if (!NumberKept(*field))
            return;
    }
    // Runs when the reading arrives. The button comes back first, so a failed outcome still lets
    // the user try again. The offset panel changes only after the model reports success.
    const auto store = [this](const GaugeReading& reading) {
        calibrating_ = false;
        cmdSet_->setEnabled(true);
        CalibrationReading shown;
        ShowClosingFailure(reading.closing, deviceErrorOpen_);
        if (!ReportOutcome(model_.calibrate(reading, shown)))
            return;
        showReading(shown);
        pnlOffset_->setText(lengthText(*model_.offset()));
    };
    // With no gauge open, the model's calibrate decides what an empty reading yields.
    if (!device_) {
        store(GaugeReading{});
        return;
    }
    // The flag and the disabled button are set before the request because read returns at once and
    // store runs later.
    calibrating_ = true;
    cmdSet_->setEnabled(false);
    device_->read(this, store);
}

void CalibrationWindow::tick()
{
    // At most one live request is pending at a time.
    if (tickInFlight_)
        return;
    const auto show = [this](const GaugeReading& reading) {
        tickInFlight_ = false;
        // The failed reading closed the gauge: told once, the nominal length shows from now on.
        ShowReadingFailure(reading, deviceErrorOpen_);
        showReading(model_.live(reading.ok() ? reading.mm : 0));
        // The next live request is scheduled only while the dialog is shown, so hiding or closing
        // it ends the cycle.
        if (isVisible())
            timer_.start();
    };
    if (!device_) {
        show(GaugeReading{});
        return;
    }
    tickInFlight_ = true;
    device_->read(this, show);
}

void CalibrationWindow::showReading(const CalibrationReading& values)
{
    // Both values arrive in millimetres and are shown in the large display unit.
    pnlMeas_->setText(lengthText(values.measuredMm));
    pnlCompensated_->setText(lengthText(values.compensatedMm));
}

} // namespace sarvo::gauge
