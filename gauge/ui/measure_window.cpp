/*
 * The measurement window: the fields of a capture (angles, feedrate, samples, plane, direction,
 * centre, temperatures), a live reading of the gauge and the buttons that open the windows around
 * it. Work on the gauge is posted to the DeviceThread as a job run on that thread, and its answer
 * comes back to a lambda on this window. The live reading is a single-shot timer that each answer
 * starts again; holdLiveReading and resumeLiveReading count holds, and a tick generation drops
 * answers that arrive after a hold. The RunChain made in the constructor drives the runs and calls
 * back into fields, capture, setCapturing, runsStored, notice and changeDirection. The constructor
 * builds the layout and loads the fields, the first show opens the gauge, and closing hands the
 * case over through the services before the gauge is released.
 */
#include "gauge/ui/measure_window.h"

#include "core/language_db.h"
#include "core/number_format.h"
#include "core/progress.h"
#include "core/prompts.h"
#include "core/utilities.h"
#include "gauge/ui/calibration_window.h"
#include "gauge/ui/capture_window.h"
#include "gauge/ui/device_error.h"
#include "gauge/ui/offset_window.h"
#include "gauge/ui/reference_window.h"
#include "gui/form_utilities.h"
#include "gui/number_fields.h"
#include "gui/translate_form.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace sarvo::gauge {

namespace {

// Intervals of the live-reading timer: the first tick after load, the pace while the gauge
// answers, and the wait between attempts to open a lost gauge again.
constexpr int kFirstTickMs = 1000;
constexpr int kConnectedTickMs = 500;
constexpr int kReconnectTickMs = 10000;

// Sets the object name and hands the widget back, so widgets can be made and named inside the
// constructor's initialiser list; findChild looks up some of these names later.
template <class Widget>
Widget* named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A sunken, centred label used for each status panel of the window.
QLabel* panel(const char* name, const QString& text = {})
{
    auto* label = named(new QLabel(text), name);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Unit captions carry the "noTranslate" property; the name defaults to empty, so the unnamed ones
// share it.
QLabel* unitLabel(const QString& text, const char* name = "")
{
    auto* label = named(new QLabel(text), name);
    label->setProperty("noTranslate", true);
    return label;
}

// The answer of the device thread to one live-reading tick.
struct LiveAnswer {
    GaugeReading reading;
    bool connected = false;
    bool batteryLow = false;
    // Set only when the gauge was not connected at the start of the tick and reopen returned 0;
    // name is then filled from the reopened device.
    bool reconnected = false;
    bool needsMark = false;
    QString name;
};

// The answer to opening the gauge when the window loads.
struct OpenAnswer {
    // 0 means the gauge opened; the default is the not-connected status, kept when no open is
    // tried.
    int16_t status = kGaugeNotConnected;
    bool quiet = false; // a failure the user is not told of: the window simply shows "Off"
    bool needsMark = false;
    QString name;
    // Kept in the settings only when present and not empty, so a gauge that gives no serial leaves
    // the stored one as it was.
    std::optional<QString> serial;
    QString port;
};

// A gauge lost while it is asked who it is stays closed; the live reading opens it again.
void ReadIdentity(GaugeDevice& device, OpenAnswer& answer)
{
    answer.name = device.name();
    answer.serial = device.serialNumber();
    answer.port = device.portFound();
    // The connection is checked after the three reads, so name, serial and port may be filled even
    // when the answer turns into a quiet not-connected one.
    if (!device.connected()) {
        answer.status = kGaugeNotConnected;
        answer.quiet = true;
    }
}

// The settings keep the gauge's serial number and the port the own gauge was found on.
void KeepIdentity(const OpenAnswer& answer, Settings& settings)
{
    // Empty values never overwrite what the settings hold.
    if (answer.serial && !answer.serial->isEmpty())
        settings.SerialNumber = *answer.serial;
    if (!answer.port.isEmpty())
        settings.CommPort = answer.port;
}

} // namespace

frmMeasure::frmMeasure(Case& openCase, Settings& settings, const UnitState& units, IniFile ini,
                       MeasureServices services, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , case_(openCase)
    , settings_(settings)
    , units_(units)
    , ini_(std::move(ini))
    , services_(std::move(services))
    , txtStartPos_(named(new QLineEdit, "txtStartPos"))
    , txtEndPos_(named(new QLineEdit, "txtEndPos"))
    , txtAngularOvershoot_(named(new QLineEdit, "txtAngularOvershoot"))
    , txtFeedrate_(named(new QLineEdit, "txtFeedrate"))
    , lblFeedUnit_(unitLabel({}, "LblUnit0"))
    , cboSamplingRate_(named(new QComboBox, "cboSamplingRate"))
    , txtGaugeTemp_(named(new QLineEdit, "txtGaugeTemp"))
    , txtMacTemp_(named(new QLineEdit, "txtMacTemp"))
    , optXY_(named(new QRadioButton(QStringLiteral("XY")), "optXY"))
    , optXZ_(named(new QRadioButton(QStringLiteral("XZ")), "optXZ"))
    , optYZ_(named(new QRadioButton(QStringLiteral("YZ")), "optYZ"))
    , optCW_(named(new QRadioButton(QStringLiteral("CW")), "optCW"))
    , optCCW_(named(new QRadioButton(QStringLiteral("CCW")), "optCCW"))
    , optCWCCW_(named(new QRadioButton(QStringLiteral("CW + CCW")), "optCWCCW"))
    , cboStartAxis_(named(new QComboBox, "cboStartAxis"))
    , cboEndAxis_(named(new QComboBox, "cboEndAxis"))
    , tabType_(named(new QTabWidget, "tabType"))
    , pnlPlane_(named(new QGroupBox, "PnlPlane"))
    , frmDirection_(named(new QGroupBox(QStringLiteral("Direction")), "frmDirection"))
    , pnlMeas_(panel("pnlMeas"))
    , pnlBattery_(panel("pnlBattery", QStringLiteral("Battery low")))
    , pnlVersion_(panel("pnlVersion"))
    , imgSwOff_(named(new QPushButton, "ImgSw0"))
    , imgSwOn_(named(new QPushButton, "ImgSw1"))
    , lblSw_(named(new QLabel(QStringLiteral("Start Capture - F12")), "lblSw"))
    , pnlCW_(panel("PnlCW"))
    , pnlCCW_(panel("PnlCCW"))
    , cmdRefresh_(named(new QPushButton(QStringLiteral("Refresh")), "cmdRefresh"))
    , cmdSave_(named(new QPushButton(QStringLiteral("&Save")), "cmdSave"))
    , cmdView_(named(new QPushButton(QStringLiteral("&View")), "cmdView"))
    , cmdOffset_(named(new QPushButton(QStringLiteral("&Offsets")), "cmdOffset"))
    , cmdBasic_(named(new QPushButton(QStringLiteral("&Basic")), "cmdBasic"))
    , cmdClose_(named(new QPushButton(QStringLiteral("&Close")), "cmdClose"))
    , cmdCalibrate_(named(new QPushButton(QStringLiteral("C&alibrate")), "cmdCalibrate"))
{
    setObjectName(QStringLiteral("frmMeasure"));
    setWindowTitle(QStringLiteral("Measurement"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The three panels are indexed by the calibration state; lookUpBarLength shows only the one at
    // state.panel and hides the others.
    const char* calibratedNames[] = {"PnlCalibrated0", "PnlCalibrated1", "PnlCalibrated2"};
    const char* calibratedTexts[] = {"Non-Calibrated", "Calibrated", "Referenced"};
    for (int i = 0; i < 3; ++i)
        pnlCalibrated_[i] = panel(calibratedNames[i], QString::fromLatin1(calibratedTexts[i]));
    buildLayout();
    // The device thread is made from the services' factory; the chain needs it and this window as
    // its view, so both are made after the layout exists.
    device_ = std::make_unique<DeviceThread>(services_.makeDevice);
    chain_ = new RunChain(*device_, case_, settings_, units_, *this, this);
    // load fills and checks the fields but opens no gauge: that waits for the first show.
    load();
}

frmMeasure::~frmMeasure()
{
    // Fields are detached before any widget goes, so their checks no longer reach this window.
    DetachFieldsFrom(*this);
    // The device thread closes the gauge on its way out; replies to this window are dropped.
    liveTimer_.stop();
    if (viewWindow_)
        viewWindow_->close();
    // Closed while this window is whole: the offsets window's end re-enables it.
    if (offsetWindow_)
        offsetWindow_->close();
    // Last, after the timer is stopped, so no tick can post to a device thread that is going away.
    device_.reset();
}

void frmMeasure::buildLayout()
{
    auto* capture = new QGroupBox(QStringLiteral("Capture"));
    capture->setObjectName(QStringLiteral("Frame1"));
    auto* dynamicTab = new QWidget;
    auto* dynamicGrid = new QGridLayout(dynamicTab);
    // Each row: caption, box and a degree sign; row++ in the unit column moves on once per row.
    const std::pair<const char*, QLineEdit*> angleRows[] = {
        {"Start Position:", txtStartPos_}, {"End Position:", txtEndPos_}, {"Angular Overshoot:", txtAngularOvershoot_}};
    int row = 0;
    for (const auto& [caption, field] : angleRows) {
        dynamicGrid->addWidget(new QLabel(QString::fromLatin1(caption)), row, 0);
        dynamicGrid->addWidget(field, row, 1);
        dynamicGrid->addWidget(unitLabel(QStringLiteral("°")), row++, 2);
    }
    dynamicGrid->addWidget(new QLabel(QStringLiteral("Feedrate:")), row, 0);
    dynamicGrid->addWidget(txtFeedrate_, row, 1);
    dynamicGrid->addWidget(lblFeedUnit_, row++, 2);
    dynamicGrid->addWidget(new QLabel(QStringLiteral("Samples / Measurement:")), row, 0);
    dynamicGrid->addWidget(cboSamplingRate_, row++, 1);
    auto* staticTab = new QWidget;
    auto* staticGrid = new QGridLayout(staticTab);
    staticGrid->addWidget(new QLabel(QStringLiteral("Start Axis:")), 0, 0);
    staticGrid->addWidget(cboStartAxis_, 0, 1);
    staticGrid->addWidget(new QLabel(QStringLiteral("End Axis:")), 1, 0);
    staticGrid->addWidget(cboEndAxis_, 1, 1);
    // The stretch pushes the two axis rows to the top of the static tab.
    staticGrid->setRowStretch(2, 1);
    // The tab captions come from these hidden labels after translation.
    auto* lblDynamic = named(new QLabel(QStringLiteral("Dynamic")), "lblDynamic");
    auto* lblStatic = named(new QLabel(QStringLiteral("Static")), "lblStatic");
    lblDynamic->hide();
    lblStatic->hide();
    // Tabs start without captions; load sets them from the hidden labels once those have been
    // translated.
    tabType_->addTab(dynamicTab, QString());
    tabType_->addTab(staticTab, QString());
    auto* captureLayout = new QVBoxLayout(capture);
    captureLayout->addWidget(tabType_);
    captureLayout->addWidget(lblDynamic);
    captureLayout->addWidget(lblStatic);

    auto* centre = new QGroupBox(QStringLiteral("Centre"));
    centre->setObjectName(QStringLiteral("frmCentre"));
    auto* centreGrid = new QGridLayout(centre);
    const char* centreNames[] = {"txtCenter0", "txtCenter1", "txtCenter2"};
    const char* axisNames[] = {"X:", "Y:", "Z:"};
    for (int i = 0; i < 3; ++i) {
        // The centre boxes start at "0,0"; loadLastCentre replaces this when the store has an
        // earlier origin for the plane and machine.
        txtCenter_[i] = named(new QLineEdit(QStringLiteral("0,0")), centreNames[i]);
        centreGrid->addWidget(unitLabel(QString::fromLatin1(axisNames[i])), i, 0);
        centreGrid->addWidget(txtCenter_[i], i, 1);
    }

    auto* temperatures = new QGroupBox(QStringLiteral("Temperatures"));
    temperatures->setObjectName(QStringLiteral("frmTemperatures"));
    auto* tempGrid = new QGridLayout(temperatures);
    const std::pair<const char*, QLineEdit*> tempRows[] = {{"Gauge:", txtGaugeTemp_}, {"Machine:", txtMacTemp_}};
    row = 0;
    for (const auto& [caption, field] : tempRows) {
        tempGrid->addWidget(new QLabel(QString::fromLatin1(caption)), row, 0);
        tempGrid->addWidget(field, row, 1);
        // row is 0 for the gauge and 1 for the machine, so lblTempUnit_ is filled in that order;
        // load gives both the same caption.
        lblTempUnit_[row] = unitLabel({}, row == 0 ? "lbltempUnit0" : "lbltempUnit1");
        tempGrid->addWidget(lblTempUnit_[row], row, 2);
        ++row;
    }

    auto* planeLayout = new QHBoxLayout(pnlPlane_);
    for (QRadioButton* option : {optXY_, optXZ_, optYZ_})
        planeLayout->addWidget(option);
    auto* directionLayout = new QHBoxLayout(frmDirection_);
    for (QRadioButton* option : {optCW_, optCCW_, optCWCCW_})
        directionLayout->addWidget(option);

    // The switch: off shows the start picture, on the stop picture.
    auto* switchRow = new QHBoxLayout;
    imgSwOff_->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    imgSwOn_->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    // Both pictures call switchClicked; setCapturing keeps exactly one of them visible, so the
    // visible one always starts or stops.
    for (QPushButton* image : {imgSwOff_, imgSwOn_}) {
        image->setIconSize(QSize(40, 40));
        image->setAutoDefault(false);
        image->setFlat(true);
        switchRow->addWidget(image);
        connect(image, &QPushButton::clicked, this, &frmMeasure::switchClicked);
    }
    // The stop picture waits for setCapturing(true).
    imgSwOn_->hide();
    switchRow->addWidget(lblSw_, 1);

    auto* status = new QGridLayout;
    status->addWidget(pnlMeas_, 0, 0, 1, 2);
    status->addWidget(pnlVersion_, 1, 0);
    status->addWidget(pnlBattery_, 1, 1);
    auto* calibrationRow = new QHBoxLayout;
    for (QLabel* p : pnlCalibrated_)
        calibrationRow->addWidget(p);
    status->addLayout(calibrationRow, 2, 0, 1, 2);
    status->addWidget(new QLabel(QStringLiteral("Runs Clockwise:")), 3, 0);
    status->addWidget(pnlCW_, 3, 1);
    status->addWidget(new QLabel(QStringLiteral("Runs Counter Clockwise:")), 4, 0);
    status->addWidget(pnlCCW_, 4, 1);
    QFont big = pnlMeas_->font();
    // The live reading is drawn at twice the panel's point size.
    big.setPointSizeF(big.pointSizeF() * 2);
    pnlMeas_->setFont(big);
    // Hidden until a tick reports a low battery; each answer sets its visibility again.
    pnlBattery_->hide();

    // The captions the view button takes, translated with the window.
    auto* lblViewOff = named(new QLabel(QStringLiteral("&View off")), "LblViewOff");
    auto* lblViewOn = named(new QLabel(QStringLiteral("&View")), "LblViewOn");
    lblViewOff->hide();
    lblViewOn->hide();

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {cmdRefresh_, cmdCalibrate_, cmdBasic_, cmdView_, cmdOffset_, cmdSave_, cmdClose_}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }

    auto* left = new QVBoxLayout;
    left->addWidget(capture);
    left->addWidget(pnlPlane_);
    left->addWidget(frmDirection_);
    left->addLayout(switchRow);
    auto* right = new QVBoxLayout;
    right->addLayout(status);
    right->addWidget(centre);
    right->addWidget(temperatures);
    right->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(columns);
    outer->addLayout(buttons);
    outer->addWidget(lblViewOff);
    outer->addWidget(lblViewOn);

    // Every number field is checked by the rule of its kind, in the units it shows.
    for (const MeasureFieldRule& rule : kMeasureFields) {
        QLineEdit* field = box(rule.field);
        WatchNumberField(*field, QString::fromLatin1(rule.caption), rule.kind,
                         [this] { return ShownUnitsOf(units_, settings_); });
        connect(field, &QLineEdit::editingFinished, this, [this, which = rule.field] { fieldLeft(which); });
    }
    // textEdited fires for typing only, not for setText, so the view follows the user while values
    // written by the code do not trigger it.
    connect(txtStartPos_, &QLineEdit::textEdited, this, &frmMeasure::notifyViewSettings);
    connect(txtEndPos_, &QLineEdit::textEdited, this, &frmMeasure::notifyViewSettings);
    // The overshoot is corrected as it is typed; writing the corrected text back with setText
    // emits no textEdited, so the handler does not run again.
    connect(txtAngularOvershoot_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString checked = CheckedOvershootWhileTyping(text);
        if (checked != text)
            txtAngularOvershoot_->setText(checked);
        notifyViewSettings();
    });
    const std::pair<QRadioButton*, TestPlane> planes[] = {
        {optXY_, TestPlane::XY}, {optXZ_, TestPlane::XZ}, {optYZ_, TestPlane::YZ}};
    for (const auto& [option, plane] : planes)
        connect(option, &QRadioButton::clicked, this, [this, chosen = plane] { selectPlane(chosen); });
    for (QRadioButton* option : {optCW_, optCCW_, optCWCCW_})
        connect(option, &QRadioButton::clicked, this, [this, option] { selectDirection(option); });
    // The end axis list is enabled once a start axis has been picked.
    connect(cboStartAxis_, &QComboBox::activated, this, [this] {
        cboEndAxis_->setEnabled(true);
        notifyViewSettings();
    });
    connect(cboEndAxis_, &QComboBox::activated, this, &frmMeasure::notifyViewSettings);
    connect(tabType_, &QTabWidget::currentChanged, this, &frmMeasure::notifyViewSettings);

    connect(cmdRefresh_, &QPushButton::clicked, this, &frmMeasure::refresh);
    connect(cmdClose_, &QPushButton::clicked, this, &frmMeasure::closeClicked);
    connect(cmdCalibrate_, &QPushButton::clicked, this, &frmMeasure::calibrateClicked);
    connect(cmdView_, &QPushButton::clicked, this, &frmMeasure::viewClicked);
    connect(cmdSave_, &QPushButton::clicked, this, [this] {
        if (services_.openSave)
            services_.openSave();
    });
    connect(cmdBasic_, &QPushButton::clicked, this, [this] {
        BusyCursor busy;
        if (services_.openCaseInfo)
            services_.openCaseInfo();
    });
    // Buttons whose service is absent stay disabled; their handlers check the service again before
    // calling it.
    cmdView_->setEnabled(bool(services_.openView));
    cmdBasic_->setEnabled(bool(services_.openCaseInfo));
    // Only Save waits for runs: the offsets of none are 0 and 0.
    cmdOffset_->setEnabled(true);
    connect(cmdOffset_, &QPushButton::clicked, this, &frmMeasure::offsetClicked);

    // Single shot: each tick's answer starts the timer again, so ticks never overlap, and
    // tickInFlight_ guards the rest.
    liveTimer_.setSingleShot(true);
    connect(&liveTimer_, &QTimer::timeout, this, &frmMeasure::tick);
}

QString frmMeasure::largeText(double displayValue) const
{
    // Values in large units, written in the format of those units; used for the centre and the
    // feedrate.
    return FormatNumber(displayValue, units_.LargeFormat);
}

void frmMeasure::load()
{
    BusyCursor busy;
    // All opening texts come from the ini file, the case and the settings in one call; the boxes
    // are filled before translation and centring.
    const MeasureOpening opening = OpeningMeasureFields(ini_, case_, settings_, units_);
    txtStartPos_->setText(opening.startPos);
    txtEndPos_->setText(opening.endPos);
    txtAngularOvershoot_->setText(opening.overshoot);
    CenterForm(*this);
    // Translation comes before the tab captions are read from the hidden labels, so the tabs take
    // the translated words.
    TranslateForm(*this);
    tabType_->setTabText(1, findChild<QLabel*>(QStringLiteral("lblStatic"))->text());
    tabType_->setTabText(0, findChild<QLabel*>(QStringLiteral("lblDynamic"))->text());
    tabType_->setCurrentIndex(0);

    const QString tempUnit = TempUnitCaption(settings_, ini_);
    for (QLabel* label : lblTempUnit_)
        label->setText(tempUnit);
    lblFeedUnit_->setText(units_.LargeCaption + QStringLiteral("/min"));
    // The factor the feedrate is shown in; refreshUnits needs it to turn the text back into
    // millimetres after the units change.
    feedrateFactor_ = units_.LargeFactor;

    txtFeedrate_->setText(opening.feedrate);
    txtGaugeTemp_->setText(opening.temperature);
    txtMacTemp_->setText(opening.temperature);
    // Each box starts with its text selected, so typing replaces it.
    for (QLineEdit* field : {txtGaugeTemp_, txtMacTemp_, txtAngularOvershoot_, txtStartPos_, txtEndPos_, txtFeedrate_})
        field->selectAll();
    for (QLineEdit* field : txtCenter_)
        field->selectAll();

    cmdSave_->setEnabled(false);
    // The radio is checked before selectPlane runs, because loadLastCentre reads the plane from
    // the radios, not from the argument.
    optXY_->setChecked(true);
    selectPlane(TestPlane::XY);
    optCWCCW_->setChecked(true);
    selectDirection(optCWCCW_);

    pnlVersion_->setText(Translate(QStringLiteral("Off")));
    // refresh rebuilds the sampling list, so the kept index is applied after it and clamped to the
    // count it produced, e.g. 7 in a list of 5 items comes out inside 0..4.
    refresh();
    cboSamplingRate_->setCurrentIndex(ClampedRateIndex(opening.samplingRateIndex, cboSamplingRate_->count()));

    measureSaved_ = false;
    // A new window starts with no runs in the case; the save state is cleared with them.
    case_.Data.clearRuns();
    // Only the interval is set here: the answer of openDevice starts the timer.
    liveTimer_.setInterval(kFirstTickMs);
}

void frmMeasure::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // showEvent runs at every show; opened_ makes the gauge open once. The zero delay lets the
    // window be drawn before the device thread is busy.
    if (!opened_) {
        opened_ = true;
        // The gauge is opened once the window is on the screen; the live reading starts with it.
        QTimer::singleShot(0, this, &frmMeasure::openDevice);
    }
}

void frmMeasure::openDevice()
{
    // The first lambda runs on the device thread and only touches the device; the second runs on
    // this window with its answer.
    device_->post<OpenAnswer>(
        [](GaugeDevice& device) {
            OpenAnswer answer;
            answer.status = device.open();
            // A search of the ports that finds no gauge is no error: the window shows "Off".
            answer.quiet = answer.status != 0 && device.searchesPorts();
            if (answer.status == 0) {
                answer.needsMark = device.needsReferenceMark();
                // A gauge that must find its reference mark is asked who it is only after the
                // mark, in referenceMarkDone.
                if (!answer.needsMark)
                    ReadIdentity(device, answer);
            }
            return answer;
        },
        this, [this](const OpenAnswer& answer) {
            if (answer.status != 0) {
                // faultTold_ is shared with the live reading, so a fault already shown is not
                // shown again by either.
                if (!answer.quiet && !faultTold_) {
                    const RaisedBy raised(*this);
                    ShowDeviceError(answer.status, QStringLiteral("Initialization"), deviceErrorOpen_);
                    faultTold_ = true;
                }
                pnlVersion_->setText(Translate(QStringLiteral("Off")));
                Q_EMIT deviceOpened(false);
                // Started even when the open failed: the tick then tries reopen at each interval.
                liveTimer_.start();
                return;
            }
            if (answer.needsMark) {
                // The timer is not started here; askForReferenceMark holds the live reading and
                // referenceMarkDone's resume starts it.
                askForReferenceMark();
                return;
            }
            KeepIdentity(answer, settings_);
            showDeviceName(answer.name);
            Q_EMIT deviceOpened(true);
            liveTimer_.start();
        });
}

void frmMeasure::askForReferenceMark()
{
    // The prompt works on the same device thread and gets the bar's type and length from the
    // settings.
    auto* prompt = new frmReference(*device_, GaugeType(settings_.BallBarType), settings_.BallBarLength, units_, this);
    prompt->setAttribute(Qt::WA_DeleteOnClose);
    // finished fires for any result of the prompt, so the live reading is always resumed.
    connect(prompt, &QDialog::finished, this, &frmMeasure::referenceMarkDone);
    // The hold is placed before the prompt opens, so no tick reads the gauge while the mark is
    // searched.
    holdLiveReading();
    prompt->open();
}

void frmMeasure::referenceMarkDone()
{
    device_->post<OpenAnswer>(
        [](GaugeDevice& device) {
            OpenAnswer answer;
            // The gauge may be lost during the search, so the state is read again rather than
            // taken from the prompt.
            answer.status = device.connected() ? 0 : kGaugeNotConnected;
            if (answer.status == 0)
                ReadIdentity(device, answer);
            return answer;
        },
        this, [this](const OpenAnswer& answer) {
            if (answer.status == 0) {
                KeepIdentity(answer, settings_);
                showDeviceName(answer.name);
            } else {
                pnlVersion_->setText(Translate(QStringLiteral("Off")));
            }
            Q_EMIT deviceOpened(answer.status == 0);
            // Resume before refresh: the hold from askForReferenceMark is released in every
            // outcome.
            resumeLiveReading();
            refresh();
        });
}

void frmMeasure::showDeviceName(const QString& name)
{
    pnlVersion_->setText(name);
}

void frmMeasure::holdLiveReading()
{
    // A count, not a flag: two holds need two resumes before the timer runs again.
    ++liveHolds_;
    liveTimer_.stop();
    // A tick already asked for is left to finish on the device thread; its answer is ignored.
    if (tickInFlight_) {
        // Clearing the flag lets a tick be posted after the resume while the old job may still
        // run; the bumped generation makes its answer fail the check in tick.
        tickInFlight_ = false;
        ++tickGeneration_;
    }
}

void frmMeasure::resumeLiveReading()
{
    // The count never goes below zero, and the timer is not restarted once closing has begun.
    if (liveHolds_ > 0 && --liveHolds_ == 0 && !closing_)
        liveTimer_.start();
}

void frmMeasure::tick()
{
    // A tick is skipped while one is answered, while any hold stands, or once the window is
    // closing; nothing restarts the timer then but resume.
    if (tickInFlight_ || liveHolds_ > 0 || closing_)
        return;
    tickInFlight_ = true;
    // Captured so the answer can tell whether a hold came between the post and the reply.
    const unsigned generation = tickGeneration_;
    device_->post<LiveAnswer>(
        [](GaugeDevice& device) {
            LiveAnswer answer;
            if (device.connected()) {
                // A failed reading closes the device; it is opened again at the next tick, once
                // the user has seen "Off".
                answer.reading = device.readOne();
                // The battery is asked only when the gauge is still connected after the reading.
                answer.batteryLow = device.connected() && device.batteryLow();
            } else if (device.reopen(answer.needsMark) == 0) {
                // Plugged in again: a gauge that must find its reference mark asks for it first.
                answer.reconnected = true;
                answer.name = device.name();
            }
            // Read last, so it reflects a reading that closed the device.
            answer.connected = device.connected();
            return answer;
        },
        this, [this, generation](const LiveAnswer& answer) {
            // A stale answer leaves tickInFlight_ untouched, as holdLiveReading has already
            // cleared it.
            if (generation != tickGeneration_ || closing_)
                return;
            tickInFlight_ = false;
            // A reading that failed was the gauge's last: it is closed and the user told once,
            // unless the capture before it has told of the same fault already.
            // A gauge that fails again at each attempt to find it is told of once, until it has
            // given a good reading.
            const GaugeReading& reading = answer.reading;
            {
                const RaisedBy raised(*this);
                ShowReadingFailure(reading, deviceErrorOpen_, captureFaultShown_ || faultTold_);
            }
            // The capture's fault covers one live reading only.
            captureFaultShown_ = false;
            // A good reading lets the next fault be shown; a not-connected status leaves the flag
            // as it was, any other failure sets it.
            if (reading.ok())
                faultTold_ = false;
            else if (reading.status != kGaugeNotConnected)
                faultTold_ = true;
            // A failed reading counts as 0 mm raw; the zero offset and the temperature correction
            // are still applied to it.
            const double raw = reading.ok() ? reading.mm : 0.0;
            const double length = LiveLengthMm(raw, case_.Data.ZeroOffset, TempToCelsius(KeptNumberText(*txtGaugeTemp_), settings_),
                                               TempToCelsius(KeptNumberText(*txtMacTemp_), settings_), settings_);
            // The length is computed in millimetres and shown in large units, e.g. 150 mm with a
            // factor of 1 shows 150 in LongFormat.
            pnlMeas_->setText(FormatNumber(length * units_.LargeFactor, units_.LongFormat));
            pnlBattery_->setVisible(answer.batteryLow);
            if (answer.reconnected) {
                // Found again: its readings follow at once rather than after the next attempt.
                liveTimer_.setInterval(kConnectedTickMs);
                showDeviceName(answer.name);
            } else if (answer.connected) {
                liveTimer_.setInterval(kConnectedTickMs);
            } else {
                liveTimer_.setInterval(kReconnectTickMs);
                pnlVersion_->setText(Translate(QStringLiteral("Off")));
            }
            Q_EMIT liveReadingShown();
            // The prompt's hold stops the timer; the return leaves it stopped until
            // referenceMarkDone resumes.
            if (answer.reconnected && answer.needsMark) {
                askForReferenceMark();
                return;
            }
            // Not restarted when a hold was placed while this answer was handled.
            if (liveHolds_ == 0)
                liveTimer_.start();
        });
}

void frmMeasure::buildSamplingRates()
{
    // The three texts may come back changed by RebuildSamplingRates; only boxes whose text differs
    // are written, so an unchanged box keeps its selection.
    SamplingFields fields{txtFeedrate_->text(), txtStartPos_->text(), txtEndPos_->text()};
    const SamplingRates rates =
        RebuildSamplingRates(fields, cboSamplingRate_->currentIndex() >= 0 ? cboSamplingRate_->currentText() : QString(),
                             settings_, units_);
    for (const auto& [field, text] : {std::pair{txtFeedrate_, fields.feedrate}, std::pair{txtStartPos_, fields.startPos},
                                      std::pair{txtEndPos_, fields.endPos}})
        if (field->text() != text)
            field->setText(text);
    cboSamplingRate_->clear();
    for (const SamplingRateItem& item : rates.items)
        cboSamplingRate_->addItem(QString::number(item.points), item.rateCode);
    cboSamplingRate_->setCurrentIndex(rates.selected);
}

// Maps each kind of field to its box; the last return is reached only for a value outside the enum
// and falls back to the start position.
QLineEdit* frmMeasure::box(MeasureField field) const
{
    switch (field) {
    case MeasureField::StartPos:
        return txtStartPos_;
    case MeasureField::EndPos:
        return txtEndPos_;
    case MeasureField::Overshoot:
        return txtAngularOvershoot_;
    case MeasureField::Feedrate:
        return txtFeedrate_;
    case MeasureField::CentreX:
        return txtCenter_[0];
    case MeasureField::CentreY:
        return txtCenter_[1];
    case MeasureField::CentreZ:
        return txtCenter_[2];
    case MeasureField::GaugeTemp:
        return txtGaugeTemp_;
    case MeasureField::MachineTemp:
        return txtMacTemp_;
    }
    return txtStartPos_;
}

MeasureFieldTexts frmMeasure::keptTexts() const
{
    MeasureFieldTexts texts;
    // Each field gives the text its check has kept, not the raw text in the box.
    for (const MeasureFieldRule& rule : kMeasureFields)
        FieldText(texts, rule.field) = KeptNumberText(*box(rule.field));
    return texts;
}

void frmMeasure::fieldLeft(MeasureField field)
{
    QLineEdit* edit = box(field);
    // A refused value leaves the box as the user typed it; the check has already dealt with it.
    if (!NumberKept(*edit))
        return;
    // The text is rewritten from all kept texts together, as some fields depend on others, e.g.
    // the end position on the start.
    edit->setText(LeftFieldText(field, keptTexts(), units_, settings_.UnitsInch));
    // Only the fields that shape the sampling rates rebuild the list.
    if (FieldShapesSamplingRates(field))
        buildSamplingRates();
    edit->selectAll();
}

void frmMeasure::selectPlane(TestPlane plane)
{
    const std::array<QString, 4> axes = AxisTexts(plane);
    // Both lists get the plane's four axes with the first picked; the end list keeps its enabled
    // state.
    for (QComboBox* list : {cboStartAxis_, cboEndAxis_}) {
        list->clear();
        for (const QString& axis : axes)
            list->addItem(axis);
        list->setCurrentIndex(0);
    }
    const std::pair<QRadioButton*, TestPlane> options[] = {
        {optXY_, TestPlane::XY}, {optXZ_, TestPlane::XZ}, {optYZ_, TestPlane::YZ}};
    // The chosen plane is bold, the others plain.
    for (const auto& [option, itsPlane] : options) {
        QFont font = option->font();
        font.setBold(itsPlane == plane);
        option->setFont(font);
    }
    notifyViewPlane();
    // The centre depends on the plane, so it is looked up again for the new one.
    loadLastCentre();
}

void frmMeasure::selectDirection(QRadioButton* selected)
{
    // The view is told before the fonts change; it reads the radios through viewParams.
    notifyViewSettings();
    for (QRadioButton* option : {optCW_, optCCW_, optCWCCW_}) {
        QFont font = option->font();
        font.setBold(option == selected);
        option->setFont(font);
    }
}

TestPlane frmMeasure::plane() const
{
    // XY is also the answer when no radio is checked.
    if (optXZ_->isChecked())
        return TestPlane::XZ;
    if (optYZ_->isChecked())
        return TestPlane::YZ;
    return TestPlane::XY;
}

void frmMeasure::loadLastCentre()
{
    // Without a store, or without an earlier origin for this plane and machine, the centre boxes
    // keep their texts.
    if (!services_.store)
        return;
    const auto origin = LastMeasurementOrigin(*services_.store, plane(), case_.Header[HdrMachine]);
    if (!origin)
        return;
    for (int axis = 0; axis < 3; ++axis) {
        // The origin is held in millimetres and shown in large units.
        txtCenter_[axis]->setText(largeText((*origin)[axis] * units_.LargeFactor));
        txtCenter_[axis]->selectAll();
    }
}

void frmMeasure::lookUpBarLength()
{
    const BarLengthCalibration state = LookUpBarLength(settings_);
    // The zero offset goes into the case, where the live reading takes it from.
    case_.Data.ZeroOffset = state.zeroOffsetMm;
    case_.Data.Calibrated = state.calibrated;
    // Exactly one calibration panel is visible, the one at the state's index.
    for (int i = 0; i < 3; ++i)
        pnlCalibrated_[i]->setVisible(i == int(state.panel));
}

void frmMeasure::refresh()
{
    // The window title is the case's machine.
    setWindowTitle(case_.Header[HdrMachine]);
    buildSamplingRates();
    lookUpBarLength();
    // A temperature box is enabled only when its expansion coefficient is non-zero, as a zero
    // coefficient makes its temperature unused.
    txtGaugeTemp_->setEnabled(settings_.GaugeExpCoeff != 0);
    txtMacTemp_->setEnabled(settings_.MachineExpCoeff != 0);
    loadLastCentre();
}

// units_ must already hold the new units while feedrateFactor_ still holds the old factor. With a
// kept text of 1000 and an old factor of 1, 1000 mm/min is shown with a new factor of 0.1 as 100.
void frmMeasure::refreshUnits()
{
    const double mmPerMin = StrToDbl(KeptNumberText(*txtFeedrate_)) / feedrateFactor_;
    feedrateFactor_ = units_.LargeFactor;
    lblFeedUnit_->setText(units_.LargeCaption + QStringLiteral("/min"));
    txtFeedrate_->setText(largeText(mmPerMin * units_.LargeFactor));
}

void frmMeasure::caseStored(int measId)
{
    // A saved case is reloaded by its id in handOverCase; the written copy is dropped so the two
    // never compete.
    savedMeasId_ = measId;
    measureSaved_ = true;
    writtenCase_.reset();
}

void frmMeasure::caseWritten(const Case& written)
{
    // The copy is kept for handOverCase; the saved id is cleared, so a later close shows the
    // written case rather than reloading an older save.
    writtenCase_ = std::make_shared<const Case>(written);
    savedMeasId_ = 0;
    measureSaved_ = false;
}

void frmMeasure::clearForNextMeasurement()
{
    // The plane and the kind of test become free again and the counters go to zero; Save and
    // Offsets wait for new runs.
    pnlPlane_->setEnabled(true);
    tabType_->setEnabled(true);
    chain_->clearCounters();
    showCounters(0, 0);
    cmdSave_->setEnabled(false);
    cmdOffset_->setEnabled(false);
}

display::ViewParams frmMeasure::viewParams() const
{
    display::ViewParams params;
    params.dynamic = tabType_->currentIndex() == 0;
    // Both directions draw the first run's, clockwise.
    params.counterClockwise = optCCW_->isChecked();
    // The view reads the raw texts with LeadingNumber, so it follows typing before a field is
    // left.
    params.startAngle = LeadingNumber(txtStartPos_->text());
    params.endAngle = LeadingNumber(txtEndPos_->text());
    params.overshoot = LeadingNumber(txtAngularOvershoot_->text());
    params.startAxisIndex = cboStartAxis_->currentIndex();
    params.endAxisIndex = cboEndAxis_->currentIndex();
    const TestPlane p = plane();
    params.plane = p == TestPlane::XZ ? display::ViewPlane::XZ
                   : p == TestPlane::YZ ? display::ViewPlane::YZ
                                        : display::ViewPlane::XY;
    return params;
}

void frmMeasure::notifyViewSettings()
{
    if (viewWindow_)
        viewWindow_->refresh();
}

void frmMeasure::notifyViewPlane()
{
    if (viewWindow_)
        viewWindow_->relabel();
}

void frmMeasure::viewClicked()
{
    if (!services_.openView)
        return;
    // The button toggles: a second click closes the open view.
    if (viewWindow_) {
        viewWindow_->close();
        return;
    }
    BusyCursor busy;
    // The callback clears the pointer and restores the caption when the view reports it closed;
    // the destroyed connection below clears the pointer too.
    viewWindow_ = services_.openView([this] { return viewParams(); },
                                     [this](bool open) {
                                         if (open)
                                             return;
                                         viewWindow_ = nullptr;
                                         cmdView_->setText(findChild<QLabel*>(QStringLiteral("LblViewOn"))->text());
                                     });
    if (viewWindow_) {
        connect(viewWindow_, &QObject::destroyed, this, [this] { viewWindow_ = nullptr; });
        cmdView_->setText(findChild<QLabel*>(QStringLiteral("LblViewOff"))->text());
        // Beside this window the first time, then where the user left it; the keyboard stays
        // here, so that F12 starts a run at once.
        if (!HasStoredPlace(*viewWindow_, ini_.path(), QLatin1String(display::ViewWindow::kPlaceName)))
            PlaceBeside(*viewWindow_, *this);
        // The keyboard stays on this window so F12 reaches keyPressEvent.
        activateWindow();
    }
}

void frmMeasure::calibrateClicked()
{
    BusyCursor busy;
    // Held while calibrating; the finished handler resumes whatever the result.
    holdLiveReading();
    // The calibration gets the device only when connected, and the current gauge temperature.
    auto* window = new CalibrationWindow(settings_, units_, TempUnitCaption(settings_, ini_),
                                         device_->connected() ? device_.get() : nullptr, KeptNumberText(*txtGaugeTemp_), this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    connect(window, &QDialog::finished, this, [this, window] {
        // The gauge temperature comes back from the calibration, and the bar length is looked up
        // again because its calibration may have changed.
        txtGaugeTemp_->setText(window->gaugeTemperatureText());
        lookUpBarLength();
        resumeLiveReading();
    });
    window->open();
}

void frmMeasure::closeClicked()
{
    close();
}

bool frmMeasure::handOverCase()
{
    BusyCursor busy;
    // Runs in hand are analysed first when their results are not valid; a failed analysis returns
    // false and keeps the window open.
    if (case_.Data.RunCount > 0) {
        if (!case_.Results.ResultsValid && services_.analyse) {
            // The analysis keeps the readings as captured for the files of the case.
            if (!services_.analyse())
                return false;
        }
        if (services_.runsAnalysed)
            services_.runsAnalysed();
    } else if (writtenCase_ && services_.showWritten) {
        if (!services_.showWritten(*writtenCase_))
            return false;
    } else if (measureSaved_ && savedMeasId_ > 0 && services_.reloadSaved) {
        // The case just saved, by the number the save returned.
        if (!services_.reloadSaved(savedMeasId_))
            return false;
    }
    // True also when no service applies, e.g. no runs and nothing written or saved.
    return true;
}

void frmMeasure::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Esc closes only when Close is enabled; setCapturing disables it during a capture.
        if (cmdClose_->isEnabled())
            closeClicked();
        return;
    }
    if (event->key() == Qt::Key_F12 && event->modifiers() == Qt::NoModifier) {
        // Auto-repeat is ignored, so holding F12 starts one press only.
        if (!event->isAutoRepeat())
            switchClicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmMeasure::closeEvent(QCloseEvent* event)
{
    // A capture in hand ends in its own window first; the window stays until then.
    if (chain_->running() || (!closing_ && !handOverCase())) {
        event->ignore();
        return;
    }
    // Every way out (the button, Esc, the close box) hands the captured runs over first, so
    // none is left behind unanalysed.
    closing_ = true;
    liveTimer_.stop();
    // The gauge is released here, while the window can still tell how its closing went.
    ShowClosingFailure(device_->closeNow(), deviceErrorOpen_);
    if (viewWindow_)
        viewWindow_->close();
    // The services hear of the close after the gauge and the view are gone.
    if (services_.closed)
        services_.closed();
    QWidget::closeEvent(event);
}

void frmMeasure::offsetClicked()
{
    // Not this window's child: disabling this window would disable it too.
    auto* offsets = new frmOffset(
        case_, units_,
        [window = QPointer<frmMeasure>(this)](bool enabled) {
            if (window)
                window->setEnabled(enabled);
        },
        PlaneKey(plane()));
    // Kept so the destructor can close it; KeepAbove keeps it over this window without making it a
    // child.
    offsetWindow_ = offsets;
    KeepAbove(*offsets, *this);
    offsets->show();
}

void frmMeasure::switchClicked()
{
    // A disabled window (e.g. while the offsets window disables it) and a running chain ignore the
    // switch.
    if (!isEnabled() || chain_->running())
        return;
    // A field still being typed in (F12 leaves no field) is checked before the run takes it.
    for (const MeasureFieldRule& rule : kMeasureFields) {
        // Any field whose text is refused stops the press; the check shows the user why.
        if (!NumberKept(*box(rule.field)))
            return;
    }
    // The chain takes the ini file and the sampling index and calls back for the fields and the
    // capture.
    chain_->press(ini_, cboSamplingRate_->currentIndex());
}

void frmMeasure::rebuildSamplingRates()
{
    buildSamplingRates();
}

RunFields frmMeasure::fields()
{
    // Only texts that hold a value of their kind leave the window.
    const MeasureFieldTexts texts = keptTexts();
    const auto text = [&texts](MeasureField field) { return FieldText(texts, field); };
    RunFields fields;
    fields.dynamic = tabType_->currentIndex() == 0;
    fields.startPos = text(MeasureField::StartPos);
    fields.endPos = text(MeasureField::EndPos);
    fields.overshoot = text(MeasureField::Overshoot);
    fields.feedrate = text(MeasureField::Feedrate);
    fields.startAxisIndex = cboStartAxis_->currentIndex();
    fields.endAxisIndex = cboEndAxis_->currentIndex();
    // The rate is left unset when the list is empty; otherwise the points come from the item's
    // text, rounded, and the code from its data.
    if (const int item = cboSamplingRate_->currentIndex(); item >= 0)
        fields.samplingRate = SamplingRateItem{int(std::lround(LeadingNumber(cboSamplingRate_->itemText(item)))),
                                               cboSamplingRate_->itemData(item).toInt()};
    fields.plane = plane();
    // CW+CCW maps to Both.
    fields.direction = optCW_->isChecked()    ? DirectionChoice::Cw
                       : optCCW_->isChecked() ? DirectionChoice::Ccw
                                              : DirectionChoice::Both;
    fields.centre = {text(MeasureField::CentreX), text(MeasureField::CentreY), text(MeasureField::CentreZ)};
    fields.gaugeTemp = text(MeasureField::GaugeTemp);
    fields.machineTemp = text(MeasureField::MachineTemp);
    return fields;
}

void frmMeasure::notice(ChainNotice kind, const QString& text)
{
    // Not connected is critical, a low battery carries no icon, any other notice is a warning.
    const MessageIcon icon = kind == ChainNotice::NotConnected ? MessageIcon::Critical
                             : kind == ChainNotice::BatteryLow ? MessageIcon::None
                                                               : MessageIcon::Warning;
    // Also after a click on the main window while the run went on.
    const RaisedBy raised(*this);
    prompts().message(QString(), text, icon);
}

void frmMeasure::setCapturing(bool capturing)
{
    imgSwOff_->setVisible(!capturing);
    imgSwOn_->setVisible(capturing);
    lblSw_->setText(capturing ? Translate(QStringLiteral("Ready"))
                              : Translate(QStringLiteral("Start Capture")) + QStringLiteral(" - F12"));
    if (!capturing && services_.clearStatus)
        services_.clearStatus();
    // Read once; controls tied to runs are enabled only when not capturing and the case holds
    // runs.
    const bool runsHeld = case_.Data.RunCount > 0;
    for (QWidget* control : std::initializer_list<QWidget*>{cmdClose_, cmdCalibrate_, frmDirection_})
        control->setEnabled(!capturing);
    // The service checks here mirror buildLayout, so a missing service keeps its button disabled
    // after a capture.
    cmdBasic_->setEnabled(!capturing && services_.openCaseInfo);
    cmdView_->setEnabled(!capturing && services_.openView);
    // The plane and the kind of test stay as they are while the case holds runs.
    pnlPlane_->setEnabled(!capturing && !runsHeld);
    tabType_->setEnabled(!capturing && !runsHeld);
    cmdSave_->setEnabled(!capturing && runsHeld);
    cmdOffset_->setEnabled(!capturing && runsHeld);
}

void frmMeasure::capture(std::function<void(const CaptureResult&)> done)
{
    // The live reading is held for the whole capture; the captureEnded handler resumes it before
    // calling done.
    holdLiveReading();
    auto* window = new frmWait(*device_, case_, settings_, units_, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    connect(window, &frmWait::captureEnded, this, [this, done](const CaptureResult& result) {
        // The capture has shown its device fault; the live reading that meets it next is quiet.
        if (result.deviceStatus != 0)
            captureFaultShown_ = true;
        resumeLiveReading();
        done(result);
    });
    window->open();
}

void frmMeasure::showCounters(int clockwise, int counterClockwise)
{
    // A count of 0 shows an empty panel.
    const auto counter = [](int runs) { return runs > 0 ? QString::number(runs) : QString(); };
    pnlCW_->setText(counter(clockwise));
    pnlCCW_->setText(counter(counterClockwise));
}

void frmMeasure::runsStored(int clockwise, int counterClockwise)
{
    showCounters(clockwise, counterClockwise);
    // The feedrate stored in the case header is shown in large units, scaled as the other
    // millimetre values.
    txtFeedrate_->setText(largeText(StrToDbl(case_.Header[HdrFeedrate]) * units_.LargeFactor));
}

void frmMeasure::runsDropped(int clockwise, int counterClockwise)
{
    showCounters(clockwise, counterClockwise);
}

bool frmMeasure::changeDirection()
{
    const RaisedBy raised(*this);
    if (!prompts().askYesNo(QString(), Translate(QStringLiteral("Do you want to change the direction and capture a new run?"))))
        return false;
    // Toggles between CW and CCW; with CW+CCW checked, optCW_ is not checked, so CW is chosen.
    QRadioButton* other = optCW_->isChecked() ? optCCW_ : optCW_;
    other->setChecked(true);
    selectDirection(other);
    return true;
}

void frmMeasure::pressEnded(bool openSave)
{
    // The save opens only when the chain asks and the service exists.
    if (openSave && services_.openSave)
        services_.openSave();
}

} // namespace sarvo::gauge
